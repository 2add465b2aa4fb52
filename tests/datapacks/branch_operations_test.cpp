/*
 * Builds small menu trees in real boxes and checks the functions that walk, measure and delete a
 * branch, then checks how a byte array is cut into chunks. The fixture opens the menu, content and
 * code list boxes for each test, and its helpers write raw records straight into them, so a test
 * can also store cycles, orphans and mistyped values. Branch membership comes from the parentId of
 * the menus, while contents and code lists are tied to a menu by its id.
 */
#include "common/test_support.h"
#include "common/utf8_text.h"
#include "core/app_errors.h"
#include "datapacks/data_pack_core.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "reference/reference_stores.h"
#include "storage/box.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// The prefix followed by the number (a string literal + std::to_string trips
// a false GCC 12 overflow warning).
std::string numbered(const char* prefix, int n) { return (qs(prefix) + QString::number(n)).toStdString(); }

// A set ignores order, so the expectations do not depend on the order in which a walk meets the
// menus.
QSet<QString> ids(std::initializer_list<const char*> list)
{
    QSet<QString> out;
    for (const char* id : list)
        out.insert(qs(id));
    return out;
}

class BranchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stores are reset before the box store is pointed at the test's folder, and TearDown
        // resets them again before it closes the boxes.
        resetReferenceStoresForTests();
        BoxStore::init(test::documentsDir());
        menus = BoxStore::openBox(kMenuBox);
        contents = BoxStore::openBox(kContentBox);
        codes = BoxStore::openBox(kCodeListBox);
    }
    void TearDown() override
    {
        resetReferenceStoresForTests();
        BoxStore::closeAll();
    }

    // A menu without a parent gets an explicit null parentId, not a missing key. The id doubles as
    // the title.
    void menu(const char* id, const char* parent = nullptr, bool published = true)
    {
        Record m = {{"id", id},       {"title", id},         {"parentId", parent ? Record(parent) : Record(nullptr)},
                    {"sortOrder", 0}, {"colorHex", nullptr}, {"isPublished", published}};
        menus->put(qs(id), m);
    }
    void item(const char* id, const char* menuId) { contents->put(qs(id), {{"id", id}, {"menuNodeId", menuId}}); }
    // Stores a flat list of key, text, key, text under the menu's id, so 3 entries make 6
    // elements. SubtreeSize::codeTexts counts these elements, not the pairs.
    void codeList(const char* menuId, int entries)
    {
        Record list = Record::array();
        for (int i = 0; i < entries; ++i) {
            list.push_back(numbered("k", i));
            list.push_back(numbered("Kod ", i));
        }
        codes->put(qs(menuId), list);
    }

    // kok ─ a ─ a1 ─ a11
    //     │    └ a2
    //     └ b
    // diger ─ d1
    void buildTree()
    {
        menu("kok");
        menu("a", "kok");
        menu("b", "kok");
        menu("a1", "a");
        menu("a2", "a");
        menu("a11", "a1");
        menu("diger");
        menu("d1", "diger");
        item("i-kok", "kok");
        item("i-a", "a");
        item("i-a11", "a11");
        item("i-b", "b");
        item("i-d1", "d1");
        codeList("kok", 2);
        codeList("a1", 3);
        codeList("d1", 1);
    }

    std::shared_ptr<Box> menus, contents, codes;
};

} // namespace

TEST_F(BranchTest, DescendantsOfRootsWithAndWithoutMenus)
{
    buildTree();
    EXPECT_EQ(menuDescendants(*menus, qs("kok")), ids({"a", "b", "a1", "a2", "a11"}));
    EXPECT_EQ(menuDescendants(*menus, qs("a")), ids({"a1", "a2", "a11"}));
    // A leaf gives an empty set, because a root is not its own descendant.
    EXPECT_TRUE(menuDescendants(*menus, qs("a11")).isEmpty());
    // A root that no menu has: the menus that name it as parent and theirs.
    menu("yetim", "silinmis");
    menu("yetim2", "yetim");
    EXPECT_EQ(menuDescendants(*menus, qs("silinmis")), ids({"yetim", "yetim2"}));
}

TEST_F(BranchTest, ParentCyclesEndTheWalk)
{
    menu("x", "y");
    menu("y", "x");
    // x leads to y and y leads back to x, so the root itself lands in the set once, and the walk
    // ends because nothing new is found.
    EXPECT_EQ(menuDescendants(*menus, qs("x")), ids({"x", "y"}));
    EXPECT_EQ(menuDescendants(*menus, qs("y")), ids({"x", "y"}));
}

