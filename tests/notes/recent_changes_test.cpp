/*
 * Checks the list of recent note changes. buildRecentChanges joins version stamps with the items
 * that still exist, drops stamps before the range and items below an unpublished menu node, and
 * returns at most 300 changes, newest first. groupChangesByDay then splits that sorted list by
 * local day. The fixture fixes the clock, since the range counts back from the current time.
 */
#include "common/test_support.h"
#include "core/tr_date.h"
#include "notes/recent_changes.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

const QDateTime kNow(QDate(2026, 10, 6), QTime(12, 0));

class RecentChangesTest : public ::testing::Test {
protected:
    void SetUp() override { TrClock::setNow(kNow); }

    // A negative length leaves noteText unset, which stands for an item without note text.
    static ContentItem item(const QString& id, const QString& menu, int textLength)
    {
        ContentItem c;
        c.id = id;
        c.menuNodeId = menu;
        c.title = QStringLiteral("Not ") + id;
        if (textLength >= 0)
            c.noteText = QString(textLength, QLatin1Char('x'));
        return c;
    }
    // A node without a parent is the root of its chain; the parent id is what links the nodes.
    static MenuNode menu(const QString& id, const QString& title, std::optional<QString> parent, bool published = true)
    {
        MenuNode n;
        n.id = id;
        n.title = title;
        n.parentId = parent;
        n.isPublished = published;
        return n;
    }
    static NoteVersionStamp stamp(const QString& id, int length, const QDateTime& at) { return {id, length, at}; }

    QHash<QString, MenuNode> menus;
    void add(const MenuNode& n) { menus.insert(n.id, n); }
};

} // namespace

TEST_F(RecentChangesTest, RangeCutOffKeepsAStampExactlyAtItAndAllTakesEverything)
{
    const std::vector<ContentItem> items{item(QStringLiteral("a"), QStringLiteral("m"), 10)};
    // Exactly the limit of a seven day range; the second stamp lies one millisecond before it.
    const QDateTime cut = kNow.addDays(-7);
    const std::vector<NoteVersionStamp> stamps{
        stamp(QStringLiteral("a"), 5, cut), stamp(QStringLiteral("a"), 6, cut.addMSecs(-1)),
        stamp(QStringLiteral("a"), 7, QDateTime(QDate(2000, 1, 1), QTime(0, 0))), // unreadable time
        stamp(QStringLiteral("gone"), 8, kNow),                                   // deleted item
    };
    // An unknown menu does not hide the item, it just leaves the breadcrumb empty.
    auto changes = buildRecentChanges(items, false, menus, stamps, 7);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].previousLength, 5);
    EXPECT_EQ(changes[0].currentLength, 10);
    EXPECT_EQ(changes[0].breadcrumb, QString()); // menu unknown

    // A range of 0 means no cut-off. The stamp of the deleted item is still left out, so three of
    // four remain.
    changes = buildRecentChanges(items, false, menus, stamps, 0);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].previousLength, 5); // newest first
    EXPECT_EQ(changes[2].previousLength, 7);
}

