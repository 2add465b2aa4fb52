#pragma once
// One square action tile of the home header: 30 × 30 with rounded corners, the
// child view centred in it and a tooltip. Without a background it is
// near-white with a white border; with one it takes that colour with a faint
// white border. Hovering darkens it slightly; a tap (or Space/Enter while
// focused) runs the tap operation and emits tapped().
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace rudo {

class HeaderIconBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 30;

    HeaderIconBox(QWidget* child, const QString& tooltip, std::function<void()> onTap,
                  std::optional<QColor> background = std::nullopt, QWidget* parent = nullptr);

    // Replaces the child view (the box takes ownership, the old one is deleted).
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    // The fill colour as painted now (hover included).
    QColor fillColor() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void tap();

    QWidget* m_child = nullptr;
    QVBoxLayout* m_layout;
    std::function<void()> m_onTap;
    std::optional<QColor> m_background;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace rudo
