/*
 * Hands a plain main window to rudo::startApp, shows it, and checks the title and central widget
 * at once and the home page after the wait.
 */
#include "main/app_entry.h"
#include "startup_test_support.h"
#include "widgets/app_shell.h"

#include <QMainWindow>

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
    // The home page and notice checks below depend on a finished startup, so the wait comes first.
    EXPECT_EQ(rudo::test::waitForStartup(), rudo::StartupState::Succeeded);
    auto* shell = qobject_cast<rudo::AppShell*>(window.centralWidget());
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->currentPage()->objectName(), QStringLiteral("homePage"));
    EXPECT_TRUE(shell->persistentNotice().isEmpty());
    rudo::test::saveScreenshot(&window, QStringLiteral("home"));
}
