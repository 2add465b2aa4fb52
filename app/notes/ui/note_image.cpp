/*
 * Draws one picture of a note and lets a click enlarge it. Construction reserves a box; when the
 * event loop next runs, the file name is turned into a path, the picture is read into memory, and
 * the widget leaves its loading state for either a picture it paints itself or a label with a
 * message. Size queries, painting and clicks read the same image, so they agree on that state. The
 * viewer page reuses the image already read.
 */
#include "notes/ui/note_image.h"

#include "core/app_paths.h"
#include "core/background_tasks.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace rudo {

namespace {

constexpr int kLoadingHeight = 80;
constexpr int kCaptionGap = 6;

QColor outlineColour()
{
    const ColorScheme& s = AppTheme::current().scheme;
    return s.outline.isValid() ? s.outline : s.onSurface;
}

// Pan by dragging, zoom with the wheel between 0.5 and 8 times.
class ZoomView : public QGraphicsView {
public:
    explicit ZoomView(QWidget* parent) : QGraphicsView(parent)
    {
        setDragMode(QGraphicsView::ScrollHandDrag);
        setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        setBackgroundBrush(Qt::white);
        setFrameShape(QFrame::NoFrame);
        setAlignment(Qt::AlignCenter);
    }
    double scaleFactor() const { return transform().m11(); }
    void zoomBy(double factor)
    {
        // The resulting scale is clamped, not the factor: at a scale of 6, a factor of 2 gives a
        // target of 8 and a step of 1.33.
        const double target = std::clamp(scaleFactor() * factor, 0.5, 8.0);
        const double step = target / scaleFactor();
        scale(step, step);
    }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        // A usual wheel notch reports 120, which gives 1.0015^120, about 1.2 times; a notch back
        // gives the inverse.
        zoomBy(std::pow(1.0015, event->angleDelta().y()));
        event->accept();
    }
};

} // namespace

const QRegularExpression& noteImageLinePattern()
{
    // The name is matched lazily, so the first "::" after it begins the caption:
    // "[[resim:a.png::x::y]]" gives "a.png" and "x::y".
    static const QRegularExpression re(QStringLiteral("^\\[\\[resim:(.+?)(?:::(.*))?\\]\\]$"));
    return re;
}

