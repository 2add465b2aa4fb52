#include "accounts/ui/first_run_screen.h"
#include "shell/app_entry.h"
#include "shell/rudo_app.h"
#include "shell/window_geometry.h"
#include "startup_test_support.h"
#include "widgets/app_shell.h"

#include "core/app_paths.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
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

TEST(WindowGeometryTest, ARectIsMovedAndShrunkOntoTheAvailableArea)
{
    const QRect screen(0, 0, 1280, 800);
    struct Case {
        QRect rect;
        QRect fitted;
    };
    const Case cases[] = {
        {{0, 0, 1280, 820}, {0, 0, 1280, 800}},         // the first start on a 1280 × 800 screen
        {{100, 50, 800, 600}, {100, 50, 800, 600}},     // inside: as it is
        {{-50, 700, 800, 600}, {0, 200, 800, 600}},     // partly off at the left and the bottom
        {{2000, 2000, 300, 200}, {980, 600, 300, 200}}, // wholly off
        {{-10, -10, 3000, 2000}, {0, 0, 1280, 800}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rudo::fitRect(c.rect, screen), c.fitted) << c.rect.x() << "," << c.rect.y();
    // A panel at the top leaves less room.
    EXPECT_EQ(rudo::fitRect({0, 0, 1280, 820}, QRect(0, 28, 1280, 772)), QRect(0, 28, 1280, 772));
}

TEST(WindowGeometryTest, TheMainWindowOpensWhollyOnTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();

    // First start: the default size, bounded by the screen and centred on it.
    QWidget first;
    rudo::placeMainWindow(&first, {});
    EXPECT_EQ(first.size(), rudo::kMainWindowSize.boundedTo(available.size()));
    EXPECT_TRUE(available.contains(first.geometry())) << first.geometry().x() << "," << first.geometry().y();

    // A frame saved partly off the screen comes back wholly on it, its size kept.
    QWidget saved;
    saved.setGeometry(available.right() - 100, available.bottom() - 100, 400, 300);
    QWidget restored;
    rudo::placeMainWindow(&restored, saved.saveGeometry());
    EXPECT_TRUE(available.contains(restored.geometry()))
        << restored.geometry().x() << "," << restored.geometry().y() << " " << restored.width();
    EXPECT_EQ(restored.size(), QSize(400, 300));

    // Shown too large (a window manager's frame added): shrunk and moved on screen.
    QWidget shown;
    shown.setGeometry(available.x() + 20, available.y() + 20, available.width() + 200, available.height() + 100);
    shown.show();
    rudo::keepOnScreen(&shown);
    EXPECT_TRUE(rudo::test::waitFor([&] { return available.contains(shown.frameGeometry()); }))
        << shown.frameGeometry().width() << "x" << shown.frameGeometry().height();
}
