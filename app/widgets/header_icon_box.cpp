/*
 * Paints a small square button around a child widget and turns clicks and keys into one tap. Mouse
 * presses arrive through the PressState callback and keys through keyPressEvent(), and both end in
 * tap(). The hover flag and the press state meet in fillColor(), which paintEvent() uses for the
 * tile.
 */
#include "widgets/header_icon_box.h"

#include "widgets/press_state.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace rudo {
namespace {
const QColor kPlainFill(0xF7, 0xF8, 0xFA);
constexpr qreal kRadius = 8;
} // namespace

HeaderIconBox::HeaderIconBox(QWidget* child, const QString& tooltip, std::function<void()> onTap,
                             std::optional<QColor> background, QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_onTap(std::move(onTap)), m_background(background),
      m_press(new PressState(this, [this] { tap(); }))
{
    setObjectName(QStringLiteral("headerIconBox"));
    setFixedSize(kSize, kSize);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a mouse click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setChild(child);
}

void HeaderIconBox::setChild(QWidget* child)
{
    // The old child is deleted at once, so the new one must not be the same widget. Null leaves
    // the tile empty.
    if (m_child) {
        m_layout->removeWidget(m_child);
        delete m_child;
    }
    m_child = child;
    if (m_child) {
        m_child->setParent(this);
        // The tile takes the clicks; the child only shows.
        m_child->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_layout->addWidget(m_child, 0, Qt::AlignCenter);
        m_child->show();
    }
}

bool HeaderIconBox::isPressed() const { return m_press->isPressed(); }

QColor HeaderIconBox::fillColor() const
{
    const QColor base = m_background.value_or(kPlainFill);
    const bool pressed = isPressed();
    // Pressed wins over hovered. For the plain fill, whose brightest channel is 250, hovering
    // gives about 231 and pressing about 217.
    return m_hovered || pressed ? base.darker(pressed ? 115 : 108) : base;
}

void HeaderIconBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border(Qt::white);
    if (m_background)
        border.setAlphaF(0.35);
    p.setPen(QPen(border, 1));
    p.setBrush(fillColor());
    // Half a pixel of inset keeps the 1-pixel outline, which is centred on its path, inside the
    // widget. The 2-pixel focus ring needs a whole pixel for the same reason.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    if (hasFocus()) {
        QColor ring(Qt::white);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
}

void HeaderIconBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Keys go straight to tap() and do not pass through m_press.
        tap();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void HeaderIconBox::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void HeaderIconBox::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void HeaderIconBox::tap()
{
    // The operation may end this tile (a screen it opens can rebuild the header).
    const auto onTap = m_onTap;
    // A slot of this signal may already delete the tile, so the callback runs afterwards from the
    // local copy and no member is read.
    emit tapped();
    if (onTap)
        onTap();
}

} // namespace rudo