TEST_F(BranchTest, LocalDraftsWithTheirBranches)
{
    menu("ust");
    menu("taslak", "ust", false);
    menu("yayinda", "taslak");
    menu("alt", "yayinda");
    menu("taslak2", "alt", false);
    menu("baska", "ust");
    menu("tek", nullptr, false);
    // yayinda and alt are published but lie under the draft taslak, so they belong to its branch.
    // taslak2 is a draft inside that branch and appears once. ust and baska stay out.
    EXPECT_EQ(localDraftMenus(*menus), ids({"taslak", "yayinda", "alt", "taslak2", "tek"}));
    // A menu without "isPublished" counts as published.
    menus->put(qs("eski"), {{"id", "eski"}, {"parentId", "ust"}});
    EXPECT_EQ(localDraftMenus(*menus).size(), 5);
}

TEST_F(BranchTest, SubtreeSizeCountsBelowTheRoot)
{
    buildTree();
    // The root's own records are left out: i-a, i-b and i-a11 make 3 contents, and the 3 entries
    // of a1 make 6 code texts.
    const SubtreeSize s = subtreeSize(*menus, contents.get(), codes.get(), qs("kok"));
    EXPECT_EQ(s.menus, 5);
    EXPECT_EQ(s.contents, 3);
    EXPECT_EQ(s.codeTexts, 6);

    // The same from a length map and a list of menu ids.
    const QHash<QString, int> lengths{{qs("kok"), 4}, {qs("a1"), 6}, {qs("b"), 2}, {qs("d1"), 2}};
    const std::vector<QString> itemMenus{qs("kok"), qs("a"), qs("a11"), qs("a11"), qs("d1")};
    // With both sources passed in, the boxes may be null. a and the repeated a11 give 3 contents;
    // a1 and b give 6 + 2 = 8 code texts.
    const SubtreeSize t = subtreeSize(*menus, nullptr, nullptr, qs("kok"), &lengths, &itemMenus);
    EXPECT_EQ(t.menus, 5);
    EXPECT_EQ(t.contents, 3);
    EXPECT_EQ(t.codeTexts, 8);

    // A null code list box simply counts as no code texts.
    const SubtreeSize none = subtreeSize(*menus, contents.get(), nullptr, qs("kok"));
    EXPECT_EQ(none.codeTexts, 0);

    const SubtreeSize leaf = subtreeSize(*menus, contents.get(), codes.get(), qs("a2"));
    EXPECT_EQ(leaf.menus + leaf.contents + leaf.codeTexts, 0);
    // Contents have no such default: with neither a box nor a list of menu ids the call is
    // refused.
    EXPECT_THROW(subtreeSize(*menus, nullptr, nullptr, qs("kok")), ArgumentError);
}

TEST_F(BranchTest, RemoveSubtreeKeepsTheRootAndItsOwn)
{
    buildTree();
    // The result is the number of menus removed; the 3 contents and 1 code list deleted with them
    // are not part of it.
    EXPECT_EQ(removeSubtree(codes.get(), *contents, *menus, qs("kok")), 5);
    EXPECT_EQ(menus->keys().size(), 3u);
    EXPECT_TRUE(menus->containsKey(qs("kok")) && menus->containsKey(qs("diger")) && menus->containsKey(qs("d1")));
    EXPECT_TRUE(contents->containsKey(qs("i-kok")) && contents->containsKey(qs("i-d1")));
    EXPECT_EQ(contents->length(), 2);
    EXPECT_TRUE(codes->containsKey(qs("kok")) && codes->containsKey(qs("d1")));
    EXPECT_EQ(codes->length(), 2);

    // The branch is already gone, so a second call finds nothing to remove. The next line does the
    // same for a leaf without a code list box.
    EXPECT_EQ(removeSubtree(codes.get(), *contents, *menus, qs("kok")), 0);
    EXPECT_EQ(removeSubtree(nullptr, *contents, *menus, qs("d1")), 0);
}

TEST_F(BranchTest, RemoveSubtreeKeepsTheRootInACycle)
{
    // kok, c1 and c2 form a ring. menuDescendants would return kok as well, so counting and
    // removal must take the root out of the set or it would delete itself.
    menu("kok", "c2");
    menu("c1", "kok");
    menu("c2", "c1");
    menu("dis");
    item("i-kok", "kok");
    item("i-c2", "c2");
    codeList("kok", 1);
    codeList("c1", 1);

    const SubtreeSize s = subtreeSize(*menus, contents.get(), codes.get(), qs("kok"));
    EXPECT_EQ(s.menus, 2);
    EXPECT_EQ(s.contents, 1);
    EXPECT_EQ(s.codeTexts, 2);

    EXPECT_EQ(removeSubtree(codes.get(), *contents, *menus, qs("kok")), 2);
    EXPECT_EQ(menus->length(), 2);
    EXPECT_TRUE(menus->containsKey(qs("kok")));
    EXPECT_TRUE(contents->containsKey(qs("i-kok")));
    EXPECT_EQ(contents->length(), 1);
    EXPECT_TRUE(codes->containsKey(qs("kok")));
    EXPECT_EQ(codes->length(), 1);
}

