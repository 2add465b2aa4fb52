#include "main/app_entry.h"

#include <QMainWindow>
#include <gtest/gtest.h>

TEST(HostWindowTest, EntryPointTitlesTheWindowAndShowsIt)
{
    QMainWindow window;
    rudo::startApp(window);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("RUDO"));
    EXPECT_NE(window.centralWidget(), nullptr);
    EXPECT_TRUE(window.isVisible());
}
