/*
 * Checks the counting functions of the menu tree on small hand-built lists, then the kept summary
 * on real boxes. An item counts for its own menu and for the menus above it, and whether a menu is
 * empty follows from that. The walks towards the root are bounded, so damaged parent links end
 * instead of looping. The last test adds a note to show that MenuFill::summary() gives a new
 * result after a change.
 */
#include "reference/menu_fill.h"
#include "reference/menu_stats.h"
#include "reference/reference_boxes.h"
#include "tree_test_support.h"

using namespace rudo;
using namespace rudo::test;

namespace {
QStringList idsOf(const std::vector<MenuNode>& nodes)
{
    QStringList out;
    for (const MenuNode& n : nodes)
        out << n.id;
    return out;
}
} // namespace

TEST(MenuStatsTest, CountsContentsUpTheTree)
{
    std::vector<MenuNode> menus = {node("A", "A"), node("B", "B", "A"), node("C", "C", "B")};
    // Item x names a menu that is not in the list, so it adds to none of the counts.
    std::vector<ContentItem> items = {item("1", "C"), item("x", "nowhere")};
    auto counts = subtreeContentCounts(menus, items);
    EXPECT_EQ(counts.value("A"), 1);
    EXPECT_EQ(counts.value("B"), 1);
    EXPECT_EQ(counts.value("C"), 1);
    items.push_back(item("2", "B"));
    counts = subtreeContentCounts(menus, items);
    EXPECT_EQ(counts.value("A"), 2);
    EXPECT_EQ(counts.value("B"), 2);
    EXPECT_EQ(counts.value("C"), 1);
    // subMenus counts direct children: A has B, while C lies one level deeper. Both contents come
    // from below A.
    EXPECT_EQ(computeMenuStats(menus, items).value("A").toString(),
              QStringLiteral("MenuStats(subMenus: 1, contents: 2, emptyMenus: 0)"));
}

TEST(MenuStatsTest, EmptyMenusAndTheFillSummary)
{
    const std::vector<MenuNode> chain = {node("A", "A"), node("B", "B", "A"), node("C", "C", "B")};
    const auto stats = computeMenuStats(chain, {});
    // The number leaves out the menu itself: A has B and C below it, so 2, and the leaf C gives 0.
    EXPECT_EQ(stats.value("A").emptyMenus, 2);
    EXPECT_EQ(stats.value("B").emptyMenus, 1);
    EXPECT_EQ(stats.value("C").emptyMenus, 0);
    FillSummary s = computeFillSummary(chain, {});
    EXPECT_EQ(s.countedMenus, 3);
    // The summary counts A as well, so the same chain gives 3. Its one branch starts at the
    // topmost empty menu and again counts just the 2 below it.
    EXPECT_EQ(s.emptyMenus, 3);
    ASSERT_EQ(s.branches.size(), 1u);
    EXPECT_EQ(s.branches[0].node.id, QStringLiteral("A"));
    EXPECT_EQ(s.branches[0].crumb, QString());
    EXPECT_EQ(s.branches[0].emptyMenus, 2);

    // Under "ATC" nothing counts as empty; "Atc" is not one of the fixed names.
    const std::vector<MenuNode> codes = {node("R", "KÖK"), node("T", "ATC", "R"), node("T1", "A", "T"),
                                         node("U", "Atc", "R")};
    EXPECT_EQ(intentionallyEmptyIds(codes), (QSet<QString>{"T", "T1"}));
    s = computeFillSummary(codes, {item("i", "R")});
    // T and T1 are left out of the counting, which leaves R and U. R holds the item, so U is the
    // one empty menu.
    EXPECT_EQ(s.countedMenus, 2);
    EXPECT_EQ(s.emptyMenus, 1);
    ASSERT_EQ(s.branches.size(), 1u);
    EXPECT_EQ(s.branches[0].node.id, QStringLiteral("U"));
    EXPECT_EQ(s.branches[0].crumb, QStringLiteral("KÖK"));
    EXPECT_EQ(computeMenuStats(codes, {}).value("R").emptyMenus, 1);

    // Branches sort by crumb and title in code-unit order.
    const std::vector<MenuNode> tree = {node("z", "Zeta"),    node("zx", "X", "z"), node("i", "İkinci"),
                                        node("ix", "X", "i"), node("b", "Birinci"), node("bx", "X", "b"),
                                        node("e", "Boş")};
    s = computeFillSummary(tree, {item("1", "z"), item("2", "i"), item("3", "b")});
    QStringList order;
    for (const EmptyBranch& b : s.branches)
        order << (b.crumb + QStringLiteral(" › ") + b.node.title);
    // The empty crumb comes first. İ (U+0130) follows Z (U+005A) here, while a Turkish collation
    // would put it before Z.
    EXPECT_EQ(order, (QStringList{" › Boş", "Birinci › X", "Zeta › X", "İkinci › X"}));
}

TEST(MenuStatsTest, WalksStopAtCyclesAndAfterSixtyFourSteps)
{
    const std::vector<MenuNode> cycle = {node("A", "A", "B"), node("B", "B", "A")};
    QHash<QString, MenuNode> byId;
    for (const MenuNode& n : cycle)
        byId.insert(n.id, n);
    // The path runs from the top down and includes the start. It ends where an id would come up a
    // second time.
    EXPECT_EQ(idsOf(menuAncestors(QStringLiteral("A"), byId)), (QStringList{"B", "A"}));
    // This walk does not look for repeats, it stops after 64 steps. Alternating between A and B,
    // the one item lands on A in 64 / 2 = 32 of them.
    EXPECT_EQ(subtreeContentCounts(cycle, {item("1", "A")}).value("A"), 32);
    EXPECT_TRUE(menuAncestors(std::nullopt, byId).empty());
    EXPECT_TRUE(menuAncestors(QStringLiteral("?"), byId).empty());

    std::vector<MenuNode> deep;
    byId.clear();
    for (int i = 0; i < 70; ++i) {
        MenuNode n;
        n.id = QString::number(i);
        n.title = n.id;
        if (i > 0)
            n.parentId = QString::number(i - 1);
        deep.push_back(n);
        byId.insert(n.id, n);
    }
    const auto path = menuAncestors(QStringLiteral("69"), byId);
    ASSERT_EQ(path.size(), 64u);
    // The start counts as a step, so 69 down to 6 makes 64 nodes and the root 0 is not reached.
    EXPECT_EQ(path.front().id, QStringLiteral("6"));
    const auto counts = subtreeContentCounts(deep, {item("x", "69")});
    EXPECT_EQ(counts.value("6"), 1); // 63 levels above
    EXPECT_EQ(counts.value("5"), 0); // 64 levels above
}

class MenuFillTest : public TreeTest {};

TEST_F(MenuFillTest, SummaryIsKeptUntilTheTreeChanges)
{
    open(kMenuBox);
    open(kContentBox);
    putMenu(menu("m1", "BİR"));
    putMenu(menu("m2", "İKİ"));
    releaseAll();
    const auto first = MenuFill::summary();
    EXPECT_EQ(first->emptyMenus, 2);
    EXPECT_EQ(MenuFill::summary(), first);
    runTask(ContentRepository::addNote(QStringLiteral("m1"), QStringLiteral("Not"), QStringLiteral("metin")));
    const auto second = MenuFill::summary();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->emptyMenus, 1);
    EXPECT_EQ(MenuFill::adminStats(QStringLiteral("m1")), std::nullopt);
    EXPECT_FALSE(MenuFill::showMarker(QStringLiteral("m2")));
}
