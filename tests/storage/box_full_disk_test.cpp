// The box engine on a disk with no space left: an opening that has nothing to
// write needs none (the lock file is locked as it stands), the lock still keeps
// a second opening out, a write that needs space says the disk is full, and a
// compaction that found no space is not tried again after every write.
#include "box_test_support.h"
#include "common/full_disk.h"
#include "core/disk_full.h"
#include "storage/box_file.h"
#include "storage/box_lock.h"

#include <QFileInfo>
#include <optional>
#include <sys/stat.h>

using namespace rudo;
using rudo::test::BoxTest;
using rudo::test::FullDisk;

namespace {

struct timespec modifiedAt(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

} // namespace

TEST_F(BoxTest, ABoxOpensOnAFullDiskWhateverItsLockFileHolds)
{
    const struct {
        const char* what;
        std::optional<QByteArray> before; // the lock file at the opening
        QByteArray whileOpen;
    } cases[] = {
        {"none: the last closing deleted it", std::nullopt, QByteArray()},
        {"the one a crash left", BoxLock::text(), BoxLock::text()},
        {"one holding other bytes (no space for the text: emptied)", QByteArray("4711\n"), QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoxStore::openBox(QStringLiteral("r"))->put(QStringLiteral("a"), 1);
        BoxStore::closeAll();
        const QString lock = file(QStringLiteral("r.lock"));
        ASSERT_FALSE(QFile::exists(lock));
        std::optional<struct timespec> written;
        if (c.before) {
            writeFile(lock, *c.before);
            const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(lock).constData(), old, 0), 0);
            written = modifiedAt(lock);
        }

        FullDisk full(dir());
        const auto box = BoxStore::openBox(QStringLiteral("r"));
        EXPECT_EQ(box->get(QStringLiteral("a")), Record(1));
        EXPECT_EQ(readFile(lock), c.whileOpen);
        if (c.before == BoxLock::text()) {
            EXPECT_EQ(modifiedAt(lock).tv_sec, written->tv_sec); // neither emptied nor written again
        }
        // The lock keeps a second opening out all the same.
        try {
            BoxFile::open(QStringLiteral("r"), dir(), {});
            ADD_FAILURE() << "opened twice";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Kutu kilitli: r başka bir işlem tarafından kullanılıyor."));
        }
        // A write that needs space fails, saying why, and loses nothing stored.
        try {
            box->put(QStringLiteral("b"), 2);
            ADD_FAILURE() << "wrote on a full disk";
        } catch (const StorageError& e) {
            EXPECT_TRUE(isDiskFullText(e.message())) << e.message().toStdString();
        }
        EXPECT_EQ(box->get(QStringLiteral("a")), Record(1));
        EXPECT_FALSE(box->containsKey(QStringLiteral("b")));
        box->close();
        EXPECT_FALSE(QFile::exists(lock));
        BoxStore::closeAll();
    }
}

// A box whose every deleted entry asks for a compaction, on a disk with room
// for the writes but not for a copy of the live records.
TEST_F(BoxTest, ACompactionWithNoSpaceIsNotTriedAgainAfterEveryWrite)
{
    BoxOptions eager;
    eager.compactionRule = [](int, int deleted) { return deleted > 0; };
    const auto box = BoxStore::openBox(QStringLiteral("c"), eager);
    const auto value = [](int i, int round) {
        return Record{{"round", round}, {"text", std::string(1000, char('a' + i % 26))}};
    };
    std::vector<std::pair<BoxKey, Record>> all;
    for (int i = 0; i < 100; ++i)
        all.emplace_back(QString::number(i), value(i, 0));
    box->putAll(all);

    {
        FullDisk full(dir(), 50 << 10); // less than one chunk of the copy
        for (int i = 0; i < 40; ++i)
            box->put(QString::number(i), value(i, 1));
        EXPECT_EQ(full.refused(), 1); // the first copy, and no other
    }
    EXPECT_EQ(box->length(), 100);
    EXPECT_EQ(box->deletedEntries(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(box->get(QString::number(i))->at("round"), 1);
}
