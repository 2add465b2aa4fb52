/*
 * Runs the menu, content and code-list repositories against real boxes, checking ordering, moves,
 * merging and removal. A test first seeds the boxes directly, may then release them, and from
 * there on works through the repositories and stores. Seeding has to come before the release,
 * because afterwards reads are served from caches and the open boxes are gone. The parameterised
 * tests run the same steps in both states and expect identical results.
 */
#include "reference/reference_boxes.h"
#include "tree_test_support.h"
#include <QUuid>

using namespace rudo;
using namespace rudo::test;

namespace {
// Keeps the order of the input, so the comparisons also check how siblings are sorted.
QStringList titlesOf(const std::vector<MenuNode>& nodes)
{
    QStringList out;
    for (const MenuNode& n : nodes)
        out << n.title;
    return out;
}
QStringList idsOf(const std::vector<ContentItem>& items)
{
    QStringList out;
    for (const ContentItem& c : items)
        out << c.id;
    return out;
}
} // namespace

// Opens the reference boxes before each test, so the seeding calls and the repositories work on
// the same open boxes.
class RepositoriesTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
    }
};

// Most repository behaviour must hold both before release (open boxes) and after it (caches).
class RepositoriesBothStatesTest : public RepositoriesTest, public ::testing::WithParamInterface<bool> {
protected:
    // Call this after seeding and before the first repository call; with the parameter false the
    // boxes simply stay open.
    void maybeRelease()
    {
        if (GetParam())
            releaseAll();
    }
};

TEST_P(RepositoriesBothStatesTest, AddNodeCountsChildrenAndReorderKeepsPositions)
{
    putMenu(menu("p", "ÜST"));
    putMenu(menu("a", "A", QStringLiteral("p"), 0));
    putMenu(menu("b", "B", QStringLiteral("p"), 1));
    // The gap separates "highest plus one" from counting the children: 5 + 1 gives 6, while a
    // count of three would give 3.
    putMenu(menu("c", "C", QStringLiteral("p"), 5));
    maybeRelease();

    EXPECT_EQ(titlesOf(MenuRepository::childrenOf(std::nullopt)), QStringList{"ÜST"});
    // A node without children gives an empty list, not an error.
    EXPECT_TRUE(MenuRepository::childrenOf(QStringLiteral("a")).empty());
    const MenuNode added = runTask(MenuRepository::addNode(QStringLiteral("p"), QStringLiteral("YENİ")));
    EXPECT_EQ(added.sortOrder, 6); // after the highest order, so it comes last despite the gap
    EXPECT_TRUE(added.isPublished);
    EXPECT_EQ(added.colorHex, std::nullopt);
    EXPECT_EQ(QUuid::fromString(added.id).version(), QUuid::Random);
    EXPECT_EQ(titlesOf(MenuRepository::childrenOf(QStringLiteral("p"))), (QStringList{"A", "B", "C", "YENİ"}));

    // The new sortOrder is the position in the given list. The unknown "x" still uses up position
    // 1, so c gets 0 and a gets 2, and no node is created for it.
    runTask(MenuRepository::reorder({QStringLiteral("c"), QStringLiteral("x"), QStringLiteral("a")}));
    EXPECT_EQ(MenuRepository::findById(QStringLiteral("c"))->sortOrder, 0);
    EXPECT_EQ(MenuRepository::findById(QStringLiteral("a"))->sortOrder, 2);
    EXPECT_EQ(MenuRepository::findById(QStringLiteral("x")), std::nullopt);

    runTask(MenuRepository::setPublished(QStringLiteral("b"), false));
    // Publishing an unknown id is a quiet no-op.
    runTask(MenuRepository::setPublished(QStringLiteral("absent"), false));
    EXPECT_FALSE(MenuRepository::byId().value(QStringLiteral("b")).isPublished);
}

