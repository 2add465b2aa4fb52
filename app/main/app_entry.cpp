/*
 * Sets up the application object and starts the program inside the host's window. The constructor
 * sets name and version and captures the system palette; startApp prepares the window, connects
 * the closing of the stores to application quit and launches runApplication as a detached task.
 */
#include "main/app_entry.h"

#include "data/menu_store.h"
#include "data/personal_boxes.h"
#include "main/error_recording.h"
#include "main/startup.h"
#include "platform/box.h"
#include "platform/system_theme.h"
#include "utils/background_tasks.h"

#include <QMainWindow>
#include <QPointer>
#include <QWidget>

namespace rudo {

RudoApplication::RudoApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("RUDO"));
    setApplicationVersion(QStringLiteral(RUDO_VERSION));
    captureSystemPalette();
}

bool RudoApplication::notify(QObject* receiver, QEvent* event)
{
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

void startApp(QMainWindow& window)
{
    window.setWindowTitle(QStringLiteral("RUDO"));
    window.setCentralWidget(new QWidget(&window));
    // Static, so a second startApp call does not connect the cleanup twice. Without an application
    // object it stays false and a later call can still connect.
    static bool cleanupConnected = false;
    if (!cleanupConnected && QCoreApplication::instance()) {
        cleanupConnected = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            MenuStore::shutdown(); // the read-only menu view refuses close()
            BoxStore::closeAll();
            PersonalBoxes::discardPlaceholders();
        });
    }
    startDetached(runApplication(QPointer<QMainWindow>(&window)), QStringLiteral("main"));
}

} // namespace rudo
