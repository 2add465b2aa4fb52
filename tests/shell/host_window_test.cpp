#include "shell/app_entry.h"
#include "startup_test_support.h"
#include "shell/rudo_app.h"
#include "accounts/ui/first_run_screen.h"
#include "widgets/app_shell.h"

#include "core/app_paths.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QSettings>

using HostWindowTest = rudo::test::StartupTest;

TEST_F(HostWindowTest, EntryPointTitlesTheWindowAndStartsTheApplication)
{
    QMainWindow window;
    window.resize(1000, 700);
    rudo::startApp(window);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("RUDO"));
    EXPECT_NE(window.centralWidget(), nullptr);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(rudo::test::waitForStartup(), rudo::StartupState::Succeeded);
    auto* app = qobject_cast<rudo::RudoApp*>(window.centralWidget());
    ASSERT_NE(app, nullptr);
    // A fresh device starts with the owner-account form.
    EXPECT_EQ(app->root()->shownScreen(), rudo::AppRoot::Screen::firstRun);
    EXPECT_NE(qobject_cast<rudo::FirstRunScreen*>(app->root()->currentScreen()), nullptr);
    EXPECT_TRUE(app->persistentNotice().isEmpty());
    rudo::test::saveScreenshot(&window, QStringLiteral("first_run"));
}

TEST(ApplicationNamesTest, WindowSettingsLiveInRudosOwnFolderAndAnOldFileMovesThere)
{
    const QString oldOrganization = QCoreApplication::organizationName();
    const QString oldApplication = QCoreApplication::applicationName();
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString config = rudo::test::tempDir() + QStringLiteral("/config");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    QDir().mkpath(config + QStringLiteral("/Unknown Organization"));
    QFile old(config + QStringLiteral("/Unknown Organization/RUDO.conf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[window]\ngeometry=eski\n");
    old.close();

    rudo::setApplicationNames();
    const QString file = QSettings().fileName();
    EXPECT_EQ(file, config + QStringLiteral("/RUDO/RUDO.conf"));
    EXPECT_EQ(QSettings().value(QStringLiteral("window/geometry")).toString(), QStringLiteral("eski"));
    EXPECT_FALSE(QFile::exists(old.fileName()));
    EXPECT_FALSE(QDir(config + QStringLiteral("/Unknown Organization")).exists());
    // Once moved, a later start leaves the settings as they are.
    QSettings().setValue(QStringLiteral("window/geometry"), QStringLiteral("yeni"));
    rudo::setApplicationNames();
    EXPECT_EQ(QSettings().value(QStringLiteral("window/geometry")).toString(), QStringLiteral("yeni"));
    // The data and support folders stay where earlier versions put them.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QString data = rudo::test::tempDir() + QStringLiteral("/data");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    rudo::AppPaths::resetOverrides();
    EXPECT_EQ(rudo::AppPaths::documentsDir(), data + QStringLiteral("/RUDO"));
    EXPECT_EQ(rudo::AppPaths::supportDir(), config + QStringLiteral("/RUDO"));

    QCoreApplication::setOrganizationName(oldOrganization);
    QCoreApplication::setApplicationName(oldApplication);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("XDG_DATA_HOME", oldData);
}
