// What a power cut leaves of a box file, and what the next opening makes of
// it: appended bytes read back as zeros, a batch kept only in part; and the
// syncs a write makes before it returns.
#include "box_test_support.h"
#include "common/sync_recorder.h"
#include "storage/box_file.h"

#include <QFileInfo>
#include <cstring>

using namespace rudo;
using test::BoxTest;
using test::frameOffsets;

namespace {

struct Kind {
    const char* name;
    bool encrypted;
    bool lazy;
};
constexpr Kind kKinds[] = {{"duz", false, false}, {"sifreli", true, false}, {"tembel", true, true}};

BoxOptions strictOptions(const Kind& kind)
{
    BoxOptions options;
    if (kind.encrypted)
        options.encryptionKey = QByteArray(32, 'k');
    options.lazy = kind.lazy;
    options.crashRecovery = false;
    return options;
}

std::vector<BoxKey> keysOf(const QStringList& names)
{
    std::vector<BoxKey> out;
    for (const QString& n : names)
        out.emplace_back(n);
    return out;
}

} // namespace

TEST_F(BoxTest, AppendedBytesReadBackAsZerosAreACutTailNotDamage)
{
    std::vector<BoxDamage> reported;
    BoxStore::setDamageHook([&reported](const BoxDamage& d) { reported.push_back(d); });
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const BoxOptions options = strictOptions(kind);
        const QString name = QString::fromLatin1(kind.name);
        auto box = BoxStore::openBox(name, options);
        box->put(QStringLiteral("a"), Record{{"n", 1}});
        box->put(QStringLiteral("b"), "iki");
        box->put(QStringLiteral("c"), Record{{"metin", std::string(9000, 'x')}});
        const QString path = box->path();
        box->close();
        const QByteArray whole = readFile(path);
        const qsizetype last = frameOffsets(whole).back();
        const qsizetype lastLength = whole.size() - last;

        // What the disk may hold of the last append: all zeros; its first
        // sectors or pages and zeros after them.
        const auto upTo = [last](qsizetype unit) { return (last / unit + 1) * unit - last; };
        for (const qsizetype kept : {qsizetype(0), upTo(512), upTo(512) + 1024, upTo(4096)}) {
            QByteArray state = whole.left(last + kept) + QByteArray(lastLength - kept, '\0');
            // A zero run that goes on past the frame's own length is the same.
            if (kept == 0)
                state += QByteArray(5000, '\0');
            writeFile(path, state);
            reported.clear();
            box = BoxStore::openBox(name, options);
            EXPECT_EQ(box->keys(), keysOf({QStringLiteral("a"), QStringLiteral("b")})) << kept;
            EXPECT_EQ(box->get(QStringLiteral("b")), Record("iki"));
            EXPECT_EQ(QFileInfo(path).size(), last);
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_TRUE(reported[0].tornTail);
            EXPECT_EQ(readFile(reported[0].copyPath), state);
            box->close();
        }

        // Damage: a bad checksum over bytes that are not zero, with or without
        // zeros after the frame, is still refused and left as it is; so are
        // zeros that do not start where a write could have ended.
        QByteArray flipped = whole;
        flipped[last + lastLength / 2] = static_cast<char>(flipped[last + lastLength / 2] ^ 0x5a);
        // (The last byte zero, where no write can have ended: a checksum that
        // ends in a zero byte, or damage.)
        QByteArray unaligned = whole;
        ASSERT_NE((unaligned.size() - 1) % 512, 0);
        unaligned[unaligned.size() - 1] = static_cast<char>(unaligned.back() == 0 ? 1 : 0);
        for (const QByteArray& state : {flipped, flipped + QByteArray(300, '\0'), unaligned}) {
            writeFile(path, state);
            reported.clear();
            EXPECT_THROW(BoxStore::openBox(name, options), StorageError);
            EXPECT_EQ(readFile(path), state);
            EXPECT_TRUE(reported.empty());
        }
        writeFile(path, whole);
    }
}

TEST_F(BoxTest, ABatchIsKeptWholeOrNotAtAllWhateverPartOfItReachedTheDisk)
{
    std::vector<BoxDamage> reported;
    BoxStore::setDamageHook([&reported](const BoxDamage& d) { reported.push_back(d); });
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const BoxOptions options = strictOptions(kind);
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_toplu");
        auto box = BoxStore::openBox(name, options);
        box->put(QStringLiteral("once"), 1);
        const QString path = box->path();
        const qsizetype before = QFileInfo(path).size();
        box->putAll({{QStringLiteral("t1"), Record{{"ad", "bir"}}},
                     {QStringLiteral("t2"), Record{{"ad", std::string(6000, 'y')}}},
                     {QStringLiteral("once"), 2}});
        box->close();
        const QByteArray whole = readFile(path);
        box = BoxStore::openBox(name, options);
        EXPECT_EQ(box->length(), 3);
        EXPECT_EQ(box->get(QStringLiteral("once")), Record(2));
        box->close();

        // Every frame boundary inside the batch, a page-aligned prefix, and
        // the batch's tail read back as zeros: the batch goes whole.
        std::vector<QByteArray> states;
        for (const qsizetype at : frameOffsets(whole)) {
            if (at > before)
                states.push_back(whole.left(at));
        }
        states.push_back(whole.left(4096));
        states.push_back(whole.left(whole.size() - 3));
        states.push_back(whole.left(512) + QByteArray(whole.size() - 512, '\0'));
        states.push_back(whole.left(before) + QByteArray(whole.size() - before, '\0'));
        for (const QByteArray& state : states) {
            writeFile(path, state);
            reported.clear();
            box = BoxStore::openBox(name, options);
            EXPECT_EQ(box->keys(), keysOf({QStringLiteral("once")})) << state.size();
            EXPECT_EQ(box->get(QStringLiteral("once")), Record(1));
            EXPECT_EQ(QFileInfo(path).size(), before);
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_TRUE(reported[0].tornTail);
            // Writing goes on after the cut.
            box->putAll({{QStringLiteral("t1"), 5}, {QStringLiteral("t3"), 6}});
            box->close();
            box = BoxStore::openBox(name, options);
            EXPECT_EQ(box->length(), 3);
            box->close();
        }
        writeFile(path, whole);
    }
}

