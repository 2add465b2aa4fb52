/*
 * Shows one picture in a graphics view that fits it to the window and zooms it with the wheel. The
 * scene rectangle is the picture's own rectangle, and the fitted scale is worked out from it and
 * the viewport. Showing or resizing the view fits the picture again until the first wheel zoom,
 * after which the user's scale stays. The view's transform is the single record of the scale, and
 * zoom() reads it from there.
 */
#include "personal/ui/image_preview_screen.h"

#include "widgets/app_bar.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace rudo {
namespace {

// Fits the picture until the user zooms; the wheel zooms about the pointer
// (between a quarter of the fitted size and 20 times the picture), a drag moves it.
class ZoomView : public QGraphicsView {
public:
    using QGraphicsView::QGraphicsView;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QGraphicsView::resizeEvent(event);
        if (!m_zoomed)
            fit();
    }
    void showEvent(QShowEvent* event) override
    {
        QGraphicsView::showEvent(event);
        if (!m_zoomed)
            fit();
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // Qt reports 120 for one notch of a common mouse wheel; finer devices send less and give
        // fractional steps.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps == 0)
            return;
        // One notch forward multiplies by 1.2 and one back divides by 1.2, so the two cancel out.
        const double factor = std::pow(1.2, steps);
        const double current = transform().m11();
        // A picture 4000 pixels wide in a viewport 1000 wide, with height to spare, is fitted at
        // 0.25 and can shrink to 0.0625.
        const double target = std::clamp(current * factor, fitted() / 4, 20.0);
        // At a limit nothing changes, and a picture that has not been zoomed yet goes on following
        // the window size.
        if (target == current)
            return;
        m_zoomed = true;
        // scale() multiplies the existing transform, so it is given the ratio to the target and
        // not the target itself.
        scale(target / current, target / current);
        event->accept();
    }

private:
    double fitted() const
    {
        const QRectF scene = sceneRect();
        // Avoids dividing by zero for an empty picture or a viewport without a size.
        if (scene.isEmpty() || viewport()->width() <= 0 || viewport()->height() <= 0)
            return 1;
        return std::min(1.0, std::min(viewport()->width() / scene.width(), viewport()->height() / scene.height()));
    }
    void fit()
    {
        // Never above the picture's own size: a small picture stays sharp.
        const double s = fitted();
        // Replaces the transform instead of multiplying it, so repeated fits do not add up.
        setTransform(QTransform::fromScale(s, s));
        centerOn(sceneRect().center());
    }

    bool m_zoomed = false;
};

} // namespace

ImagePreviewScreen::ImagePreviewScreen(const QImage& image, const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imagePreviewScreen"));
    setWindowTitle(title);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = new AppBar(title, this);
    root->addWidget(m_appBar);

    auto* scene = new QGraphicsScene(this);
    auto* item = scene->addPixmap(QPixmap::fromImage(image));
    item->setTransformationMode(Qt::SmoothTransformation);
    // fitted() and fit() measure and centre by the scene rectangle, so it has to match the picture
    // exactly.
    scene->setSceneRect(item->boundingRect());
    m_view = new ZoomView(scene, this);
    m_view->setObjectName(QStringLiteral("onizleme"));
    m_view->setBackgroundBrush(Qt::black);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("QGraphicsView { background: black; border: none; }"));
    m_view->setDragMode(QGraphicsView::ScrollHandDrag);
    m_view->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Without scroll bars the viewport keeps its size at every zoom, so the fitted scale does not
    // shift. Dragging still works, as it moves the hidden bars.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setAlignment(Qt::AlignCenter);
    root->addWidget(m_view, 1);
}

double ImagePreviewScreen::zoom() const { return m_view->transform().m11(); }

} // namespace rudo
