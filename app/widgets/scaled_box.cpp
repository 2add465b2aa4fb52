/*
 * Embeds a widget in a graphics scene and shrinks it as a whole when the view is narrower than the
 * design width. Width drives everything: layoutWidthFor and scaleFor derive from it,
 * contentHeightAt follows, and relayout applies the results to the proxy, the scene and the view's
 * own fixed height. A resize or a layout request from the content starts that chain again.
 */
#include "widgets/scaled_box.h"

#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QTimer>

#include <cmath>

namespace rudo {

ScaledBox::ScaledBox(QWidget* content, int designWidth, bool fill, QWidget* parent)
    : QGraphicsView(parent), m_content(content), m_designWidth(designWidth), m_fill(fill)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* scene = new QGraphicsScene(this);
    // A scene accepts only a widget without a parent of its own.
    m_content->setParent(nullptr);
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    m_proxy = scene->addWidget(m_content);
    setScene(scene);
    m_content->installEventFilter(this);
    relayout();
}

ScaledBox::~ScaledBox()
{
    // The base destructors delete the scene and the content with it, so the content must stop
    // reporting to this box first.
    if (m_content)
        m_content->removeEventFilter(this);
}

QWidget* ScaledBox::takeContent()
{
    QWidget* content = m_content;
    if (!content)
        return nullptr;
    content->removeEventFilter(this);
    // Detaches the widget from the proxy without deleting it, which is what lets the caller take
    // ownership.
    m_proxy->setWidget(nullptr);
    content->setParent(nullptr);
    m_content = nullptr;
    return content;
}

int ScaledBox::designWidth() const
{
    if (m_designWidth > 0)
        return m_designWidth;
    return m_content ? std::max(1, m_content->sizeHint().width()) : 1;
}

double ScaledBox::scaleFor(int width) const
{
    const int design = designWidth();
    // At a design width of 400, a box 300 wide gives 0.75 and one 500 wide gives 1. The floor of
    // 0.05 keeps the scale above zero for a box of no width.
    return width >= design ? 1.0 : std::max(0.05, width / static_cast<double>(design));
}

int ScaledBox::layoutWidthFor(int width) const
{
    const int design = designWidth();
    return m_fill ? std::max(design, width) : design;
}

int ScaledBox::contentHeightAt(int layoutWidth) const
{
    if (!m_content)
        return 0;
    if (m_content->hasHeightForWidth())
        return std::max(0, m_content->heightForWidth(layoutWidth));
    return std::max(0, m_content->sizeHint().height());
}

int ScaledBox::heightForWidth(int width) const
{
    // Rounded up so the last pixel row isn't cut: a content height of 101 at scale 0.75 is 75.75
    // and becomes 76.
    return static_cast<int>(std::ceil(contentHeightAt(layoutWidthFor(width)) * scaleFor(width)));
}

QSize ScaledBox::sizeHint() const
{
    const int design = designWidth();
    return {design, heightForWidth(design)};
}

QSize ScaledBox::minimumSizeHint() const { return {0, 0}; }

void ScaledBox::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    relayout();
}

bool ScaledBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest && !m_relayingOut) {
        // The content's wanted size changed: lay it out again once the event is done.
        QTimer::singleShot(0, this, [this] {
            relayout();
            updateGeometry();
        });
    }
    return QGraphicsView::eventFilter(watched, event);
}

void ScaledBox::relayout()
{
    if (!m_content)
        return;
    // While set, eventFilter ignores layout requests that arrive during the changes below, which
    // would otherwise schedule another pass.
    m_relayingOut = true;
    const int w = layoutWidthFor(width());
    const int h = contentHeightAt(w);
    const double s = scaleFor(width());
    // setGeometry is bounded by these limits, so they are opened before the computed size is
    // applied.
    m_proxy->setMinimumSize(0, 0);
    m_proxy->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_proxy->setGeometry(QRectF(0, 0, w, h));
    m_proxy->setScale(s);
    scene()->setSceneRect(0, 0, w * s, h * s);
    const int shownHeight = static_cast<int>(std::ceil(h * s));
    // Fixing the height can bring a resize event and so another relayout. At the same width the
    // height comes out the same, and this comparison ends the loop.
    if (height() != shownHeight)
        setFixedHeight(shownHeight);
    m_relayingOut = false;
}

} // namespace rudo
