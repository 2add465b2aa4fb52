#include "data/app_database.h"
#include "data/content_repository.h"
#include "data/menu_repository.h"
#include "data/menu_seed_service.h"
#include "data/menu_store.h"
#include "platform/app_paths.h"
#include "startup_test_support.h"

#include <QFile>

using namespace rudo;

using ReferenceStartupTest = test::StartupTest;

namespace {
const ShowScreen kDropScreen = [](QWidget* w) { delete w; };

bool lockExists(const char* name)
{
    return QFile::exists(test::documentsDir() + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".lock"));
}
} // namespace

TEST_F(ReferenceStartupTest, StartUpSeedsAndReleasesTheReferenceTree)
{
    test::runTask(Startup::run(kDropScreen));

    // The first menus have none of the seed roots: the seed records them as missing.
    const auto seeded = MenuSeedService::lastResult();
    ASSERT_TRUE(seeded);
    EXPECT_EQ(seeded->createdCount, 0);
    EXPECT_EQ(seeded->missingRoots,
              (QStringList{"BİLİMSEL VERİLER", "ECZANE ECZACILIĞI", "KLİNİK VERİLER"}));

    // The three reference boxes are in memory and closed.
    for (const char* name : {"menu_nodes", "content_items", "code_lists"})
        EXPECT_FALSE(lockExists(name)) << name;
    EXPECT_TRUE(MenuStore::isReleased());
    EXPECT_EQ(MainBoxes::menu(), MenuStore::view());
    EXPECT_EQ(MainBoxes::menu()->length(), 21);
    EXPECT_EQ(MenuRepository::childrenOf(std::nullopt).size(), 5u);
    EXPECT_EQ(AppDatabase::mainBoxPath(), test::documentsDir() + QStringLiteral("/menu_nodes.hive"));
    EXPECT_EQ(AppDatabase::totalContentCount(), 0);

    // The compaction of the main boxes runs as a bulk job and leaves them released.
    test::runTask(ContentRepository::addNote(MenuRepository::childrenOf(std::nullopt)[0].id, QStringLiteral("Not"),
                                             QStringLiteral("metin")));
    test::runTask(AppDatabase::compactMainBoxes());
    EXPECT_FALSE(lockExists("content_items"));
    EXPECT_EQ(MainBoxes::menu(), MenuStore::view());
    EXPECT_EQ(AppDatabase::totalContentCount(), 1);
}
