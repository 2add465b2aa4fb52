// A batch whose sync fails is taken back, in memory and in the file, whether
// it was forced to disk by its own write, by the end of a deferred sync or by
// a flush; so is every batch that sync was to force; a clear or compaction
// whose new file's name cannot be forced to disk is not reported as done, and
// no later call reports anything as durable before that name is.
#include "box_test_support.h"
#include "common/failing_syncs.h"
#include "common/sync_recorder.h"
#include "core/durable_file.h"
#include "storage/box_file.h"
#include "storage/box_files.h"

#include <QFileInfo>
#include <cstdlib>
#include <optional>
#include <string>

using namespace rudo;
using test::BoxTest;
using test::SyncsFail;

namespace {

using test::BoxKind;
using test::kStrictKinds;
using test::strictOptions;

std::vector<BoxKey> keysOf(std::initializer_list<const char*> names)
{
    std::vector<BoxKey> out;
    for (const char* n : names)
        out.emplace_back(QString::fromLatin1(n));
    return out;
}

// The box's records in key order, as texts of their keys and their values.
std::vector<std::pair<QString, Record>> recordsOf(const Box& box)
{
    std::vector<std::pair<QString, Record>> out;
    for (const BoxKey& key : box.keys())
        out.emplace_back(key.toString(), *box.get(key));
    return out;
}

} // namespace

TEST_F(BoxTest, BatchesWhoseSyncFailsAreTakenBackHoweverTheyWereToBeSynced)
{
    const QString name = QStringLiteral("esitleme");
    auto box = BoxStore::openBox(name);
    auto other = BoxStore::openBox(QStringLiteral("diger"));
    box->put(QStringLiteral("a"), 1);
    const QString path = box->path();
    const std::vector<BoxKey> before{QStringLiteral("a")};

    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"a synced write",
         [&] {
             box->putAll({{QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}});
         }},
        {"a deferred sync",
         [&] {
             DeferredBoxSync bulk;
             box->put(QStringLiteral("b"), 2);
             box->remove(QStringLiteral("a"));
             other->put(QStringLiteral("x"), 1);
             box->put(QStringLiteral("c"), 3);
             bulk.commit();
         }},
        {"a flush", [&] {
             box->putAllUnsynced({{QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}});
             box->flush();
         }}};
    for (const auto& [what, write] : ways) {
        SCOPED_TRACE(what);
        const qint64 size = QFileInfo(path).size();
        {
            SyncsFail fail(path);
            EXPECT_THROW(write(), StorageError);
        }
        EXPECT_EQ(box->keys(), before);
        EXPECT_EQ(box->get(QStringLiteral("a")), Record(1));
        EXPECT_EQ(QFileInfo(path).size(), size);
        box->close();
        box = BoxStore::openBox(name);
        EXPECT_EQ(box->keys(), before);
        // Writing goes on after it.
        box->put(QStringLiteral("d"), 4);
        box->remove(QStringLiteral("d"));
    }
    // The other box of the deferred sync was forced to disk.
    other->close();
    other = BoxStore::openBox(QStringLiteral("diger"));
    EXPECT_EQ(other->get(QStringLiteral("x")), Record(1));
}

// Batches written without a sync (putAllUnsynced, a box without durable
// writes) are forced to disk by the next sync of the box: when it fails they
// go too, whatever write made it, and a later sync cannot bring them back as
// durable (after a failed sync the system may have dropped their pages).
TEST_F(BoxTest, ASyncThatFailsTakesBackEveryBatchItWasToForce)
{
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_esitlenmemis");
        const BoxOptions options = strictOptions(kind);
        auto box = BoxStore::openBox(name, options);
        box->put(QStringLiteral("a"), 1);
        const QString path = box->path();
        const QByteArray synced = readFile(path);
        box->putAllUnsynced({{QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}});
        box->putAllUnsynced({{QStringLiteral("d"), Record{{"metin", std::string(3000, 'x')}}}});
        {
            SyncsFail fail(path);
            EXPECT_THROW(box->put(QStringLiteral("e"), 5), StorageError);
        }
        EXPECT_EQ(box->keys(), keysOf({"a"}));
        EXPECT_TRUE(readFile(path) == synced);
        // A later sync forces the file as cut, and brings nothing back.
        box->flush();
        EXPECT_EQ(box->keys(), keysOf({"a"}));
        EXPECT_TRUE(readFile(path) == synced);
        box->close();
        box = BoxStore::openBox(name, options);
        EXPECT_EQ(box->keys(), keysOf({"a"}));
        box->put(QStringLiteral("f"), 6);
        EXPECT_EQ(box->keys(), keysOf({"a", "f"}));
        box->close();
    }
}

