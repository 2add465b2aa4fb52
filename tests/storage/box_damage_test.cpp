// Damaged box files at opening: a torn last frame is cut off (also with crash
// recovery off and under a cipher) without a copy, other damage still fails a
// strict opening and is cut after a copy with recovery on, only the newest
// copies are kept, and the damage hook hears of a cut before it is made.
#include "box_test_support.h"
#include "common/sync_recorder.h"
#include "storage/box_file.h"
#include "storage/box_files.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cstring>

using namespace rudo;
using test::BoxTest;
using test::frameOffsets;

namespace {

Record bigValue(size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return Record{{"name", "tarama.pdf"}, {"bytes", Record::binary(std::move(bytes))}};
}

struct Variant {
    bool encrypted;
    bool lazy;
};

} // namespace

TEST_F(BoxTest, ATornLastFrameIsCutWithoutACopyEvenWithRecoveryOff)
{
    std::vector<BoxDamage> reported;
    BoxStore::setDamageHook([&reported](const BoxDamage& d) { reported.push_back(d); });
    const Record big = bigValue(1500000);
    for (const Variant v : {Variant{false, false}, Variant{true, false}, Variant{true, true}}) {
        BoxOptions options;
        if (v.encrypted)
            options.encryptionKey = QByteArray(32, 'k');
        options.lazy = v.lazy;
        options.crashRecovery = false;
        const QString name = QStringLiteral("kesik%1%2").arg(v.encrypted).arg(v.lazy);
        auto box = BoxStore::openBox(name, options);
        box->put(QStringLiteral("a"), Record{{"n", 1}});
        box->put(QStringLiteral("b"), "iki");
        box->put(QStringLiteral("ek"), big);
        const QString path = box->path();
        box->close();
        const QByteArray whole = readFile(path);
        const qsizetype last = frameOffsets(whole).back();

        // Cut inside the length field, just after it and deep inside the value.
        for (const qsizetype cut : {last + 2, last + 9, last + 700001}) {
            const QByteArray torn = whole.left(cut);
            writeFile(path, torn);
            reported.clear();
            box = BoxStore::openBox(name, options);
            EXPECT_EQ(box->keys(), (std::vector<BoxKey>{QStringLiteral("a"), QStringLiteral("b")})) << cut;
            EXPECT_EQ(box->get(QStringLiteral("a")), (Record{{"n", 1}}));
            EXPECT_EQ(QFileInfo(path).size(), last);
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_TRUE(reported[0].tornTail);
            EXPECT_EQ(reported[0].offset, last);
            EXPECT_EQ(reported[0].fileSize, cut);
            EXPECT_TRUE(reported[0].copyPath.isEmpty());
            EXPECT_FALSE(hasDamagedCopy(dir(), name));
            // Writing goes on where the file was cut.
            box->put(QStringLiteral("ek"), big);
            box->close();
            box = BoxStore::openBox(name, options);
            EXPECT_EQ(box->get(QStringLiteral("ek")), big);
            box->close();
        }

        // Without the torn-tail cut, or with a bad checksum before the end, a
        // strict opening fails and changes nothing.
        QByteArray earlier = whole.left(last + 9);
        earlier[frameOffsets(whole)[1] + 6] = static_cast<char>(earlier[frameOffsets(whole)[1] + 6] ^ 0x21);
        BoxOptions noCut = options;
        noCut.cutTornTail = false;
        for (const auto& [bytes, opts] : {std::pair{whole.left(last + 9), noCut}, std::pair{earlier, options}}) {
            writeFile(path, bytes);
            reported.clear();
            EXPECT_THROW(BoxStore::openBox(name, opts), StorageError);
            EXPECT_EQ(readFile(path), bytes);
            EXPECT_TRUE(reported.empty());
        }
    }
}

