// Making folders durable: each parent whose entries changed is synced once,
// however many new folders it got, and nothing is synced for folders that exist.
#include "common/sync_recorder.h"
#include "common/test_support.h"
#include "core/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace rudo;

TEST(DurableFolders, FoldersMadeInOnePassSyncEachChangedParentOnce)
{
    const QString root = test::tempDir() + QStringLiteral("/kok");
    ASSERT_TRUE(QDir().mkpath(root));
    const auto pass = [&] {
        return durable::makeFolders({{root + QStringLiteral("/veri/RUDO/belgeler"), 0700},
                                     {root + QStringLiteral("/veri/RUDO/yedek"), 0700},
                                     {root + QStringLiteral("/ayar/RUDO"), 0777}});
    };
    test::SyncRecorder recorder;
    bool made = false;
    QStringList syncs = recorder.during([&] { made = pass(); });
    EXPECT_TRUE(made);
    syncs.sort();
    EXPECT_EQ(syncs, (QStringList{QStringLiteral("klasör:RUDO"), QStringLiteral("klasör:ayar"),
                                  QStringLiteral("klasör:kok"), QStringLiteral("klasör:veri")}));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/veri/RUDO/yedek")).isDir());
    EXPECT_EQ(QFileInfo(root + QStringLiteral("/veri/RUDO/belgeler")).permissions() & QFileDevice::ReadOther, 0);

    // Everything there: nothing to make, nothing to sync.
    EXPECT_EQ(recorder.during([&] { made = pass(); }), QStringList());
    EXPECT_TRUE(made);
    // A folder whose parent is a file cannot be made: false, and no sync.
    QFile file(root + QStringLiteral("/dosya"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(recorder.during([&] { made = durable::makeFolder(root + QStringLiteral("/dosya/alt")); }), QStringList());
    EXPECT_FALSE(made);
}
