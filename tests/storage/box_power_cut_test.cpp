// What a power cut leaves of a box file, and what the next opening makes of
// it: appended bytes read back as zeros, a batch kept only in part; and the
// syncs a write makes before it returns.
#include "box_test_support.h"
#include "common/sync_recorder.h"
#include "storage/box_cipher.h"
#include "storage/box_file.h"

#include <QFileInfo>
#include <functional>

using namespace rudo;
using test::BoxTest;
using test::frameOffsets;

namespace {

using test::BoxKind;
using test::strictOptions;
constexpr BoxKind kKinds[] = {{"duz", false, false}, {"sifreli", true, false}, {"tembel", true, true}};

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
    for (const BoxKind& kind : kKinds) {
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
            EXPECT_TRUE(reported[0].copyPath.isEmpty());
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
    for (const BoxKind& kind : kKinds) {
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
    EXPECT_EQ(readFile(box->path()), test::emptyBatchMarker());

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
        // The data only: the folder syncs of the first write and of the clear
        // began after both files were made, so their names are durable.
        recorder.syncs.sort();
        EXPECT_EQ(recorder.syncs, (QStringList{QStringLiteral("diger.hive"), QStringLiteral("kalici.hive")}));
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

// A new, empty box file holds nothing a power cut can lose: its name is made
// durable after its first data (a cut before that loses only a write that had
// not returned), not at its opening.
TEST_F(BoxTest, ANewFilesNameIsMadeDurableWithItsFirstDataNotAtItsOpening)
{
    const QString second = dir() + QStringLiteral("/ikinci");
    ASSERT_TRUE(QDir().mkpath(second));
    test::SyncRecorder recorder;
    const QString folder = QStringLiteral("klasör:boxes");
    std::vector<std::shared_ptr<Box>> boxes;
    EXPECT_TRUE(recorder
                    .during([&] {
                        for (int i = 0; i < 5; ++i)
                            boxes.push_back(BoxStore::openBox(QStringLiteral("yeni%1").arg(i)));
                        boxes[0]->flush();
                        boxes[4]->close();
                    })
                    .isEmpty());

    // A synced write: its data, then the folder; later writes their data only,
    // and a flush or close with nothing written since makes no sync.
    EXPECT_EQ(recorder.during([&] { boxes[0]->put(QStringLiteral("a"), 1); }),
              (QStringList{QStringLiteral("yeni0.hive"), folder}));
    EXPECT_EQ(recorder.during([&] {
        boxes[0]->putAll({{QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}});
    }),
              QStringList{QStringLiteral("yeni0.hive")});
    EXPECT_TRUE(recorder
                    .during([&] {
                        boxes[0]->flush();
                        boxes[0]->close();
                    })
                    .isEmpty());

    // Under one deferred sync: the data of every box written, then each
    // folder that holds new files once. A file left empty by an earlier
    // opening counts as new: nothing tells whether its name reached the disk.
    BoxOptions elsewhere;
    elsewhere.directory = second;
    const auto other = BoxStore::openBox(QStringLiteral("baska"), elsewhere);
    boxes[4] = BoxStore::openBox(QStringLiteral("yeni4"));
    recorder.during([&] {
        DeferredBoxSync bulk;
        for (size_t i = 1; i < boxes.size(); ++i) {
            for (int k = 0; k < 3; ++k)
                boxes[i]->put(k, k);
        }
        other->put(QStringLiteral("x"), 1);
        EXPECT_TRUE(recorder.syncs.isEmpty());
    });
    ASSERT_EQ(recorder.syncs.size(), 7);
    QStringList data = recorder.syncs.mid(0, 5);
    data.sort();
    EXPECT_EQ(data,
              (QStringList{QStringLiteral("baska.hive"), QStringLiteral("yeni1.hive"), QStringLiteral("yeni2.hive"),
                           QStringLiteral("yeni3.hive"), QStringLiteral("yeni4.hive")}));
    QStringList folders = recorder.syncs.mid(5);
    folders.sort();
    EXPECT_EQ(folders, (QStringList{folder, QStringLiteral("klasör:ikinci")}));
    EXPECT_EQ(recorder.during([&] { boxes[1]->put(QStringLiteral("son"), 1); }),
              QStringList{QStringLiteral("yeni1.hive")});

    // A box whose writes are synced at its close: the data, then the name.
    BoxOptions quiet;
    quiet.durableWrites = false;
    const auto cache = BoxStore::openBox(QStringLiteral("onbellek"), quiet);
    EXPECT_EQ(recorder.during([&] {
        cache->put(QStringLiteral("a"), 1);
        cache->close();
    }),
              (QStringList{QStringLiteral("onbellek.hive"), folder}));

    // A clear puts a new file in place with its folder synced: its name is durable.
    const auto cleared = BoxStore::openBox(QStringLiteral("bosaltilan"));
    cleared->clear();
    EXPECT_EQ(recorder.during([&] { cleared->put(QStringLiteral("a"), 1); }),
              QStringList{QStringLiteral("bosaltilan.hive")});

    // A sync of the folder begun after a file was made, by any writer, made its
    // name durable too: its first write forces only its data. One begun before
    // the file was made does not.
    const auto covered = BoxStore::openBox(QStringLiteral("kapsanan"));
    const auto first = BoxStore::openBox(QStringLiteral("ilk"));
    EXPECT_EQ(recorder.during([&] { first->put(QStringLiteral("a"), 1); }),
              (QStringList{QStringLiteral("ilk.hive"), folder}));
    const auto late = BoxStore::openBox(QStringLiteral("sonra"));
    EXPECT_EQ(recorder.during([&] {
        covered->put(QStringLiteral("a"), 1);
        late->put(QStringLiteral("a"), 1);
    }),
              (QStringList{QStringLiteral("kapsanan.hive"), QStringLiteral("sonra.hive"), folder}));
}

// Which damaged tails are a write that never reached the disk whole (cut,
// also with recovery off) and which are damage (refused with recovery off,
// cut after the file is kept aside with it on). The file: a frame, a batch
// (a large frame in it), a delete whose length field is 0x105, a large frame.
TEST_F(BoxTest, OnlyTheLastWriteCanBeTornWhateverReachedTheDiskAfterIt)
{
    std::vector<BoxDamage> reported;
    BoxStore::setDamageHook([&reported](const BoxDamage& d) { reported.push_back(d); });
    const QString longKey(251, QLatin1Char('u'));
    struct Layout {
        QByteArray whole;
        qsizetype a, batch, b1, b2, b3, c, d;
        uint32_t seed;
    };
    // The first whole sector inside the frame at `at`.
    const auto sectorIn = [](qsizetype at) { return (at / 512 + 1) * 512; };
    struct State {
        QByteArray bytes;
        qsizetype cutAt;
    };
    struct Case {
        const char* what;
        std::function<State(const Layout&)> make;
        bool torn;
        QStringList kept; // the keys after the cut
    };
    const QStringList beforeBatch{QStringLiteral("a")};
    const QStringList batchKept{QStringLiteral("a"), QStringLiteral("b1"), QStringLiteral("b2"), longKey};
    const QStringList beforeLast{QStringLiteral("a"), QStringLiteral("b1"), QStringLiteral("b2")};
    const std::vector<Case> cases{
        // Damage: intact bytes after the bad frame, outside its write.
        {"a length bit flipped in a batch that a later write follows",
         [&](const Layout& l) {
             return State{test::flipped(l.whole, l.b1, 28), l.batch};
         },
         false, beforeBatch},
        {"a length bit flipped in a frame that later frames follow",
         [&](const Layout& l) {
             return State{test::flipped(l.whole, l.a, 28), l.a};
         },
         false,
         {}},
        {"a sector of zeros in a batch that a later write follows",
         [&](const Layout& l) {
             return State{test::zeroed(l.whole, sectorIn(l.b2), sectorIn(l.b2) + 512), l.batch};
         },
         false, beforeBatch},
        {"zeros from a sector inside a length field, intact frames after",
         [&](const Layout& l) {
             const QByteArray pad = test::alignedAt(l.b3 + 1, l.seed);
             const qsizetype at = pad.size() + l.b3 + 1;
             return State{test::zeroed(pad + l.whole, at, at + 512), pad.size() + l.batch};
         },
         false, beforeBatch},
        // Damage in the last write that is no cut: every byte of it arrived.
        {"a length bit flipped in the last batch",
         [&](const Layout& l) {
             return State{test::flipped(l.whole.left(l.c), l.b1, 28), l.batch};
         },
         false, beforeBatch},
        // Torn: the last write, never confirmed, reached the disk in part.
        {"zeros from a sector one byte into the last frame's length field",
         [&](const Layout& l) {
             const QByteArray pad = test::alignedAt(l.c + 1, l.seed);
             const qsizetype at = pad.size() + l.c + 1;
             return State{test::zeroed(pad + l.whole.left(l.d), at, pad.size() + l.d), pad.size() + l.c};
         },
         true, batchKept},
        {"zeros from a sector one byte into a length field of the last batch",
         [&](const Layout& l) {
             const QByteArray pad = test::alignedAt(l.b3 + 1, l.seed);
             const qsizetype at = pad.size() + l.b3 + 1;
             return State{test::zeroed(pad + l.whole.left(l.c), at, pad.size() + l.c), pad.size() + l.batch};
         },
         true, beforeBatch},
        {"a sector of zeros inside the last batch, its later frames intact",
         [&](const Layout& l) {
             return State{test::zeroed(l.whole.left(l.c), sectorIn(l.b2), sectorIn(l.b2) + 512), l.batch};
         },
         true, beforeBatch},
        {"a sector of zeros inside the last batch, a write after it all zeros",
         [&](const Layout& l) {
             return State{test::zeroed(test::zeroed(l.whole.left(l.d), sectorIn(l.b2), sectorIn(l.b2) + 512), l.c, l.d),
                          l.batch};
         },
         true, beforeBatch},
        {"a sector of zeros inside the last frame, its end intact",
         [&](const Layout& l) {
             return State{test::zeroed(l.whole, sectorIn(l.d), sectorIn(l.d) + 512), l.d};
         },
         true, beforeLast},
    };

    for (const BoxKind& kind : kKinds) {
        const QString name = QString::fromLatin1(kind.name) + QStringLiteral("_son");
        BoxOptions options = strictOptions(kind);
        auto box = BoxStore::openBox(name, options);
        box->put(QStringLiteral("a"), 1);
        box->putAll({{QStringLiteral("b1"), Record{{"ad", "bir"}}},
                     {QStringLiteral("b2"), Record{{"metin", std::string(3000, 'y')}}},
                     {longKey, "uzun"}});
        box->remove(longKey);
        box->put(QStringLiteral("d"), Record{{"metin", std::string(3000, 'z')}});
        const QString path = box->path();
        box->close();
        Layout l;
        l.whole = readFile(path);
        const std::vector<qsizetype> at = frameOffsets(l.whole);
        ASSERT_EQ(at.size(), 7u);
        l.a = at[0], l.batch = at[1], l.b1 = at[2], l.b2 = at[3], l.b3 = at[4], l.c = at[5], l.d = at[6];
        ASSERT_EQ(l.d - l.c, 0x105);
        l.seed = kind.encrypted ? BoxCipher(options.encryptionKey).keyCrc() : 0;

        // One opening of a state (a failed assertion ends this one only).
        const auto open = [&](const Case& c, const State& state, bool recovery) {
            options.crashRecovery = recovery;
            writeFile(path, state.bytes);
            reported.clear();
            try {
                box = BoxStore::openBox(name, options);
            } catch (const StorageError& e) {
                box.reset();
                EXPECT_TRUE(!recovery && !c.torn) << e.what();
            }
            if (!recovery && !c.torn) {
                EXPECT_FALSE(box) << "opened";
                EXPECT_EQ(readFile(path), state.bytes);
                EXPECT_TRUE(reported.empty());
                BoxStore::closeAll();
                return;
            }
            if (!box)
                return;
            EXPECT_EQ(box->keys(), keysOf(c.kept));
            box->close();
            EXPECT_EQ(readFile(path), state.bytes.left(state.cutAt));
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_EQ(reported[0].tornTail, c.torn);
            EXPECT_EQ(reported[0].offset, state.cutAt);
        };
        for (const Case& c : cases) {
            const State state = c.make(l);
            for (const bool recovery : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + ": " + c.what + (recovery ? " (recovery on)" : ""));
                open(c, state, recovery);
            }
        }
    }
}