// A box that refuses damage writes its first data into a staging file: when
// that sync fails, nothing is under the box file's name, now or after the
// next opening.
TEST_F(BoxTest, AFirstWriteWhoseSyncFailsLeavesTheBoxEmpty)
{
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_ilk");
        const BoxOptions options = strictOptions(kind);
        auto box = BoxStore::openBox(name, options);
        const QString path = box->path();
        const QString staged = boxFilePath(dir(), name, kStageFileExtension);
        {
            SyncsFail fail(staged);
            EXPECT_THROW(box->putAll({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}), StorageError);
        }
        EXPECT_TRUE(box->isEmpty());
        EXPECT_EQ(QFileInfo(path).size(), 0);
        box->close();
        EXPECT_FALSE(QFileInfo::exists(staged));
        box = BoxStore::openBox(name, options);
        EXPECT_TRUE(box->isEmpty());
        box->putAll({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
        box->close();
        box = BoxStore::openBox(name, options);
        EXPECT_EQ(box->keys(), keysOf({"a", "b"}));
        box->close();
    }
}

// A clear puts an empty file in place of the box file; when the folder sync
// that makes that durable fails, a power cut may still bring the old file
// back: the clear fails, the box shows what the file holds (nothing), and
// the next sync of the box tries the folder again.
TEST_F(BoxTest, AClearWhoseNewFileIsNotDurableIsNotReportedAsDone)
{
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_bosalt");
        const BoxOptions options = strictOptions(kind);
        auto box = BoxStore::openBox(name, options);
        box->putAll({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
        {
            SyncsFail fail(dir());
            EXPECT_THROW(box->clear(), StorageError);
        }
        EXPECT_TRUE(box->isEmpty());
        test::SyncRecorder recorder;
        EXPECT_EQ(recorder.during([&] { box->put(QStringLiteral("c"), 3); }),
                  (QStringList{name + QStringLiteral(".hive"), QStringLiteral("klasör:boxes")}));
        box->close();
        box = BoxStore::openBox(name, options);
        EXPECT_EQ(box->keys(), keysOf({"c"}));
        box->close();
    }
}

// After a clear whose new name could not be forced, a call that writes
// nothing but promises durability (a delete of a key the clear dropped,
// say) would return while a power cut still brings that key back: each one
// forces the name first, and fails while it cannot. So does one after a
// failed sync cut a batch off again: the cut itself was never forced.
TEST_F(BoxTest, ACallThatWritesNothingForcesWhatItsResultRestsOnFirst)
{
    const std::vector<std::pair<const char*, std::function<void(Box&)>>> calls{
        {"remove", [](Box& b) { b.remove(QStringLiteral("a")); }},
        {"removeAll",
         [](Box& b) {
             b.removeAll(keysOf({"a", "b"}));
         }},
        {"putAll of nothing", [](Box& b) { b.putAll({}); }},
        {"compact", [](Box& b) { b.compact(); }},
        {"flush", [](Box& b) { b.flush(); }},
        {"remove under a deferred sync", [](Box& b) {
             DeferredBoxSync bulk;
             b.remove(QStringLiteral("a"));
             bulk.commit();
         }}};
    for (const BoxKind& kind : kStrictKinds) {
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_yazmayan");
        const BoxOptions options = strictOptions(kind);
        auto box = BoxStore::openBox(name, options);
        const QString hive = name + QStringLiteral(".hive");
        for (const auto& [what, call] : calls) {
            SCOPED_TRACE(std::string(kind.name) + ": " + what);
            box->putAll({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
            {
                SyncsFail fail(dir());
                EXPECT_THROW(box->clear(), StorageError);
                EXPECT_THROW(call(*box), StorageError);
            }
            EXPECT_TRUE(box->isEmpty());
            test::SyncRecorder recorder;
            EXPECT_EQ(recorder.during([&] { call(*box); }), QStringList{QStringLiteral("klasör:boxes")});
            // Forced once: the next such call makes no sync.
            EXPECT_EQ(recorder.during([&] { call(*box); }), QStringList{});
            EXPECT_TRUE(box->isEmpty());

            // A put whose sync failed is cut off again; a delete of its key
            // forces the file as cut before it returns.
            {
                SyncsFail fail(box->path());
                EXPECT_THROW(box->put(QStringLiteral("a"), 3), StorageError);
            }
            EXPECT_EQ(recorder.during([&] { call(*box); }), QStringList{hive});
            box->close();
            box = BoxStore::openBox(name, options);
            EXPECT_TRUE(box->isEmpty());
        }
        box->close();
    }
}

// A compaction writes the live frames into a new file and renames it over
// the box file. When the folder sync that makes the rename durable fails, a
// power cut may bring back the old file: compact() throws, and the old file
// (what was written before the compaction forced first) and the new one hold
// the same records as the box shows. The new name is forced by the next
// sync of the box before it reports anything.
TEST_F(BoxTest, ACompactionWhoseNewFileIsNotDurableThrowsAndEitherFileHoldsWhatTheBoxShows)
{
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_sikistir");
        const BoxOptions options = strictOptions(kind);
        auto box = BoxStore::openBox(name, options);
        const QString path = box->path();
        box->putAll({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
        box->put(QStringLiteral("a"), 10);
        // The old file as its last sync left it: what a power cut that loses
        // the rename brings back.
        QByteArray oldFile = readFile(path);
        durable::setSyncObserverForTesting([&](durable::SyncKind sync, const QString& synced) {
            if (sync == durable::SyncKind::File && synced == path)
                oldFile = readFile(path);
        });
        // Written, but durable only once the box is flushed or compacted.
        box->putAllUnsynced({{QStringLiteral("b"), 20}, {QStringLiteral("c"), Record{{"n", 3}}}});
        const auto shown = recordsOf(*box);
        {
            SyncsFail fail(dir());
            EXPECT_THROW(box->compact(), StorageError);
            durable::setSyncObserverForTesting({});
            EXPECT_EQ(box->deletedEntries(), 0);
            EXPECT_EQ(recordsOf(*box), shown);
            // Nothing claims the new name as durable while it is not.
            EXPECT_THROW(box->flush(), StorageError);
            EXPECT_THROW(box->put(QStringLiteral("d"), 4), StorageError);
        }
        EXPECT_EQ(recordsOf(*box), shown);
        // (The file too: the failed put was cut off again.)
        test::SyncRecorder recorder;
        EXPECT_EQ(recorder.during([&] { box->flush(); }),
                  (QStringList{name + QStringLiteral(".hive"), QStringLiteral("klasör:boxes")}));
        box->close();

        // Reopened as it is, and after a power cut that lost the rename.
        const QByteArray newFile = readFile(path);
        for (const QByteArray& state : {newFile, oldFile}) {
            writeFile(path, state);
            box = BoxStore::openBox(name, options);
            EXPECT_EQ(recordsOf(*box), shown);
            box->close();
        }
    }
}

// The end of a deferred sync left without commit() commits, and throws what
// commit() would; left by an exception, that exception goes on, and the
// writes are forced or taken back all the same.
TEST_F(BoxTest, ADeferredSyncLeftWithoutCommitStillReportsAFailedSync)
{
    for (const BoxKind& kind : kStrictKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_kapsam");
        const BoxOptions options = strictOptions(kind);
        auto box = BoxStore::openBox(name, options);
        box->put(QStringLiteral("a"), 1);
        const QString path = box->path();
        const QByteArray synced = readFile(path);
        const auto write = [&] {
            DeferredBoxSync bulk;
            box->put(QStringLiteral("b"), 2);
            box->putAll({{QStringLiteral("c"), 3}, {QStringLiteral("d"), 4}});
        };
        {
            SyncsFail fail(path);
            EXPECT_THROW(write(), StorageError);
            EXPECT_THROW(
                {
                    DeferredBoxSync bulk;
                    box->put(QStringLiteral("b"), 2);
                    throw std::runtime_error("yarıda kaldı");
                },
                std::runtime_error);
        }
        EXPECT_EQ(box->keys(), keysOf({"a"}));
        EXPECT_TRUE(readFile(path) == synced);
        write();
        test::SyncRecorder recorder;
        EXPECT_THROW(
            {
                DeferredBoxSync bulk;
                box->put(QStringLiteral("e"), 5);
                throw std::runtime_error("yarıda kaldı");
            },
            std::runtime_error);
        EXPECT_EQ(recorder.syncs, QStringList{name + QStringLiteral(".hive")});
        box->close();
        box = BoxStore::openBox(name, options);
        EXPECT_EQ(box->keys(), keysOf({"a", "b", "c", "d", "e"}));
        box->close();
    }
}

// A damaged file is cut at opening only once its damage is on the disk: its
// copy with its name (the folder sync after the copy), then what the damage
// hook records (here a record in another box, forced to disk as the
// start-up's damage mark is). When one of them cannot be made (the folder
// sync fails, the hook throws, the hook's write cannot be forced to disk),
// the opening fails, the file stays as it was, no copy is left, and the next
// opening that can record it cuts it. A torn last write whose report the
// hook refuses stays too.
TEST_F(BoxTest, ADamagedFileIsCutOnlyOnceItsCopyAndItsRecordAreOnTheDisk)
{
    auto records = BoxStore::openBox(QStringLiteral("hasar_kayitlari"));
    bool refuse = false;
    BoxStore::setDamageHook([&](const BoxDamage& d) {
        if (refuse)
            throw StorageError(QStringLiteral("Hasar kaydı yazılamadı."));
        records->put(d.name, Record{{"kopya", d.copyPath.toStdString()}, {"kesik", d.tornTail}});
    });
    struct Case {
        const char* what;
        bool torn;
        std::function<QString(const QString& box)> failingSync; // empty: none
        bool hookRefuses;
    };
    const std::vector<Case> cases{
        {"the folder sync after the copy fails", false, [&](const QString&) { return dir(); }, false},
        {"the hook throws", false, {}, true},
        {"the hook's record cannot be forced to disk", false, [&](const QString&) { return records->path(); }, false},
        {"the hook throws on a torn last write", true, {}, true},
        {"the hook's record of a torn last write cannot be forced to disk", true,
         [&](const QString&) { return records->path(); }, false},
    };
    for (const BoxKind& kind : {kStrictKinds[0], kStrictKinds[3]}) {
        BoxOptions options = strictOptions(kind);
        options.crashRecovery = true;
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_kayitsiz");
        auto box = BoxStore::openBox(name, options);
        box->put(QStringLiteral("a"), 1);
        box->put(QStringLiteral("b"), Record{{"metin", std::string(2000, 'b')}});
        box->put(QStringLiteral("c"), 3);
        const QString path = box->path();
        box->close();
        const QByteArray whole = readFile(path);
        const std::vector<qsizetype> at = test::frameOffsets(whole);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            const QByteArray state = c.torn ? whole.left(whole.size() - 3) : test::flipped(whole, at[1] + 40, 2);
            writeFile(path, state);
            records->remove(name);
            refuse = c.hookRefuses;
            {
                std::optional<SyncsFail> fail;
                if (c.failingSync)
                    fail.emplace(c.failingSync(name));
                try {
                    BoxStore::openBox(name, options);
                    ADD_FAILURE() << "opened";
                } catch (const StorageError& e) {
                    EXPECT_TRUE(e.message().contains(QStringLiteral("kesilmedi"))) << e.what();
                    EXPECT_TRUE(e.message().contains(name)) << e.what();
                }
            }
            refuse = false;
            EXPECT_FALSE(BoxStore::isBoxOpen(name));
            EXPECT_TRUE(readFile(path) == state);
            EXPECT_FALSE(hasDamagedCopy(dir(), name));
            EXPECT_FALSE(records->containsKey(name));

            // The next opening records it, then cuts.
            box = BoxStore::openBox(name, options);
            EXPECT_EQ(box->keys(), c.torn ? keysOf({"a", "b"}) : keysOf({"a"}));
            box->close();
            EXPECT_TRUE(readFile(path) == test::cutAt(state, c.torn ? at[2] : at[1], test::seedOf(options)));
            const std::optional<Record> recorded = records->get(name);
            ASSERT_TRUE(recorded);
            EXPECT_EQ((*recorded)["kesik"], c.torn);
            const std::vector<DamagedCopy> copies = damagedCopies(dir(), QFileInfo(path).fileName());
            ASSERT_EQ(copies.size(), c.torn ? 0u : 1u);
            if (!c.torn) {
                EXPECT_EQ(QString::fromStdString((*recorded)["kopya"].get<std::string>()), copies[0].path);
                EXPECT_TRUE(readFile(copies[0].path) == state);
                QFile::remove(copies[0].path);
            }
            writeFile(path, whole);
        }
    }
}
