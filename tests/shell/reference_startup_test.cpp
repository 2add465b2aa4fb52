#include "core/app_paths.h"
#include "reference/content_repository.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"
#include "reference/menu_seed_service.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "shell/app_database.h"
#include "startup_test_support.h"
#include "storage/box_files.h"

#include <QFile>

using namespace rudo;

using ReferenceStartupTest = test::StartupTest;

namespace {

bool lockExists(const QString& name)
{
    return QFile::exists(boxFilePath(test::documentsDir(), name, kLockFileExtension));
}
} // namespace

TEST_F(ReferenceStartupTest, StartUpSeedsAndReleasesTheReferenceTree)
{
    test::runTask(Startup::run(showScreens()));

    // The first menus have none of the seed roots: the seed records them as missing.
    const auto seeded = MenuSeedService::lastResult();
    ASSERT_TRUE(seeded);
    EXPECT_EQ(seeded->createdCount, 0);
    EXPECT_EQ(seeded->missingRoots, (QStringList{"BİLİMSEL VERİLER", "ECZANE ECZACILIĞI", "KLİNİK VERİLER"}));

    // The three reference boxes are in memory and closed.
    for (const QString& name : {kMenuBox, kContentBox, kCodeListBox})
        EXPECT_FALSE(lockExists(name)) << name.toStdString();
    EXPECT_TRUE(MenuStore::isReleased());
    EXPECT_EQ(MainBoxes::menu(), MenuStore::view());
    // The built-in pack's first menus and sample branch, with three notes and three codes.
    EXPECT_EQ(MainBoxes::menu()->length(), 25);
    EXPECT_EQ(MenuRepository::childrenOf(std::nullopt).size(), 6u);
    EXPECT_EQ(AppDatabase::mainBoxPath(), test::documentsDir() + QStringLiteral("/menu_nodes.hive"));
    EXPECT_EQ(AppDatabase::totalContentCount(), 3 + 3);

    // The compaction of the main boxes runs as a bulk job and leaves them released.
    test::runTask(ContentRepository::addNote(MenuRepository::childrenOf(std::nullopt)[0].id, QStringLiteral("Not"),
                                             QStringLiteral("metin")));
    test::runTask(AppDatabase::compactMainBoxes());
    EXPECT_FALSE(lockExists(kContentBox));
    EXPECT_EQ(MainBoxes::menu(), MenuStore::view());
    EXPECT_EQ(AppDatabase::totalContentCount(), 3 + 3 + 1);
}

TEST_F(ReferenceStartupTest, StartUpMovesLegacyDocumentsIntoTheDocumentStore)
{
    const QString legacy = test::documentsDir() + QStringLiteral("/eski_belge.pdf");
    {
        QFile f(legacy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF eski");
    }
    BoxStore::init(test::documentsDir());
    ContentItem item;
    item.id = QStringLiteral("belge-1");
    item.menuNodeId = QStringLiteral("m1");
    item.type = ContentType::document;
    item.title = QStringLiteral("Eski belge");
    item.createdAt = QDateTime(QDate(2024, 1, 2), QTime(8, 0));
    item.filePath = legacy;
    BoxStore::openBox(kContentBox)->put(item.id, item.toMap());
    BoxStore::closeAll();

    test::runTask(Startup::run(showScreens()));
    // The move into the document store is started and not awaited.
    ASSERT_TRUE(test::waitFor([] {
        const ContentItem* item = ContentRepository::storedItem(QStringLiteral("belge-1"));
        return item && item->fileId.has_value();
    }));

    const ContentItem* moved = ContentRepository::storedItem(QStringLiteral("belge-1"));
    ASSERT_NE(moved, nullptr);
    ASSERT_TRUE(moved->fileId.has_value());
    EXPECT_FALSE(moved->filePath.has_value());
    EXPECT_EQ(moved->fileName, QStringLiteral("eski_belge.pdf"));
    EXPECT_EQ(DocumentStore::bytes(*moved->fileId), QByteArray("%PDF eski"));
}
