// Damaged box files at opening: a torn last frame is cut off (also with crash
// recovery off and under a cipher) after the file is copied aside, other damage
// still fails a strict opening, and only the newest copies are kept.
#include "box_test_support.h"
#include "storage/box_file.h"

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

TEST_F(BoxTest, ATornLastFrameIsCutAfterTheFileIsKeptAsideEvenWithRecoveryOff)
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
            EXPECT_EQ(readFile(reported[0].copyPath), torn);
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
        QByteArray damaged = good;
        damaged.append(QByteArray("\x40\x00\x00\x00\x01", 5) + QByteArray::number(start));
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
