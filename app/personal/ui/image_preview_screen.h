#pragma once
// A photo attachment shown whole on a black background: the app bar with its
// name, the picture centred and fitted, zoomed with the wheel (about the
// pointer) and moved by dragging. It is given the decoded picture: nothing is
// written to disk.
#include <QImage>
#include <QWidget>

class QGraphicsView;

namespace rudo {

class AppBar;

class ImagePreviewScreen : public QWidget {
    Q_OBJECT
public:
    ImagePreviewScreen(const QImage& image, const QString& title, QWidget* parent = nullptr);

    AppBar* appBar() const { return m_appBar; }
    QGraphicsView* view() const { return m_view; }
    // The current zoom (1 = one image pixel per screen pixel).
    double zoom() const;

private:
    AppBar* m_appBar;
    QGraphicsView* m_view;
};

} // namespace rudo
