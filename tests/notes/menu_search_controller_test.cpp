#include "common/test_support.h"
#include "notes/menu_search_controller.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace rudo;

TEST(MenuSearchControllerTest, ARunTakesTheTextOnlyAfterAQuarterSecondOfQuiet)
{
    MenuSearchController search;
    QSignalSpy changed(&search, &MenuSearchController::changed);
    EXPECT_FALSE(search.active());
    EXPECT_FALSE(search.prepare());

    search.setText(QStringLiteral("k"));
    test::processEventsFor(150);
    search.setText(QStringLiteral("ka"));
    test::processEventsFor(150);
    EXPECT_EQ(changed.size(), 0); // the first wait was restarted
    EXPECT_TRUE(search.query().isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return changed.size() == 1; }, 1000));
    EXPECT_EQ(search.query(), QStringLiteral("ka"));
    EXPECT_TRUE(search.active());
    EXPECT_FALSE(search.preparing());
    EXPECT_TRUE(search.result().contents.empty());
}

TEST(MenuSearchControllerTest, TwoTrimmedCharactersMakeTheSearchActive)
{
    const struct {
        const char* text;
        bool active;
    } cases[] = {{"", false}, {"a", false}, {" a ", false}, {"ab", true}, {" ab ", true}, {"   ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MenuSearchController search;
        QSignalSpy changed(&search, &MenuSearchController::changed);
        search.setText(QString::fromUtf8(c.text));
        ASSERT_TRUE(test::waitFor([&] { return changed.size() == 1; }, 1000));
        EXPECT_EQ(search.query(), QString::fromUtf8(c.text));
        EXPECT_EQ(search.active(), c.active);
    }
}

TEST(MenuSearchControllerTest, ADisposedControllerRunsNoMore)
{
    MenuSearchController search;
    QSignalSpy changed(&search, &MenuSearchController::changed);
    search.setText(QStringLiteral("ağrı"));
    search.dispose();
    test::processEventsFor(350);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(search.query().isEmpty());
}