TEST_F(BranchTest, MistypedStoredValuesFailWithoutDeleting)
{
    buildTree();
    const Record badMenus[] = {
        "metin",
        {{"title", "kimliksiz"}},
        {{"id", 5}},
        {{"id", "k"}, {"parentId", 3}},
    };
    for (const Record& bad : badMenus) {
        // The same key is overwritten in each round, so one bad menu at a time is present. It
        // breaks the walk even though it is not in the branch of kok.
        menus->put(qs("bozuk"), bad);
        EXPECT_THROW(menuDescendants(*menus, qs("kok")), FormatError) << bad.dump();
        EXPECT_THROW(localDraftMenus(*menus), FormatError) << bad.dump();
        EXPECT_THROW(removeSubtree(codes.get(), *contents, *menus, qs("kok")), FormatError) << bad.dump();
    }
    menus->put(qs("bozuk"), {{"id", "bozuk"}, {"isPublished", "hayır"}});
    EXPECT_THROW(localDraftMenus(*menus), FormatError);
    // The bad menu must go first, or the next failure would come from it and not from the content
    // record.
    menus->remove(qs("bozuk"));

    // The message is checked too, to show that the content record caused the error.
    try {
        contents->put(qs("i-bozuk"), Record::array({1, 2}));
        removeSubtree(codes.get(), *contents, *menus, qs("kok"));
        FAIL() << "a content value that is not a map was read";
    } catch (const FormatError& e) {
        EXPECT_TRUE(e.message().startsWith(qs("İçerik kaydı bozuk")));
    }
    EXPECT_THROW(subtreeSize(*menus, contents.get(), nullptr, qs("kok")), FormatError);
    // The full counts, 8 menus, 5 contents plus the bad one, and 3 code lists, prove that the
    // failed removals deleted nothing.
    EXPECT_EQ(menus->length(), 8);
    EXPECT_EQ(contents->length(), 6);
    EXPECT_EQ(codes->length(), 3);

    contents->remove(qs("i-bozuk"));
    codes->put(qs("a"), "liste değil");
    EXPECT_THROW(subtreeSize(*menus, contents.get(), codes.get(), qs("kok")), FormatError);
}

TEST_F(BranchTest, ReadsTheReleasedMenuView)
{
    buildTree();
    menu("taslak", "b", false);
    // After the release the store hands out its view as the menu box, and the same functions must
    // read it like an ordinary box.
    test::runTask(MenuStore::release());
    const std::shared_ptr<Box> view = MenuStore::menuBox();
    ASSERT_EQ(view, MenuStore::view());
    EXPECT_EQ(menuDescendants(*view, qs("kok")), ids({"a", "b", "a1", "a2", "a11", "taslak"}));
    EXPECT_EQ(localDraftMenus(*view), ids({"taslak"}));
    const SubtreeSize s = subtreeSize(*view, contents.get(), codes.get(), qs("a"));
    EXPECT_EQ(s.menus, 3);
    EXPECT_EQ(s.contents, 1);
    EXPECT_EQ(s.codeTexts, 6);
}

TEST(ChunkedBytes, ViewsOverTheSameMemory)
{
    const QByteArray bytes(200000, 'x');
    ByteChunks chunks = chunkedBytes(bytes);
    std::vector<qsizetype> sizes;
    const char* expected = bytes.constData();
    while (auto view = chunks.next()) {
        // Comparing addresses, not contents, proves that the chunks are not copies and follow each
        // other without a gap.
        EXPECT_EQ(view->data(), expected);
        expected += view->size();
        sizes.push_back(view->size());
    }
    // 3 * 65536 = 196608, which leaves 3392 bytes for the last chunk.
    EXPECT_EQ(sizes, (std::vector<qsizetype>{65536, 65536, 65536, 3392}));
    EXPECT_FALSE(chunks.next());

    const QByteArray empty;
    EXPECT_FALSE(chunkedBytes(empty).next());

    ByteChunks stopped = chunkedBytes(bytes);
    ASSERT_TRUE(stopped.next());
    // Stopping ends the sequence although 134464 bytes are still unread.
    stopped.stop();
    EXPECT_FALSE(stopped.next());
}