std::optional<QString> resolveNoteImage(const QString& fileName)
{
    if (fileName.isEmpty() || QDir::isAbsolutePath(fileName) || fileName.startsWith(QLatin1Char('\\')))
        return std::nullopt;
    // Both separators split the name on every platform, and a whole segment must equal "..", so
    // "a..b.png" is still accepted.
    const QStringList segments = fileName.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (segments.contains(QStringLiteral("..")))
        return std::nullopt;
    // The root is made canonical too, or the prefix test below would fail when the documents
    // folder is itself reached through a link.
    const QString root = QFileInfo(AppPaths::documentsDir() + QStringLiteral("/rudo_files")).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    const QFileInfo info(root + QLatin1Char('/') + fileName);
    const QString canonical = info.canonicalFilePath(); // empty when missing
    // The slash after the root keeps a sibling such as "rudo_files2" from passing as the folder;
    // the last test turns away directories.
    if (canonical.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')) || !QFileInfo(canonical).isFile())
        return std::nullopt;
    return canonical;
}

NoteImage::NoteImage(QString fileName, std::optional<QString> caption, QWidget* parent)
    : QWidget(parent), m_fileName(std::move(fileName)), m_caption(std::move(caption))
{
    setObjectName(QStringLiteral("noteImage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(kLoadingHeight);
    // The lookup runs after the first build, so a long note is shown at once.
    QTimer::singleShot(0, this, [this] { resolve(); });
}

void NoteImage::resolve()
{
    if (m_resolved)
        return;
    // Set before the lookup, so that a failed one also ends the loading state.
    m_resolved = true;
    m_file = resolveNoteImage(m_fileName);
    if (m_file) {
        QImageReader reader(*m_file);
        // Applies the orientation stored in the file, so the width and height used for scaling are
        // those of the upright picture.
        reader.setAutoTransform(true);
        m_image = reader.read();
    }
    if (m_image.isNull()) {
        // Missing, outside the folder, or not a picture: the message only.
        m_message = new QLabel(QStringLiteral("Resim bulunamadı: ") + m_fileName, this);
        m_message->setObjectName(QStringLiteral("resim-bulunamadi"));
        m_message->setTextFormat(Qt::PlainText);
        m_message->setWordWrap(true);
        TextScale::setFont(m_message, 13);
        QPalette p = m_message->palette();
        p.setColor(QPalette::WindowText, outlineColour());
        m_message->setPalette(p);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_message);
        setMinimumHeight(0);
    } else {
        setCursor(Qt::PointingHandCursor);
        // Without this a flat picture would keep the loading height: 800 by 40 at a width of 400
        // needs 20 px, not 80.
        setMinimumHeight(0);
    }
    // hasHeightForWidth() may have just become true, so the parent layout has to ask for the size
    // again.
    updateGeometry();
    update();
}

int NoteImage::imageHeight(int width) const
{
    if (m_image.isNull() || m_image.width() <= 0)
        return 0;
    // Keeps the proportions: 1600 by 900 at a width of 400 gives 225.
    return static_cast<int>(std::lround(double(width) * m_image.height() / m_image.width()));
}

int NoteImage::captionHeight(int width) const
{
    if (!m_caption || m_caption->trimmed().isEmpty())
        return 0;
    // Font and flags must match the drawText call in paintEvent, or the caption would be cut off
    // or leave a gap.
    const QFontMetrics fm(TextScale::font(12.5));
    return kCaptionGap
           + fm.boundingRect(QRect(0, 0, width, 10000), Qt::AlignHCenter | Qt::TextWordWrap, *m_caption).height();
}

int NoteImage::heightForWidth(int width) const { return imageHeight(width) + captionHeight(width); }

QSize NoteImage::sizeHint() const
{
    if (!m_resolved)
        return {200, kLoadingHeight};
    if (m_image.isNull())
        return m_message ? m_message->sizeHint() : QSize(200, 20);
    const int w = std::max(width(), 200);
    return {w, heightForWidth(w)};
}

void NoteImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_resolved) {
        // A small ring in the middle of the box.
        QPen pen(AppTheme::current().scheme.primary, 2);
        p.setPen(pen);
        const QRect ring(width() / 2 - 10, kLoadingHeight / 2 - 10, 20, 20);
        // Angles count in sixteenths of a degree: from twelve o'clock, three quarters of the way
        // round clockwise.
        p.drawArc(ring, 90 * 16, -270 * 16);
        return;
    }
    if (m_image.isNull())
        return;
    const int w = width();
    const QRect target(0, 0, w, imageHeight(w));
    QPainterPath clip;
    clip.addRoundedRect(target, 8, 8);
    p.setClipPath(clip);
    // Gives transparent pictures a white ground in any theme.
    p.fillRect(target, Qt::white);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
    p.setClipping(false);
    if (captionHeight(w) > 0) {
        p.setFont(TextScale::font(12.5));
        p.setPen(outlineColour());
        // bottom() is the last row inside the rectangle, hence the 1: a picture 225 high has
        // bottom 224, and the caption starts at 231.
        p.drawText(QRect(0, target.bottom() + 1 + kCaptionGap, w, captionHeight(w)),
                   Qt::AlignHCenter | Qt::TextWordWrap, *m_caption);
    }
}

void NoteImage::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on the caption below the picture does not open the viewer.
    if (event->button() == Qt::LeftButton && !m_image.isNull() && event->position().y() <= imageHeight(width()))
        openViewer();
    QWidget::mouseReleaseEvent(event);
}

QWidget* NoteImage::openViewer()
{
    AppShell* shell = AppShell::of(this);
    if (!shell || m_image.isNull())
        return nullptr;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("noteImageViewer"));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBar(m_caption ? *m_caption : QStringLiteral("Görsel"), page));
    auto* view = new ZoomView(page);
    view->setObjectName(QStringLiteral("noteImageZoom"));
    // setScene() does not take ownership, so the view is made the scene's parent to have it
    // deleted along.
    auto* scene = new QGraphicsScene(view);
    auto* item = scene->addPixmap(QPixmap::fromImage(m_image));
    item->setTransformationMode(Qt::SmoothTransformation);
    view->setScene(scene);
    column->addWidget(view, 1);
    startDetached(shell->push(page), QStringLiteral("NoteImage.viewer"));
    return page;
}

} // namespace rudo