TEST_F(BoxTest, OnlyTheThreeNewestCopiesOfADamagedBoxAreKept)
{
    std::vector<BoxDamage> reported;
    BoxStore::setDamageHook([&reported](const BoxDamage& d) { reported.push_back(d); });
    auto box = BoxStore::openBox(QStringLiteral("dongu"));
    box->put(QStringLiteral("a"), 1);
    box->close();
    const QByteArray good = readFile(file(QStringLiteral("dongu.hive")));
    // A copy of someone else's naming is not one of the box's copies.
    writeFile(file(QStringLiteral("dongu.hive.corrupt-eski")), "x");

    for (int start = 0; start < 5; ++start) {
        // A whole last frame with a bad checksum: damage, not a torn write.
        QByteArray damaged = good + test::flipped(test::sealedFrame("\x01\x01" + QByteArray::number(start)), 8, 0);
        writeFile(file(QStringLiteral("dongu.hive")), damaged);
        box = BoxStore::openBox(QStringLiteral("dongu"));
        EXPECT_EQ(box->get(QStringLiteral("a")), Record(1));
        box->close();
        ASSERT_EQ(reported.size(), static_cast<size_t>(start + 1));
        EXPECT_EQ(readFile(reported.back().copyPath), damaged);
    }
    QStringList copies = QDir(dir()).entryList({QStringLiteral("dongu.hive.corrupt-*")}, QDir::Files);
    EXPECT_TRUE(copies.removeOne(QStringLiteral("dongu.hive.corrupt-eski")));
    QStringList newest;
    for (size_t i = 2; i < 5; ++i)
        newest << QFileInfo(reported[i].copyPath).fileName();
    copies.sort();
    newest.sort();
    EXPECT_EQ(copies, newest);
    const QRegularExpression pattern(QStringLiteral("^dongu\\.hive\\.corrupt-\\d{14}(-\\d+)?$"));
    for (const QString& name : copies)
        EXPECT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
}

// The hook hears of a cut before it is made: the file still has its full
// length, and a damaged file's copy is on the disk with its name. A torn last
// write, which loses nothing confirmed, leaves no copy that would mark the
// box as having lost records; a flipped byte does, and so does a torn write
// whose cut drops a later write that checks out.
TEST_F(BoxTest, TheHookHearsOfACutBeforeItAndACopyIsKeptWhenTheCutMayLoseRecords)
{
    struct Seen {
        qint64 size = -1;
        QByteArray copy;
        QStringList syncs;
    };
    std::optional<Seen> seen;
    test::SyncRecorder recorder;
    BoxStore::setDamageHook([&](const BoxDamage& d) {
        seen = Seen{QFileInfo(d.path).size(), d.copyPath.isEmpty() ? QByteArray() : readFile(d.copyPath),
                    recorder.syncs};
    });
    for (const bool encrypted : {false, true}) {
        BoxOptions options;
        if (encrypted)
            options.encryptionKey = QByteArray(32, 'k');
        const QString name = encrypted ? QStringLiteral("kanca_sifreli") : QStringLiteral("kanca");
        auto box = BoxStore::openBox(name, options);
        box->put(QStringLiteral("a"), 1);
        box->put(QStringLiteral("b"), Record{{"metin", std::string(600, 'b')}});
        box->put(QStringLiteral("c"), 3);
        const QString path = box->path();
        box->close();
        const QByteArray whole = readFile(path);
        const qsizetype last = frameOffsets(whole).back();
        const qsizetype middle = frameOffsets(whole)[1];
        ASSERT_LT(middle % 512, 500);
        const struct {
            const char* what;
            QByteArray state;
            bool torn;
            qsizetype cutAt;
            bool copy;
        } cases[] = {
            {"a torn last frame", whole.left(whole.size() - 2), true, last, false},
            {"a flipped byte", test::flipped(whole, middle + 20, 3), false, middle, true},
            // Zeros from inside a sector where a write began: torn, with the
            // later write that checks out.
            {"a torn head before an intact write", test::zeroedToSectorEnd(whole, middle), true, middle, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(name.toStdString() + ": " + c.what);
            writeFile(path, c.state);
            seen.reset();
            recorder.syncs.clear();
            box = BoxStore::openBox(name, options);
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->size, c.state.size());
            EXPECT_EQ(box->length(), c.cutAt == last ? 2 : 1);
            box->close();
            EXPECT_EQ(QFileInfo(path).size(), c.cutAt);
            EXPECT_EQ(hasDamagedCopy(dir(), name), c.copy);
            const std::vector<DamagedCopy> copies = damagedCopies(dir(), QFileInfo(path).fileName());
            if (!c.copy) {
                EXPECT_TRUE(copies.empty());
                EXPECT_TRUE(seen->syncs.isEmpty()) << seen->syncs.join(QLatin1Char(' ')).toStdString();
            } else {
                ASSERT_EQ(copies.size(), 1u);
                EXPECT_TRUE(seen->copy == c.state);
                const QString copyName = QFileInfo(copies[0].path).fileName();
                EXPECT_EQ(seen->syncs, (QStringList{copyName, QStringLiteral("klasör:boxes")}));
                QFile::remove(copies[0].path);
            }
            writeFile(path, whole);
        }
    }
}
