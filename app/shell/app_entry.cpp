#include "shell/app_entry.h"

#include "core/app_version.h"

#include "reference/menu_store.h"
#include "system/personal_boxes.h"
#include "shell/error_recording.h"
#include "shell/startup.h"
#include "storage/box.h"
#include "core/system_theme.h"
#include "core/background_tasks.h"
#include "core/service_registry.h"

#include <QMainWindow>
#include <QPointer>
#include <QWidget>

namespace rudo {

RudoApplication::RudoApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("RUDO"));
    setApplicationVersion(appVersion());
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
    static bool cleanupConnected = false;
    if (!cleanupConnected && QCoreApplication::instance()) {
        cleanupConnected = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            MenuStore::shutdown(); // the read-only menu view refuses close()
            BoxStore::closeAll();
            PersonalBoxes::discardPlaceholders();
            ServiceRegistry::shutdown(); // every service ends, the newest first
        });
    }
    startDetached(runApplication(QPointer<QMainWindow>(&window)), QStringLiteral("main"));
}

} // namespace rudo
