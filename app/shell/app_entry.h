#pragma once
#include <QApplication>

class QMainWindow;

namespace rudo {

// The application object of RUDO. The host program creates it before anything
// else. An exception that escapes an event handler or slot is recorded as a
// framework error and the program goes on.
class RudoApplication : public QApplication {
    Q_OBJECT
public:
    RudoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The entry point of the App library: the host hands over its main window,
// start-up runs, and the window then shows the application (or the start-up
// failure screen). Every box is closed when the application quits, then the
// ServiceRegistry ends every service.
void startApp(QMainWindow& window);

} // namespace rudo
