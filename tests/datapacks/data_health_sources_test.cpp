// The size of the database folder and the manual compaction of the menu and content boxes.
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/service_registry.h"
#include "datapacks/data_health_sources.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// ASSERT_TRUE needs a void function and on failure leaves this helper, not the calling test. The
// file is closed when f goes out of scope, so its full size is on disk on return.
void writeFile(const QString& path, int bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

} // namespace

TEST(DataHealthSourcesTest, SizeCountsBoxFilesAndTheDocumentsFolder)
{
    // The sizes are chosen so that a wrong total shows which file was counted by mistake.
    const QString dir = test::tempDir() + QStringLiteral("/db");
    QDir().mkpath(dir + QStringLiteral("/rudo_belgeler/alt"));
    QDir().mkpath(dir + QStringLiteral("/baska"));
    writeFile(dir + QStringLiteral("/menu_nodes.hive"), 1000);
    writeFile(dir + QStringLiteral("/content_items.hive"), 200);
    writeFile(dir + QStringLiteral("/content_items.lock"), 7);
    writeFile(dir + QStringLiteral("/notlar.txt"), 50);
    writeFile(dir + QStringLiteral("/baska/x.hive"), 3000);
    writeFile(dir + QStringLiteral("/rudo_belgeler/a.pdf"), 30);
    writeFile(dir + QStringLiteral("/rudo_belgeler/b"), 4);
    writeFile(dir + QStringLiteral("/rudo_belgeler/alt/c.pdf"), 500);
    // 1000 + 200 from the .hive files beside the given path and 30 + 4 from the documents folder.
    // The lock file, the text file, the box in another folder and the nested PDF are not counted.
    EXPECT_EQ(dataHealthBytes(dir + QStringLiteral("/menu_nodes.hive")), 1234);
    EXPECT_EQ(dataHealthBytes(QString()), 0);
    QDir(dir + QStringLiteral("/rudo_belgeler")).removeRecursively();
    // A missing documents folder adds nothing and is no error.
    EXPECT_EQ(dataHealthBytes(dir + QStringLiteral("/menu_nodes.hive")), 1200);
}

TEST(DataHealthSourcesTest, CompactionShrinksTheMainBoxesAndKeepsTheirRecords)
{
    BoxStore::init(AppPaths::documentsDir());
    openMainReferenceBoxes();
    openCodeListBox();
    const auto content = BoxStore::box(kContentBox);
    // Fifty writes of about 400 bytes go to ten keys, so forty of the stored versions are outdated
    // by the end.
    const QString bigText = QStringLiteral("{\"t\":\"%1\"}").arg(QString(400, QLatin1Char('a')));
    // Below the automatic rule's threshold: the garbage stays until compacted by hand.
    for (int round = 0; round < 5; ++round)
        for (int i = 0; i < 10; ++i)
            content->put(QStringLiteral("k%1").arg(i), Record::parse(bigText.toStdString()));
    const QString path = dataHealthMainBoxPath();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("menu_nodes.hive"));
    const qint64 before = dataHealthBytes(path);
    test::runTask(compactReferenceBoxes());
    const qint64 after = dataHealthBytes(path);
    EXPECT_LT(after, before);
    EXPECT_EQ(BoxStore::box(kContentBox)->length(), 10);
    EXPECT_EQ(BoxStore::box(kContentBox)->deletedEntries(), 0);
    // The expected text is computed from the measured saving, since the exact file sizes are not
    // fixed here.
    EXPECT_EQ(compactionMessage(before - after),
              QStringLiteral("Sıkıştırıldı: %1 KB yer kazanıldı.").arg(qRound((before - after) / 1024.0)));
    // There is no fixture in these tests, so the services and boxes are released by hand at the
    // end.
    ServiceRegistry::resetForTests();
    BoxStore::closeAll();
}

TEST(DataHealthSourcesTest, CompactionNotices)
{
    // 200000 / 1024 = 195.3 is rounded down, while 97.7 and 0.5 in the next cases go up to 98 and
    // 1.
    EXPECT_EQ(compactionMessage(200000), QStringLiteral("Sıkıştırıldı: 195 KB yer kazanıldı."));
    EXPECT_EQ(compactionMessage(100000), QStringLiteral("Sıkıştırıldı: 98 KB yer kazanıldı."));
    // 1572864 bytes are 1.5 * 1048576; from megabytes on there is one decimal, written with a
    // comma.
    EXPECT_EQ(compactionMessage(1572864), QStringLiteral("Sıkıştırıldı: 1,5 MB yer kazanıldı."));
    EXPECT_EQ(compactionMessage(512), QStringLiteral("Sıkıştırıldı: 1 KB yer kazanıldı."));
    EXPECT_EQ(compactionMessage(0), QStringLiteral("Sıkıştırıldı; kazanılacak yer yoktu."));
    // A file that grew is reported like one that gained nothing, never as a negative saving.
    EXPECT_EQ(compactionMessage(-10), QStringLiteral("Sıkıştırıldı; kazanılacak yer yoktu."));
}
