#include "shell/app_entry.h"
#include "startup_test_support.h"
#include "shell/rudo_app.h"
#include "accounts/ui/first_run_screen.h"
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
    EXPECT_EQ(rudo::test::waitForStartup(), rudo::StartupState::Succeeded);
    auto* app = qobject_cast<rudo::RudoApp*>(window.centralWidget());
    ASSERT_NE(app, nullptr);
    // A fresh device starts with the owner-account form.
    EXPECT_EQ(app->root()->shownScreen(), rudo::AppRoot::Screen::firstRun);
    EXPECT_NE(qobject_cast<rudo::FirstRunScreen*>(app->root()->currentScreen()), nullptr);
    EXPECT_TRUE(app->persistentNotice().isEmpty());
    rudo::test::saveScreenshot(&window, QStringLiteral("first_run"));
}
