#pragma once
// One square action tile of the home header: 30 × 30 with rounded corners, the
// child view centred in it and a tooltip. Without a background it is
// near-white with a white border; with one it takes that colour with a faint
// white border. Hovering darkens it slightly; a tap (or Space/Enter while
// focused) runs the tap operation and emits tapped(). The press is tracked by
// PressState, so a click through the scaled header row always ends in a tap or
// a cleared pressed look.
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace rudo {

class PressState;

class HeaderIconBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 30;

    HeaderIconBox(QWidget* child, const QString& tooltip, std::function<void()> onTap,
                  std::optional<QColor> background = std::nullopt, QWidget* parent = nullptr);

    // Replaces the child view (the box takes ownership, the old one is deleted).
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    // The fill colour as painted now (hover and press included).
    QColor fillColor() const;
    bool isPressed() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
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
    PressState* m_press;
};

} // namespace rudo
