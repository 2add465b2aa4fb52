#include "main/app_entry.h"

#include <QMainWindow>
#include <QWidget>

namespace rudo {

RudoApplication::RudoApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("RUDO"));
    setApplicationVersion(QStringLiteral(RUDO_VERSION));
}

void startApp(QMainWindow& window)
{
    window.setWindowTitle(QStringLiteral("RUDO"));
    if (!window.centralWidget())
        window.setCentralWidget(new QWidget(&window));
}

} // namespace rudo
