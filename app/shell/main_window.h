#pragma once
// The host's main window. It opens with the size and place it had when it was
// last closed, shrunk onto the screen when that is now smaller; with no usable
// stored geometry it takes the default size (at most the screen's free area)
// centred on the primary screen. It keeps them while the application installs
// its content.
#include <QMainWindow>

#include <functional>

namespace rudo {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{1280, 820};
    // A stored window smaller than this, or off every screen, is not restored.
    static constexpr QSize kSmallestSize{320, 240};

    MainWindow();

    // The host's start-up order: read the window's geometry, set up the
    // platform services, let `startApplication` (startApp) install the
    // application and start it, then put the geometry back (unless the start
    // found RUDO already open: its window stays small). Quitting after the
    // last window closed is switched on here.
    void start(const std::function<void(QMainWindow&)>& startApplication);

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace rudo
