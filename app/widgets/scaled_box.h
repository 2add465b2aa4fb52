#pragma once
// Shows a widget laid out at a design width and scaled down as a whole when
// less room is given (drawn through a graphics proxy, so it stays usable).
// With `fill`, a wider box lays the content out at its own width unscaled;
// without, the content keeps the design width and sits at the leading edge.
#include <QGraphicsView>

class QGraphicsProxyWidget;

namespace rudo {

class ScaledBox : public QGraphicsView {
    Q_OBJECT
public:
    // designWidth 0: the content's own preferred width. The box owns the content.
    ScaledBox(QWidget* content, int designWidth, bool fill, QWidget* parent = nullptr);
    ~ScaledBox() override;

    QWidget* content() const { return m_content; }
    // The scale at the present width (1 when the content fits).
    double scale() const { return scaleFor(width()); }
    // The width the content is laid out at for the present width.
    int layoutWidth() const { return layoutWidthFor(width()); }
    // Gives the content back to the caller (parentless), leaving the box empty.
    QWidget* takeContent();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int designWidth() const;
    double scaleFor(int width) const;
    int layoutWidthFor(int width) const;
    int contentHeightAt(int layoutWidth) const;
    void relayout();

    QWidget* m_content;
    QGraphicsProxyWidget* m_proxy;
    int m_designWidth;
    bool m_fill;
    bool m_relayingOut = false;
};

} // namespace rudo
