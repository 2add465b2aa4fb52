/*
 * Turns stored references into entries with a title and a menu path, and checks which references
 * are left out. A reference is a prefix and an id, "m:" for a menu and "i:" for an item.
 * resolveNavRefs() gets its menus through a lookup handed to it, here the menu box itself, while
 * resolveQuickEntries() finds them on its own. Both take a flag that admits unpublished menus and
 * an optional limit. The tests share the small tree built in SetUp() and damage or hide parts of
 * it.
 */
#include "reference/nav_resolve.h"
#include "system/nav_history.h"
#include "tree_test_support.h"

using namespace rudo;
using namespace rudo::test;

namespace {
class NavResolveTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
        // ROOT › ALT › DERİN, a second root, a code-list root with one entry.
        putMenu(menu("root", "Kök"));
        putMenu(menu("alt", "Alt", QStringLiteral("root")));
        putMenu(menu("derin", "Derin", QStringLiteral("alt")));
        putMenu(menu("atc", "ATC"));
        putItem(note("n-root", "root"));
        putItem(note("n-derin", "derin"));
        // A code list is a flat list in which an id is followed by its text, stored under the id
        // of its menu. "i:c1" therefore resolves without a content record of that name.
        open("code_lists")->put(QStringLiteral("atc"), list({"c1", "A10 - Diyabet ilaçları"}));
    }

    // Reads the box on each call, so a menu changed in the middle of a test is seen by the next
    // resolve.
    static MenuNodeLookup boxLookup()
    {
        return [](const QString& id) { return BoxStore::box(QStringLiteral("menu_nodes"))->get(id); };
    }
    static std::vector<QuickEntry> resolve(const QStringList& refs, bool admit = false,
                                           std::optional<int> limit = std::nullopt)
    {
        return resolveNavRefs(refs, admit, limit, boxLookup());
    }
    static QStringList refsOf(const std::vector<QuickEntry>& entries)
    {
        QStringList out;
        for (const QuickEntry& e : entries)
            out << e.ref;
        return out;
    }
    // Rewrites the stored menu with the flag cleared. The id must be in the box already, since the
    // record is dereferenced straight away.
    static void unpublish(const char* id)
    {
        auto n = MenuNode::fromMap(*BoxStore::box(QStringLiteral("menu_nodes"))->get(QString::fromLatin1(id)));
        n.isPublished = false;
        putMenu(n);
    }
};
} // namespace

TEST_F(NavResolveTest, EntriesCarryTitlesAndTheirMenuPath)
{
    const auto entries = resolve({"m:root", "m:derin", "i:n-root", "i:n-derin", "i:c1"});
    ASSERT_EQ(entries.size(), 5u);
    struct Expect {
        const char* title;
        const char* subtitle;
        bool isMenu;
    };
    const Expect expected[] = {
        {"Kök", "", true},            // a root menu has no path
        {"Derin", "Kök › Alt", true}, // a menu's path ends at its parent
        {"n-root", "Kök", false},     // an item under a root: the root's title
        {"n-derin", "Kök › Alt › Derin", false},
        {"A10 - Diyabet ilaçları", "ATC", false}, // a code-list entry, like a note
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const QuickEntry& e = entries[i];
        EXPECT_EQ(e.title, QString::fromUtf8(expected[i].title)) << i;
        EXPECT_EQ(e.subtitle, QString::fromUtf8(expected[i].subtitle)) << i;
        EXPECT_EQ(e.menu.has_value(), expected[i].isMenu) << i;
        // Exactly one of menu and item is set: an entry with a menu has no item, and the other way
        // round.
        EXPECT_NE(e.item.has_value(), expected[i].isMenu) << i;
    }
    EXPECT_EQ(entries[1].menu->id, QStringLiteral("derin"));
    EXPECT_EQ(entries[4].item->menuNodeId, QStringLiteral("atc"));
    EXPECT_EQ(entries[4].item->type, ContentType::note);
}

TEST_F(NavResolveTest, GoneOrUnpublishedTargetsAreSkippedButStayStored)
{
    // Hiding this one menu also hides Derin and the note below it, because a target needs its
    // whole path published. The root above stays visible.
    unpublish("alt");
    NavHistory history(BoxStore::box(QStringLiteral("be_settings")));
    const QStringList stored{"i:silinmis", "m:yok", "m:derin", "i:n-derin", "m:alt", "x:root", "m:root"};
    // recents() has the newest visit first, so recording from the back makes it equal to the list
    // as written.
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        history.recordVisit(*it);

    EXPECT_EQ(refsOf(resolve(history.recents())), QStringList{"m:root"});
    EXPECT_EQ(history.recents(), stored); // resolving writes nothing
    // Admitted, the unpublished branch shows; deleted targets and foreign prefixes never do.
    EXPECT_EQ(refsOf(resolve(history.recents(), true)), (QStringList{"m:derin", "i:n-derin", "m:alt", "m:root"}));
}

TEST_F(NavResolveTest, TheLimitCountsOnlyResolvedEntries)
{
    const QStringList refs{"i:yok", "m:yok", "i:n-root", "m:root"};
    // Two dead references come first. If they used up the limit, the result would be empty instead
    // of the first live one.
    EXPECT_EQ(refsOf(resolve(refs, false, 1)), QStringList{"i:n-root"});
    EXPECT_TRUE(resolve(refs, false, 0).empty());
    EXPECT_EQ(resolve(refs, false, 5).size(), 2u);
}

TEST_F(NavResolveTest, ABrokenOrCyclicParentChainEndsAfter64Steps)
{
    // a ⇄ b: the walks and the path stop after 64 nodes instead of looping.
    putMenu(menu("a", "A", QStringLiteral("b")));
    putMenu(menu("b", "B", QStringLiteral("a")));
    putItem(note("n-a", "a"));
    const auto entries = resolve({"i:n-a", "m:a"});
    ASSERT_EQ(entries.size(), 2u);
    // The path starts at the note's menu A and climbs B, A, B and so on for 64 nodes, so it reads
    // "B › A" at its end.
    EXPECT_EQ(entries[0].subtitle.split(QStringLiteral(" › ")).size(), 64);
    EXPECT_TRUE(entries[0].subtitle.endsWith(QStringLiteral("B › A")));

    // A stored value that is not a map ends the walk: the path starts below it.
    BoxStore::box(QStringLiteral("menu_nodes"))->put(QStringLiteral("root"), Record("bozuk"));
    const auto broken = resolve({"i:n-derin", "m:root"});
    // The unreadable root does not hide the note below it, but as a target of its own it yields no
    // entry.
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].subtitle, QStringLiteral("Alt › Derin"));
}

TEST_F(NavResolveTest, QuickEntriesReadTheMenuStoreAndHideUnpublishedMenus)
{
    unpublish("derin");
    const QStringList refs{"m:derin", "i:n-derin", "m:alt"};
    EXPECT_EQ(refsOf(resolveQuickEntries(refs, false)), QStringList{"m:alt"});
    // With the flag set the hidden menu and its note come back, and the limit of 2 cuts off
    // "m:alt".
    EXPECT_EQ(refsOf(resolveQuickEntries(refs, true, 2)), (QStringList{"m:derin", "i:n-derin"}));

    // After release the menus come from the in-memory view.
    releaseAll();
    EXPECT_EQ(refsOf(resolveQuickEntries(refs, false)), QStringList{"m:alt"});
    EXPECT_EQ(resolveQuickEntries({QStringLiteral("i:c1")}, false).at(0).subtitle, QStringLiteral("ATC"));
}
