// Snack bars with an action button and the mode that stays until dismissed.
#include "common/test_support.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

struct Shell {
    Shell()
    {
        shell.resize(480, 400);
        shell.setRoot(new QWidget);
        shell.show();
    }
    SnackBarHost* host() { return shell.snackBars(); }
    QPushButton* action() { return host()->findChild<QPushButton*>(QStringLiteral("snackBarAction")); }
    QToolButton* close() { return host()->findChild<QToolButton*>(QStringLiteral("snackBarClose")); }
    AppShell shell;
};

} // namespace

TEST(SnackBarTest, AnActionRunsOnceAndHidesTheNotice)
{
    Shell s;
    int runs = 0;
    s.host()->showMessage(QStringLiteral("Belge bulunamadı."), 5000,
                          SnackBarHost::Action{QStringLiteral("TİTCK'de ara"), [&runs] { ++runs; }});
    EXPECT_EQ(s.host()->currentActionLabel(), QStringLiteral("TİTCK'de ara"));
    ASSERT_TRUE(s.action()->isVisible());
    EXPECT_FALSE(s.close()->isVisible()); // a timed notice needs no close button
    // The text and the button share the width: nothing runs off the bar.
    EXPECT_LE(s.action()->geometry().right(), s.host()->width());
    EXPECT_LE(s.host()->geometry().right(), s.shell.width());

    QTest::mouseClick(s.action(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(s.host()->isShowingMessage());

    // A later plain notice carries no action of the earlier one.
    s.host()->showMessage(QStringLiteral("Kaydedildi"));
    EXPECT_EQ(s.host()->currentActionLabel(), QString());
    EXPECT_FALSE(s.action()->isVisible());
}

TEST(SnackBarTest, ANoticeThatStaysOutlivesTheTimerOfTheOneBefore)
{
    Shell s;
    s.host()->showMessage(QStringLiteral("kısa"), 40);
    s.host()->showMessage(QStringLiteral("Belge yenilenmiş olabilir."), SnackBarHost::kUntilDismissed,
                          SnackBarHost::Action{QStringLiteral("TİTCK'de ara"), [] {}});
    EXPECT_TRUE(s.host()->isStaying());
    test::processEventsFor(120);
    EXPECT_EQ(s.host()->currentText(), QStringLiteral("Belge yenilenmiş olabilir."));
    ASSERT_TRUE(s.close()->isVisible());
    EXPECT_TRUE(test::saveScreenshot(&s.shell, QStringLiteral("snack_bar_action")));

    QTest::mouseClick(s.close(), Qt::LeftButton);
    EXPECT_FALSE(s.host()->isShowingMessage());
    EXPECT_FALSE(s.host()->isStaying());

    // A timed notice after it hides by itself again.
    s.host()->showMessage(QStringLiteral("Tamam"), 40);
    EXPECT_FALSE(s.host()->isStaying());
    EXPECT_TRUE(test::waitFor([&] { return !s.host()->isShowingMessage(); }));
}
