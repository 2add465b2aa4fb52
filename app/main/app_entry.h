#pragma once
#include <QApplication>

class QMainWindow;

namespace rudo {

// The application object of RUDO. The host program creates it before anything else.
class RudoApplication : public QApplication {
    Q_OBJECT
public:
    RudoApplication(int& argc, char** argv);
};

// The entry point of the App library: the host hands over its main window and
// the application runs inside it.
void startApp(QMainWindow& window);

} // namespace rudo
