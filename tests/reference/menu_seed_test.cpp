/*
 * Seeds a prepared menu tree through MenuSeedService::run() and checks which menus were added,
 * what result was recorded and when a later run does its work again. Each test puts its root menus
 * first, because the seeding finds its roots by title and reports the ones it cannot find. The
 * result is kept in the settings box under markerKey() and read back by lastResult(). While it is
 * readable, another run answers with it and leaves the menus alone.
 */
#include "reference/menu_seed_service.h"
#include "reference/reference_boxes.h"
#include "system/system_boxes.h"
#include "tree_test_support.h"
#include <QFileInfo>

using namespace rudo;
using namespace rudo::test;

namespace {
// Looks for the exact title among the direct children of parent. The -1 tells a missing menu apart
// from one without children, which gives 0.
int childCount(const QString& title, const std::optional<QString>& parent)
{
    for (const MenuNode& n : MenuRepository::childrenOf(parent))
        if (n.title == title)
            return static_cast<int>(MenuRepository::childrenOf(n.id).size());
    return -1;
}
std::optional<QString> idOf(const QString& title, const std::optional<QString>& parent)
{
    for (const MenuNode& n : MenuRepository::childrenOf(parent))
        if (n.title == title)
            return n.id;
    return std::nullopt;
}
} // namespace

class MenuSeedTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
    }
};

TEST_F(MenuSeedTest, CreatesTheMissingMenusOnceAndRecordsItsResult)
{
    putMenu(menu("bv", "BİLİMSEL VERİLER", {}, 0));
    putMenu(menu("ee", "eczane eczacılığı ", {}, 1)); // Turkish lower case and a trailing space still match
    putMenu(menu("kv", "KLİNİK VERİLER", {}, 2));
    putMenu(menu("tx", "TOKSİKOLOJİ", QStringLiteral("kv")));
    putMenu(menu("dp", "Doping", QStringLiteral("tx"))); // "DOPİNG" in Turkish lower case

    const MenuSeedResult r = runTask(MenuSeedService::run());
    // Bare roots would get 40 menus. TOKSİKOLOJİ and its child Doping are there already, so 38 are
    // left to create.
    EXPECT_EQ(r.createdCount, 2 + 5 + 0 + 6 + 25);
    EXPECT_TRUE(r.missingRoots.isEmpty());
    EXPECT_EQ(MenuRepository::all().size(), 5u + 38u);
    EXPECT_EQ(childCount(QStringLiteral("TOKSİKOLOJİ"), QStringLiteral("kv")), 1);
    EXPECT_EQ(childCount(QStringLiteral("SIRALI DAĞITIMA TABİ İLAÇ LİSTESİ"), QStringLiteral("ee")), 24);
    const auto majistral = idOf(QStringLiteral("MAJİSTRAL"), QStringLiteral("ee"));
    ASSERT_TRUE(majistral);
    const auto& kids = MenuRepository::childrenOf(majistral);
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[3].title, QStringLiteral("GEBELİK VE LAKTASYON KATEGORİLERİ"));
    EXPECT_EQ(kids[3].sortOrder, 3);
    EXPECT_EQ(MenuSeedService::lastResult(), r);

    // A second start returns the stored result and writes nothing.
    const auto menuBox = BoxStore::box(kMenuBox);
    const qint64 sizeBefore = QFileInfo(menuBox->path()).size();
    const int settingsBefore = BoxStore::box(kSettingsBox)->length();
    putMenu(menu("nv", "KLİNİK VERİLER 2"));
    const qint64 sizeAfterPut = QFileInfo(menuBox->path()).size();
    // Shows that a single put makes the file grow, so the unchanged size after the second run can
    // stand for "no write".
    EXPECT_GT(sizeAfterPut, sizeBefore);
    MenuRepository::invalidateCache();
    EXPECT_EQ(runTask(MenuSeedService::run()), r);
    EXPECT_EQ(QFileInfo(menuBox->path()).size(), sizeAfterPut);
    // The length shows that no key was added to the settings either.
    EXPECT_EQ(BoxStore::box(kSettingsBox)->length(), settingsBefore);
}

TEST_F(MenuSeedTest, ListsMissingRootsOnceAndRunsAgainWhenTheMarkerIsDamaged)
{
    putMenu(menu("bv", "BİLİMSEL VERİLER", {}, 0));
    putMenu(menu("ee", "ECZANE  ECZACILIĞI", {}, 1)); // two spaces: no match
    const MenuSeedResult r = runTask(MenuSeedService::run());
    EXPECT_EQ(r.createdCount, 2);
    EXPECT_EQ(r.missingRoots, (QStringList{"ECZANE ECZACILIĞI", "KLİNİK VERİLER"}));
    const Record stored = *BoxStore::box(kSettingsBox)->get(MenuSeedService::markerKey());
    EXPECT_EQ(stored, (Record{{"createdCount", 2}, {"missingRoots", {"ECZANE ECZACILIĞI", "KLİNİK VERİLER"}}}));

    // A text where a map belongs makes the stored result unreadable, so the next run goes through
    // the tree again instead of returning early.
    BoxStore::box(kSettingsBox)->put(MenuSeedService::markerKey(), Record("bozuk"));
    EXPECT_EQ(MenuSeedService::lastResult(), std::nullopt);
    putMenu(menu("kv", "KLİNİK VERİLER", {}, 2));
    MenuRepository::invalidateCache();
    const MenuSeedResult again = runTask(MenuSeedService::run());
    EXPECT_EQ(again.createdCount, 2); // TOKSİKOLOJİ and DOPİNG; the earlier menus are found
    EXPECT_EQ(again.missingRoots, QStringList{"ECZANE ECZACILIĞI"});

    // A map with gaps still reads: the absent createdCount becomes 0, and the 3 is dropped from
    // the list because it is not a text.
    BoxStore::box(kSettingsBox)->put(MenuSeedService::markerKey(), Record{{"missingRoots", {"A", 3, "B"}}});
    EXPECT_EQ(MenuSeedService::lastResult(), (MenuSeedResult{0, {"A", "B"}}));
}

TEST_F(MenuSeedTest, FreshRootsGetAllFortyMenus)
{
    putMenu(menu("bv", "BİLİMSEL VERİLER", {}, 0));
    putMenu(menu("ee", "ECZANE ECZACILIĞI", {}, 1));
    putMenu(menu("kv", "KLİNİK VERİLER", {}, 2));
    const MenuSeedResult r = runTask(MenuSeedService::run());
    EXPECT_EQ(r.createdCount, 40);
    // The 3 roots put above plus the 40 created menus.
    EXPECT_EQ(MenuRepository::all().size(), 43u);
    EXPECT_EQ(MenuRepository::childrenOf(QStringLiteral("ee")).size(), 3u);
}
