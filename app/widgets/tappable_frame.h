#pragma once
// A frame that is tapped as a whole: a row, a card or a tile whose click opens
// something. A tap is a left press and release inside it (PressState), or
// Enter, Return or Space while it has the focus. It takes the focus by Tab and
// click; a row that is no stop of the Tab order sets Qt::NoFocus.
#include <QFrame>

#include <functional>

namespace rudo {

class TappableFrame : public QFrame {
    Q_OBJECT
public:
    explicit TappableFrame(QWidget* parent = nullptr, std::function<void()> onTap = {});

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    // Runs the tap as a click does. The tap may delete the frame.
    void tap();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onTap;
};

} // namespace rudo
