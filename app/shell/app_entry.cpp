/*
 * Prepares the application object and hands the main window to start-up. The constructor fixes the
 * application's names before anything reads settings, and notify() guards each event delivery.
 * startApp() first shows the start-up screen, then ties the closing of the stores to aboutToQuit,
 * and leaves the rest to the detached runApplication().
 */
#include "shell/app_entry.h"

#include "core/app_version.h"

#include "core/background_tasks.h"
#include "core/service_registry.h"
#include "core/system_theme.h"
#include "reference/menu_store.h"
#include "shell/error_recording.h"
#include "shell/startup.h"
#include "shell/startup_screen.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "widgets/wheel_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace rudo {

void setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("RUDO"));
    QCoreApplication::setApplicationName(QStringLiteral("RUDO"));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString oldFolder = config + QStringLiteral("/Unknown Organization");
    const QString oldFile = oldFolder + QStringLiteral("/RUDO.conf");
    // A default QSettings derives its path from the two names set above, so they must come first.
    // If a file already exists there, it wins and the old one stays untouched.
    const QString file = QSettings().fileName();
    if (!QFile::exists(oldFile) || QFile::exists(file))
        return;
    // rename() creates no folders. If it fails, the old file remains and the next start tries
    // again.
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (QFile::rename(oldFile, file))
        QDir().rmdir(oldFolder); // only when nothing else is left in it
}

RudoApplication::RudoApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationNames();
    setApplicationVersion(appVersion());
    captureSystemPalette();
    installWheelGuard(this);
}

bool RudoApplication::notify(QObject* receiver, QEvent* event)
{
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

void startApp(QMainWindow& window)
{
    window.setWindowTitle(QStringLiteral("RUDO"));
    window.setCentralWidget(new StartupScreen(&window));
    static bool cleanupConnected = false;
    if (!cleanupConnected && QCoreApplication::instance()) {
        // A further startApp() call must not connect the shutdown steps twice.
        cleanupConnected = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            MenuStore::shutdown(); // the read-only menu view refuses close()
            BoxStore::closeAll();
            PersonalBoxes::discardPlaceholders();
            ServiceRegistry::shutdown(); // every service ends, the newest first
        });
    }
    // The QPointer turns null if the window is destroyed while start-up is still running.
    startDetached(runApplication(QPointer<QMainWindow>(&window)), QStringLiteral("main"));
}

} // namespace rudo
