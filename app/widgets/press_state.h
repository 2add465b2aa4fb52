#pragma once
// The press of a tappable widget that draws its own pressed look (header
// tiles, cards, settings rows, tap fields). Installed on the widget, it takes
// the widget's left-button presses and releases:
// - a left press inside starts the press and is accepted: a graphics view (the
//   scaled header row) sends the release only to whoever accepted the press,
//   so an ignored press left the look stuck and never tapped;
// - the left release ends it, with a tap when it is released inside;
// - it also ends, without a tap, when no release can come any more: the widget
//   is hidden or disabled, its window is deactivated (a popup or another window
//   took the mouse), or the pointer moves with the button already up.
// Every change repaints the widget.
#include <QObject>

#include <functional>

class QWidget;

namespace rudo {

class PressState : public QObject {
    Q_OBJECT
public:
    // `enabled`, when given, decides at each press whether the widget is tappable now.
    PressState(QWidget* widget, std::function<void()> onTap, std::function<bool()> enabled = {});

    bool isPressed() const { return m_pressed; }
    // Ends a press without a tap (e.g. the widget is rebuilt while pressed).
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPressed(bool pressed);

    QWidget* m_widget;
    std::function<void()> m_onTap;
    std::function<bool()> m_enabled;
    bool m_pressed = false;
};

} // namespace rudo