TEST_F(BoxTest, TheBatchMarkerChangesNoRecordsAndItsKeyCannotBeStored)
{
    auto box = BoxStore::openBox(QStringLiteral("isaret"));
    box->putAll({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
    box->removeAll({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(box->length(), 0);
    EXPECT_EQ(box->deletedEntries(), 2);
    const QString reserved = QStringLiteral("\u0001batch:12");
    EXPECT_THROW(box->put(reserved, 1), StorageError);
    EXPECT_THROW(box->remove(reserved), StorageError);
    box->close();
    // Compaction keeps no marker: only the live frame is left.
    box = BoxStore::openBox(QStringLiteral("isaret"));
    box->putAll({{QStringLiteral("c"), 3}, {QStringLiteral("d"), 4}});
    box->remove(QStringLiteral("d"));
    box->compact();
    const QString path = box->path();
    box->close();
    EXPECT_EQ(frameOffsets(readFile(path)).size(), 1u);
}

TEST_F(BoxTest, AWriteIsOnTheDiskBeforeItReturnsUnlessItsWriterSyncsOnceAtItsEnd)
{
    auto box = BoxStore::openBox(QStringLiteral("kalici"));
    auto other = BoxStore::openBox(QStringLiteral("diger"));
    test::SyncRecorder recorder;
    const QStringList once{QStringLiteral("kalici.hive")};
    // The first write to a new file makes its name durable too.
    EXPECT_EQ(recorder.during([&] { box->put(QStringLiteral("a"), 1); }),
              (QStringList{QStringLiteral("kalici.hive"), QStringLiteral("klasör:boxes")}));
    EXPECT_EQ(recorder.during([&] { box->putAll({{QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}}); }), once);
    EXPECT_EQ(recorder.during([&] { box->remove(QStringLiteral("a")); }), once);
    EXPECT_EQ(recorder.during([&] { box->removeAll({QStringLiteral("b"), QStringLiteral("c")}); }), once);
    // Nothing written, nothing synced.
    EXPECT_TRUE(recorder.during([&] { box->remove(QStringLiteral("yok")); }).isEmpty());
    // A clear puts an empty file in place whole: a cut leaves the old one or it.
    box->put(QStringLiteral("a"), 1);
    EXPECT_EQ(recorder.during([&] { EXPECT_EQ(box->clear(), 1); }),
              (QStringList{QStringLiteral("kalici.hivec"), QStringLiteral("klasör:boxes")}));
    EXPECT_EQ(QFileInfo(box->path()).size(), 0);

    recorder.syncs.clear();
    {
        DeferredBoxSync bulk;
        for (int i = 0; i < 20; ++i) {
            box->put(QStringLiteral("k%1").arg(i), i);
            other->put(QStringLiteral("k%1").arg(i), i);
        }
        {
            DeferredBoxSync inner; // nested: the outer one syncs
        }
        EXPECT_TRUE(recorder.syncs.isEmpty());
        bulk.commit();
        // The data, then the folder of the new file (the cleared one's name
        // was made durable by its clear).
        EXPECT_EQ(recorder.syncs.size(), 3);
        EXPECT_EQ(recorder.syncs.back(), QStringLiteral("klasör:boxes"));
        recorder.syncs.sort();
        EXPECT_EQ(recorder.syncs, (QStringList{QStringLiteral("diger.hive"), QStringLiteral("kalici.hive"),
                                               QStringLiteral("klasör:boxes")}));
        recorder.syncs.clear();
        box->put(QStringLiteral("son"), 1);
        EXPECT_TRUE(recorder.syncs.isEmpty());
    }
    EXPECT_EQ(recorder.syncs, once);

    // A box without durable writes, and a sibling filled for a swap, are
    // synced by their writer once.
    BoxOptions quiet;
    quiet.durableWrites = false;
    auto cache = BoxStore::openBox(QStringLiteral("onbellek"), quiet);
    const auto sibling = std::static_pointer_cast<BoxFile>(box)->openSibling(dir() + QStringLiteral("/yan"), true);
    EXPECT_TRUE(recorder
                    .during([&] {
                        cache->put(QStringLiteral("a"), 1);
                        sibling->putAll({{QStringLiteral("x"), 1}, {QStringLiteral("y"), 2}});
                    })
                    .isEmpty());
    EXPECT_EQ(recorder.during([&] { sibling->flush(); }), once);
    sibling->close();
}