TEST_F(RecentChangesTest, UnpublishedAncestorsHideItemsAndTheBreadcrumbRunsOutsideIn)
{
    add(menu(QStringLiteral("root"), QStringLiteral("SUT"), std::nullopt));
    add(menu(QStringLiteral("mid"), QStringLiteral("Bölüm 4"), QStringLiteral("root")));
    add(menu(QStringLiteral("leaf"), QStringLiteral("4.2"), QStringLiteral("mid")));
    add(menu(QStringLiteral("hiddenRoot"), QStringLiteral("Taslak"), std::nullopt, false));
    add(menu(QStringLiteral("hiddenMid"), QStringLiteral("Ara"), QStringLiteral("hiddenRoot")));
    // The leaf and its parent are published; the item is hidden by the root two levels up.
    add(menu(QStringLiteral("hiddenLeaf"), QStringLiteral("Yaprak"), QStringLiteral("hiddenMid")));
    // A chain of 70 nodes whose only unpublished node is the outermost, beyond 64.
    add(menu(QStringLiteral("d0"), QStringLiteral("D0"), std::nullopt, false));
    // Each node hangs below the one before it, so d69 is the innermost.
    for (int i = 1; i < 70; ++i)
        add(menu(QStringLiteral("d%1").arg(i), QStringLiteral("D%1").arg(i), QStringLiteral("d%1").arg(i - 1)));
    const std::vector<ContentItem> items{item(QStringLiteral("shown"), QStringLiteral("leaf"), 3),
                                         item(QStringLiteral("hidden"), QStringLiteral("hiddenLeaf"), 3),
                                         item(QStringLiteral("deep"), QStringLiteral("d69"), 3),
                                         item(QStringLiteral("deep63"), QStringLiteral("d63"), 3)};
    // The stamps lie one second apart, which fixes the order of the results.
    const std::vector<NoteVersionStamp> stamps{
        stamp(QStringLiteral("shown"), 1, kNow), stamp(QStringLiteral("hidden"), 1, kNow.addSecs(-1)),
        stamp(QStringLiteral("deep"), 1, kNow.addSecs(-2)), stamp(QStringLiteral("deep63"), 1, kNow.addSecs(-3))};
    // From d69 the 64 nearest nodes are d69 to d6, so the unpublished d0 is not reached and "deep"
    // is shown. From d63 they are d63 to d0, so "deep63" is hidden.
    auto changes = buildRecentChanges(items, false, menus, stamps, 7);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].item.id, QStringLiteral("shown"));
    EXPECT_EQ(changes[0].breadcrumb, QStringLiteral("SUT › Bölüm 4 › 4.2"));
    EXPECT_EQ(changes[1].item.id, QStringLiteral("deep")); // judged on its 64 nearest nodes
    EXPECT_TRUE(changes[1].breadcrumb.startsWith(QStringLiteral("D6 › D7 ›")));
    // With true as the second argument the published check is skipped and all four items appear.
    EXPECT_EQ(buildRecentChanges(items, true, menus, stamps, 7).size(), 4u);
}

TEST_F(RecentChangesTest, AtMostThreeHundredNewestAndGroupedByLocalDay)
{
    const std::vector<ContentItem> items{item(QStringLiteral("a"), QStringLiteral("m"), -1)};
    std::vector<NoteVersionStamp> stamps;
    // The previous length doubles as a serial number: 309 is stamped now and 0 is 309 minutes
    // older.
    for (int i = 0; i < 310; ++i)
        stamps.push_back(stamp(QStringLiteral("a"), i, kNow.addSecs(-60 * (309 - i)))); // oldest first
    const auto changes = buildRecentChanges(items, false, menus, stamps, 0);
    // The input is oldest first, so it must be sorted before it is cut. Cutting first would keep 0
    // to 299 in place of 309 to 10.
    ASSERT_EQ(changes.size(), 300u);
    EXPECT_EQ(changes.front().previousLength, 309);
    EXPECT_EQ(changes.back().previousLength, 10);
    EXPECT_EQ(changes.front().currentLength, 0); // no note text

    // 23:59 and 00:01 fall on two days, newest day first, input order kept inside a day.
    const std::vector<NoteVersionStamp> night{
        stamp(QStringLiteral("a"), 1, QDateTime(QDate(2026, 10, 5), QTime(23, 59))),
        stamp(QStringLiteral("a"), 2, QDateTime(QDate(2026, 10, 6), QTime(0, 1))),
        stamp(QStringLiteral("a"), 3, QDateTime(QDate(2026, 10, 6), QTime(9, 30))),
    };
    // Grouping relies on the order that buildRecentChanges gives: 09:30 comes before 00:01, so the
    // first change of the newer day is number 3.
    const auto days = groupChangesByDay(buildRecentChanges(items, false, menus, night, 7));
    ASSERT_EQ(days.size(), 2u);
    // A day is represented by its local midnight.
    EXPECT_EQ(days[0].day, QDateTime(QDate(2026, 10, 6), QTime(0, 0)));
    ASSERT_EQ(days[0].changes.size(), 2u);
    EXPECT_EQ(days[0].changes[0].previousLength, 3);
    EXPECT_EQ(days[1].day, QDateTime(QDate(2026, 10, 5), QTime(0, 0)));
    EXPECT_TRUE(groupChangesByDay({}).empty());
}