TEST_P(RepositoriesBothStatesTest, CodeListEntriesJoinTheContentsAndAnEditedEntryBecomesStored)
{
    putMenu(menu("atc", "ATC"));
    putItem(note("s1", "atc", 1));
    // A group is a flat list alternating id and title. These five elements make two pairs, and the
    // last "x" has no title to go with it.
    open(kCodeListBox)->put("atc", list({"a1", "A01 - Sindirim", "a2", "A02 - Asit", "x"}));
    maybeRelease();

    const auto entries = CodeListStore::itemsFor(QStringLiteral("atc"));
    ASSERT_EQ(entries.size(), 2u); // the odd element is ignored
    EXPECT_EQ(entries[0].sortOrder, 0);
    // The order is the index of the pair, not of the element: a2 sits at element 2 but is entry 1.
    EXPECT_EQ(entries[1].sortOrder, 1);
    EXPECT_EQ(entries[1].title, QStringLiteral("A02 - Asit"));
    EXPECT_EQ(entries[0].type, ContentType::note);
    EXPECT_EQ(entries[0].noteText, std::nullopt);
    // The list stores no time for its entries, so they carry a fixed UTC time that stays the same
    // from run to run.
    EXPECT_EQ(entries[0].toMap()["createdAt"], "2026-09-01T00:00:00.000Z");

    // Stored items and entries of one menu are merged by sortOrder.
    const auto& items = ContentRepository::itemsOf(QStringLiteral("atc"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, QStringLiteral("a1"));
    EXPECT_EQ(ContentRepository::all().size(), 3u);

    // Dereferencing copies the entry, so the edit below reaches the stores only through update.
    ContentItem edited = *CodeListStore::byId(QStringLiteral("a1"));
    edited.noteText = QStringLiteral("açıklama");
    runTask(ContentRepository::update(edited));
    // The update moves a1 from the code list into the content box: stored items go from 1 to 2 and
    // entries from 2 to 1, leaving the total at 3.
    EXPECT_EQ(ContentRepository::boxItemCount(), 2);
    EXPECT_EQ(CodeListStore::totalEntries(), 1);
    EXPECT_EQ(idsOf(ContentRepository::all()), (QStringList{"a1", "s1", "a2"})); // listed once, among the stored
    EXPECT_EQ(CodeListStore::itemsFor(QStringLiteral("atc"))[0].sortOrder, 0);   // a2 moved up
}

TEST_P(RepositoriesBothStatesTest, AddMoveAndReorderContents)
{
    putMenu(menu("m1", "BİR"));
    putMenu(menu("m2", "İKİ"));
    putItem(note("i1", "m1", 0));
    putItem(note("i2", "m1", 1));
    maybeRelease();

    const ContentItem link = runTask(ContentRepository::addLink(QStringLiteral("m1"), QStringLiteral("Bağlantı"),
                                                                QStringLiteral("https://ornek.org")));
    EXPECT_EQ(link.sortOrder, 2);
    EXPECT_EQ(link.type, ContentType::link);
    EXPECT_EQ(link.noteText, std::nullopt);
    const ContentItem doc = runTask(ContentRepository::addDocument(QStringLiteral("m2"), QStringLiteral("Belge"),
                                                                   QStringLiteral("f1"), QStringLiteral("a.pdf")));
    // The first item of an empty menu starts at 0.
    EXPECT_EQ(doc.sortOrder, 0);
    EXPECT_EQ(doc.fileName, QStringLiteral("a.pdf"));

    // Moving into its own menu places the item last (it counts itself).
    const ContentItem moved = runTask(ContentRepository::moveTo(note("i1", "m1", 0), QStringLiteral("m1")));
    // The link took order 2, so the highest order in m1 plus one is 3, although i1 was already
    // there.
    EXPECT_EQ(moved.sortOrder, 3);
    const ContentItem across = runTask(ContentRepository::moveTo(note("i2", "m1", 1), QStringLiteral("m2")));
    // m2 holds only the document at 0, so the arriving item gets 1.
    EXPECT_EQ(across.sortOrder, 1);
    EXPECT_EQ(idsOf(ContentRepository::itemsOf(QStringLiteral("m2"))), (QStringList{doc.id, "i2"}));

    runTask(ContentRepository::reorder({QStringLiteral("i2"), QStringLiteral("nope"), doc.id}));
    EXPECT_EQ(idsOf(ContentRepository::itemsOf(QStringLiteral("m2"))), (QStringList{"i2", doc.id}));
    // Decodes the record read through the store, so the new order is checked there and not just in
    // the repository's list. The unknown id occupied position 1, hence 2 for the document.
    EXPECT_EQ(ContentItem::fromMap(*runTask(ContentStore::read(doc.id))).sortOrder, 2);
}

// Bool() supplies false and true, so each parameterised test runs once with open boxes and once
// after release.
INSTANTIATE_TEST_SUITE_P(OpenAndReleased, RepositoriesBothStatesTest, ::testing::Bool());

TEST_F(RepositoriesTest, AfterReleaseHandedOutNodesAreCopies)
{
    putMenu(menu("m1", "KÖK"));
    releaseAll();
    // The cast removes const on purpose: if all() handed out the cache itself, the changed title
    // would show up in the lookups below.
    auto& all = const_cast<std::vector<MenuNode>&>(MenuRepository::all());
    all[0].title = QStringLiteral("değişti");
    EXPECT_EQ(MenuRepository::findById(QStringLiteral("m1"))->title, QStringLiteral("KÖK"));
    EXPECT_EQ((*MenuStore::menuBox()->get("m1"))["title"], "KÖK");
}

TEST_F(RepositoriesTest, CodeListRemovalDeletesAnEmptiedGroup)
{
    auto codes = open(kCodeListBox);
    codes->put("g1", list({"a1", "A", "a2", "B", "a3", "C"}));
    codes->put("g2", list({"b1", "Tek"}));
    releaseAll();
    // Raw lengths count list elements, not entries: three id and title pairs make 6.
    EXPECT_EQ(CodeListStore::rawLengths().value(QStringLiteral("g1")), 6);
    EXPECT_FALSE(runTask(CodeListStore::removeItem(QStringLiteral("nope"))));
    EXPECT_FALSE(lockExists(kCodeListBox)); // nothing was written

    // b1 is the only entry of g2, so the whole key must disappear from both the cache and the box;
    // no empty list stays behind.
    EXPECT_TRUE(runTask(CodeListStore::removeItem(QStringLiteral("b1"))));
    EXPECT_FALSE(CodeListStore::rawLengths().contains(QStringLiteral("g2")));
    EXPECT_FALSE(BoxStore::box(kCodeListBox)->containsKey("g2"));
    EXPECT_TRUE(runTask(CodeListStore::removeItem(QStringLiteral("a2"))));
    // The id and its title leave together, which keeps the remaining pairs aligned. a3 then moves
    // from order 2 to 1.
    EXPECT_EQ(*BoxStore::box(kCodeListBox)->get("g1"), list({"a1", "A", "a3", "C"}));
    EXPECT_EQ(CodeListStore::byId(QStringLiteral("a3"))->sortOrder, 1);
    EXPECT_EQ(CodeListStore::totalEntries(), 2);
}
