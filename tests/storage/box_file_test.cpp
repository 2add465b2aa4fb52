// The box engine's file behaviour: crash recovery, encryption, locking,
// interrupted compactions, compaction, lazy boxes, failed writes and revisions.
#include "box_test_support.h"
#include "storage/box_cipher.h"
#include "storage/box_file.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <functional>
#include <openssl/evp.h>
#include <sys/stat.h>

using namespace rudo;
using test::BoxTest;

namespace {

// Copies the four bytes out instead of casting the pointer, because a frame may begin at any
// offset and the address need not be aligned. At least four bytes must follow `at`; nothing checks
// that here.
uint32_t fileRd32(const QByteArray& b, qsizetype at)
{
    uint32_t v;
    memcpy(&v, b.constData() + at, 4);
    return v;
}

// The frames of a box file as (offset, length).
std::vector<std::pair<qsizetype, uint32_t>> frames(const QByteArray& file)
{
    std::vector<std::pair<qsizetype, uint32_t>> out;
    // A frame's length counts the whole frame, its own four bytes and the checksum included, so
    // adding it to the offset lands on the next frame. Fewer than four bytes left over end the
    // walk without an entry.
    for (qsizetype at = 0; at + 4 <= file.size();) {
        const uint32_t length = fileRd32(file, at);
        out.emplace_back(at, length);
        at += length;
    }
    return out;
}

// Gives a key of exactly the 32 bytes an opening demands. Keys made with different fills share
// only the first byte, so key32('x') and key32('y') are different keys of equal length.
QByteArray key32(char fill)
{
    QByteArray key(32, fill);
    key[0] = 'K';
    return key;
}

// The number is in all three fields, so record(3) and record(-3) differ and a rewritten record can
// be told from its first version. The title holds a letter outside ASCII, which takes the UTF-8
// path through the file as well.
Record record(int i) { return Record{{"id", std::to_string(i)}, {"title", "Kayıt " + std::to_string(i)}, {"n", i}}; }

} // namespace

TEST_F(BoxTest, ABadChecksumInAPlainBoxCutsTheFileAndKeepsTheOldBytesAside)
{
    auto box = BoxStore::openBox(QStringLiteral("r"));
    box->put(QStringLiteral("a"), 1);
    box->put(QStringLiteral("b"), 2);
    box->put(QStringLiteral("c"), 3);
    box->close();
    QByteArray bytes = readFile(file(QStringLiteral("r.hive")));
    const auto fs = frames(bytes);
    ASSERT_EQ(fs.size(), 3u);
    // The last four bytes of a frame are its checksum, so this changes the checksum of "b" and
    // leaves its length intact: the walk still finds the frame's end and only the sum is wrong. An
    // XOR with a nonzero value is certain to change the byte.
    bytes[fs[1].first + fs[1].second - 1] = static_cast<char>(bytes[fs[1].first + fs[1].second - 1] ^ 0x55);
    writeFile(file(QStringLiteral("r.hive")), bytes);

    // Crash recovery off: the opening fails and the file keeps its length.
    BoxOptions strict;
    strict.crashRecovery = false;
    try {
        BoxStore::openBox(QStringLiteral("r"), strict);
        FAIL();
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kutu dosyası bozuk (sağlama toplamı hatası): r"));
    }
    EXPECT_EQ(readFile(file(QStringLiteral("r.hive"))), bytes);
    // The opening that threw must not leave its lock file behind.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("r.lock"))));

    // Crash recovery on: the records before the bad frame, the file cut there,
    // the damaged file kept whole beside it.
    box = BoxStore::openBox(QStringLiteral("r"));
    // The frame of "c" is undamaged but lies after the bad one, so it goes with the cut and only
    // "a" is left. The copy checked below is where its bytes survive.
    EXPECT_EQ(box->keys().size(), 1u);
    EXPECT_EQ(box->get(QStringLiteral("a")), Record(1));
    EXPECT_EQ(QFileInfo(box->path()).size(), fs[1].first);
    const QStringList aside = QDir(dir()).entryList({QStringLiteral("r.hive.corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^r\\.hive\\.corrupt-\\d{14}$")).match(aside[0]).hasMatch());
    EXPECT_EQ(readFile(file(aside[0])), bytes);
    // Later frames are appended where the file was cut.
    box->put(QStringLiteral("d"), 4);
    box->close();
    // The strict options make this opening a check of the whole file: a leftover of the old frames
    // between "a" and "d" would make it throw.
    box = BoxStore::openBox(QStringLiteral("r"), strict);
    EXPECT_EQ(box->get(QStringLiteral("d")), Record(4));
    EXPECT_EQ(box->length(), 2);
}

TEST_F(BoxTest, ACutTailIsDroppedByRecovery)
{
    auto box = BoxStore::openBox(QStringLiteral("t"));
    box->put(QStringLiteral("a"), "bir");
    box->put(QStringLiteral("b"), "iki");
    box->close();
    const QByteArray bytes = readFile(file(QStringLiteral("t.hive")));
    const auto fs = frames(bytes);
    // The first cut takes one byte off the last checksum, the second leaves only half of the
    // second frame's length field. Both must end at the same place, the end of the first frame.
    // Each round starts again from the undamaged bytes.
    for (qsizetype cut : {bytes.size() - 1, fs[1].first + 2}) {
        writeFile(file(QStringLiteral("t.hive")), bytes.left(cut));
        box = BoxStore::openBox(QStringLiteral("t"));
        EXPECT_EQ(box->length(), 1);
        EXPECT_EQ(QFileInfo(box->path()).size(), fs[1].first);
        box->close();
    }
}

TEST_F(BoxTest, EncryptedValuesAreAes256CbcUnderTheKeyAndTheChecksumIsSeeded)
{
    BoxOptions options;
    options.encryptionKey = key32('x');
    auto box = BoxStore::openBox(QStringLiteral("gizli"), options);
    box->put(QStringLiteral("hasta"), Record{{"ad", "Ayşe Yılmaz"}, {"not", "gizli-metin-123"}});
    box->put(QStringLiteral("tekrar"), "gizli-metin-123");
    // The same text under two keys, so that the two frames can differ in their value part only
    // through the IV.
    box->put(QStringLiteral("tekrar2"), "gizli-metin-123");
    // The file is read while the box is still open, so the writes are flushed first.
    box->flush();
    const QByteArray bytes = readFile(box->path());
    EXPECT_FALSE(bytes.contains("gizli-metin-123"));
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, the "e" would be read as part of \x9f.
    EXPECT_FALSE(bytes.contains("Ay\xc5\x9f"
                                "e"));
    EXPECT_TRUE(bytes.contains("hasta")); // keys stay in the clear

    // The checksum of an encrypted box does not start from 0 but from the CRC of the key's SHA-256
    // digest. That ties each frame to its key, so a wrong key shows as a checksum error before any
    // value is decrypted.
    const QByteArray digest = QCryptographicHash::hash(options.encryptionKey, QCryptographicHash::Sha256);
    const uint32_t seed = boxCrc32(0, digest.constData(), 32);
    const auto fs = frames(bytes);
    ASSERT_EQ(fs.size(), 3u);
    QByteArray ivs;
    for (const auto& [at, length] : fs) {
        // The sum covers everything before itself, the length field included. The next line shows
        // that the unseeded sum of a plain box does not fit, so the seed really takes part.
        EXPECT_EQ(boxCrc32(seed, bytes.constData() + at, length - 4), fileRd32(bytes, at + length - 4));
        EXPECT_NE(boxCrc32(0, bytes.constData() + at, length - 4), fileRd32(bytes, at + length - 4));
    }
    // The second frame: key "tekrar" (6 bytes), then IV and ciphertext.
    const qsizetype value = fs[1].first + 4 + 1 + 1 + 6;
    const QByteArray iv = bytes.mid(value, 16);
    // What remains after the 12 bytes of header, the 16 of IV and the 4 of checksum. The plain
    // value has 5 + 15 = 20 bytes, which CBC padding fills up to 32, so the frame is 12 + 16 + 32
    // + 4 = 64 bytes long.
    const QByteArray cipherText = bytes.mid(value + 16, fs[1].second - (value - fs[1].first) - 16 - 4);
    // "tekrar2" is one byte longer than "tekrar", hence the 7 in this offset.
    EXPECT_NE(iv, bytes.mid(fs[2].first + 4 + 1 + 1 + 7, 16)); // a fresh IV per frame
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    unsigned char plain[64];
    int n1 = 0;
    int n2 = 0;
    ASSERT_EQ(EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                                 reinterpret_cast<const unsigned char*>(options.encryptionKey.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData())),
              1);
    ASSERT_EQ(EVP_DecryptUpdate(ctx, plain, &n1, reinterpret_cast<const unsigned char*>(cipherText.constData()),
                                static_cast<int>(cipherText.size())),
              1);
    // The final step checks and strips the padding, so it fails if the key, the IV or the bounds
    // of the ciphertext do not fit. The plain length is the sum of both counts.
    ASSERT_EQ(EVP_DecryptFinal_ex(ctx, plain + n1, &n2), 1);
    EVP_CIPHER_CTX_free(ctx);
    // Type 4, length 15, the text.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(plain), n1 + n2),
              QByteArray::fromHex("040f000000") + QByteArray("gizli-metin-123"));

    box->close();
    box = BoxStore::openBox(QStringLiteral("gizli"), options);
    EXPECT_EQ(box->get(QStringLiteral("hasta"))->at("ad"), "Ayşe Yılmaz");
    box->close();

    // Another 32-byte key: the first frame fails its checksum; the file stays.
    BoxOptions other;
    other.encryptionKey = key32('y');
    // With recovery off the failed checksum surfaces as an error; with it on, a bad frame is a
    // reason to cut the file.
    other.crashRecovery = false;
    EXPECT_THROW(BoxStore::openBox(QStringLiteral("gizli"), other), StorageError);
    EXPECT_EQ(readFile(file(QStringLiteral("gizli.hive"))), bytes);
}

TEST_F(BoxTest, KeysOfAnotherLengthThan32BytesAreRefused)
{
    // 31 and 33 miss the length by one on either side, and 16 would be a valid AES-128 key that
    // must still be refused.
    for (int size : {16, 31, 33}) {
        BoxOptions options;
        options.encryptionKey = QByteArray(size, 'k');
        try {
            BoxStore::openBox(QStringLiteral("k"), options);
            FAIL() << size;
        } catch (const StorageError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("The encryption key has to be a 32 byte (256 bit) array."));
        }
    }
    // The key is checked before any file is made: a refused opening leaves no empty box behind.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("k.hive"))));
    EXPECT_EQ(BoxCipher::generateKey().size(), 32);
}

TEST_F(BoxTest, InterruptedCompactionsAreResolvedAtOpening)
{
    auto box = BoxStore::openBox(QStringLiteral("c"));
    box->put(QStringLiteral("a"), "eski");
    box->close();
    const QByteArray good = readFile(file(QStringLiteral("c.hive")));

    // Beside the box file: an unfinished compaction, deleted.
    writeFile(file(QStringLiteral("c.hivec")), "yarım");
    // While the box file exists it wins, whatever the compaction file holds; its content here is
    // not even a valid frame.
    box = BoxStore::openBox(QStringLiteral("c"));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("c.hivec"))));
    EXPECT_EQ(box->get(QStringLiteral("a")), Record("eski"));
    box->close();

    // Alone: a finished compaction that was not renamed; it becomes the box file.
    QFile::remove(file(QStringLiteral("c.hive")));
    writeFile(file(QStringLiteral("c.hivec")), good);
    box = BoxStore::openBox(QStringLiteral("c"));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("c.hivec"))));
    // The bytes are compared as well as the record, because the finished compaction is to be taken
    // over as it is and not written anew.
    EXPECT_EQ(readFile(file(QStringLiteral("c.hive"))), good);
    EXPECT_EQ(box->get(QStringLiteral("a")), Record("eski"));
}

TEST_F(BoxTest, ALockHeldByAnotherProcessFailsTheOpening)
{
    QDir().mkpath(dir());
    // No box has been opened yet, so the folder may be absent and the flock tool could not create
    // the lock file in it.
    QProcess holder;
    // The tool takes the lock first and only then runs the shell, which prints a word and waits
    // for input. Reading that word proves that the lock is held, without a guess at the time it
    // takes.
    holder.start(QStringLiteral("flock"), {file(QStringLiteral("l.lock")), QStringLiteral("sh"), QStringLiteral("-c"),
                                           QStringLiteral("echo locked; read line")});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    try {
        // The capital letter shows that files go by the lower-case name: "L" meets the lock on
        // l.lock, while the message keeps the spelling of the caller.
        BoxStore::openBox(QStringLiteral("L"));
        FAIL();
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kutu kilitli: L başka bir işlem tarafından kullanılıyor."));
    }
    // A failed opening must not leave the box registered as open, or the later attempt on the same
    // name could not start afresh.
    EXPECT_FALSE(BoxStore::isBoxOpen(QStringLiteral("l")));
    // Nor are its files deleted from under it.
    EXPECT_THROW(BoxStore::deleteBoxFromDisk(QStringLiteral("l")), StorageError);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("l.lock"))));
    holder.closeWriteChannel(); // the holder ends and its lock goes with it
    ASSERT_TRUE(holder.waitForFinished(10000));

    // The lock file may still be on the disk from the holder; what counts is whether a lock is
    // held on it, not that the file exists.
    auto box = BoxStore::openBox(QStringLiteral("l"));
    EXPECT_TRUE(box->isOpen());
    // Within one process a second engine on the same files is refused as well.
    EXPECT_THROW(BoxFile::open(QStringLiteral("l"), dir(), {}), StorageError);
}

TEST_F(BoxTest, CompactionKeepsTheLiveRecordsAndResetsDeletedEntries)
{
    for (bool lazy : {false, true}) {
        for (bool encrypted : {false, true}) {
            SCOPED_TRACE(QStringLiteral("lazy %1 encrypted %2").arg(lazy).arg(encrypted).toStdString());
            BoxOptions options;
            options.lazy = lazy;
            // A rule that always declines keeps the box from compacting by itself, so the counts
            // and sizes before and after the explicit call can be compared.
            options.compactionRule = [](int, int) { return false; };
            if (encrypted)
                options.encryptionKey = key32('c');
            auto box = BoxStore::openBox(QStringLiteral("s"), options);
            std::vector<std::pair<BoxKey, Record>> all;
            for (int i = 0; i < 3000; ++i)
                all.emplace_back(BoxKey(QString::number(i)), record(i));
            box->putAll(all);
            for (int i = 0; i < 3000; i += 3)
                box->put(QString::number(i), record(-i));
            std::vector<BoxKey> gone;
            for (int i = 1; i < 3000; i += 3)
                gone.emplace_back(QString::number(i));
            box->removeAll(gone);
            // Every third record was rewritten and every third removed, 1000 each. A rewrite
            // leaves one old copy and a removal one dead record, which makes 2000.
            EXPECT_EQ(box->deletedEntries(), 2000);
            const auto keysBefore = box->keys();
            const auto valuesBefore = box->values();
            const auto sizeBefore = QFileInfo(box->path()).size();

            box->compact();
            EXPECT_EQ(box->deletedEntries(), 0);
            EXPECT_FALSE(QFile::exists(file(QStringLiteral("s.hivec"))));
            EXPECT_LT(QFileInfo(box->path()).size(), sizeBefore);
            EXPECT_EQ(box->values(), valuesBefore);
            // Frames were copied unchanged: the file is exactly the live frames.
            qint64 total = 0;
            for (const auto& [at, length] : frames(readFile(box->path())))
                total += length;
            EXPECT_EQ(total, QFileInfo(box->path()).size());
            // 3000 records less the 1000 removed. The frames that recorded the removals are gone
            // too, since no older frame is left for them to cancel.
            EXPECT_EQ(frames(readFile(box->path())).size(), 2000u);
            // Writing after the compaction shows that the box goes on in the new file; the
            // reopening below must find this record there.
            box->put(QStringLiteral("yeni"), 1);
            box->compact(); // nothing deleted: nothing to do

            box->close();
            // Without recovery a frame damaged by the copying, or one appended at a wrong place,
            // fails the opening instead of being quietly cut off.
            options.crashRecovery = false;
            box = BoxStore::openBox(QStringLiteral("s"), options);
            EXPECT_EQ(box->deletedEntries(), 0);
            EXPECT_EQ(box->length(), 2001);
            EXPECT_EQ(box->get(QStringLiteral("0")), record(0));
            // Had the compaction kept the first frame of a rewritten key instead of its latest,
            // this would be record(3).
            EXPECT_EQ(box->get(QStringLiteral("3")), record(-3));
            EXPECT_EQ(box->get(QStringLiteral("yeni")), Record(1));
            EXPECT_FALSE(box->containsKey(QStringLiteral("1")));
            // All four variants use the same name, so the files have to go before the next one
            // opens it with another key or mode.
            BoxStore::deleteBoxFromDisk(QStringLiteral("s"));
        }
    }
}

TEST_F(BoxTest, TheCompactionRuleIsAskedAfterEachBatch)
{
    auto box = BoxStore::openBox(QStringLiteral("d")); // default rule
    for (int i = 0; i < 100; ++i)
        box->put(i, i);
    // Each put replaces a record and adds one deleted entry. At 60 of 100 the default rule still
    // declines, at 61 it agrees, so the loop ends exactly on the write that compacts.
    for (int i = 0; i < 61; ++i)
        box->put(i, -i);
    // 61 deleted entries of 100 records: compacted right after the 61st.
    EXPECT_EQ(box->deletedEntries(), 0);
    EXPECT_EQ(frames(readFile(box->path())).size(), 100u);
    EXPECT_EQ(box->get(60), Record(-60));

    std::vector<std::pair<int, int>> asked;
    BoxOptions options;
    options.compactionRule = [&asked](int entries, int deleted) {
        asked.emplace_back(entries, deleted);
        return deleted >= 2;
    };
    auto custom = BoxStore::openBox(QStringLiteral("e"), options);
    custom->put(QStringLiteral("a"), 1);
    custom->put(QStringLiteral("a"), 2);
    custom->remove(QStringLiteral("a"));
    // The rule sees the state after the write: one record and nothing deleted, then one replaced,
    // then no record and two deleted. The third answer is the first true one, so only the removal
    // compacts.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {0, 2}}));
    EXPECT_EQ(custom->deletedEntries(), 0);
    // A box compacted down to no records does not become a file of length zero; it holds exactly
    // the marker of an empty batch.
    EXPECT_EQ(readFile(custom->path()), test::emptyBatchMarker());
}

// A few large records written whole again and again: far fewer rewrites than
// the default rule counts, but their old copies would fill memory and the file.
TEST_F(BoxTest, UnderTheDefaultRuleTheBytesOfOldCopiesCountToo)
{
    // Four old copies of this size, about 240,000 bytes, stay under the 262,144 of the limit and
    // the fifth passes it. Forty rewrites never come near the 61 deleted entries the count needs,
    // so only the bytes can set off a compaction here.
    const std::string list(60000, 'x'); // a rewritten list, about 60 KB a copy
    const auto rewrite = [&](Box& box, int times) {
        // The appended number makes each copy different, so the final read shows that the latest
        // one was kept.
        for (int i = 0; i < times; ++i)
            box.put(QStringLiteral("entries"), list + std::to_string(i));
        box.put(QStringLiteral("small"), 1);
    };
    // Adds up every frame in the file, old copies included. The sum equals the file size only if
    // the last frame ends exactly at the end of the file, with no loose bytes after it.
    const auto liveFrames = [](const Box& box) {
        qint64 total = 0;
        for (const auto& [at, length] : frames(readFile(box.path())))
            total += length;
        return total;
    };

    for (bool lazy : {false, true}) {
        SCOPED_TRACE(lazy ? "lazy" : "in memory");
        BoxOptions options;
        options.lazy = lazy;
        auto box = BoxStore::openBox(QStringLiteral("log"), options);
        rewrite(*box, 40);
        // Compacted each time the old copies passed 256 KiB: never more than
        // about five of them, the file always readable in full.
        EXPECT_LT(QFileInfo(box->path()).size(), BoxFile::kMaxStaleBytes + 2 * 60100);
        EXPECT_LT(box->deletedEntries(), 6);
        EXPECT_EQ(box->get(QStringLiteral("entries")), Record(list + "39"));
        EXPECT_EQ(liveFrames(*box), QFileInfo(box->path()).size());
        BoxStore::deleteBoxFromDisk(QStringLiteral("log"));
    }

    // A rule of the caller's own decides alone.
    BoxOptions never;
    never.compactionRule = [](int, int) { return false; };
    auto kept = BoxStore::openBox(QStringLiteral("kept"), never);
    rewrite(*kept, 20);
    // Twenty writes of the same key leave nineteen old copies; "small" was written once and adds
    // none.
    EXPECT_EQ(kept->deletedEntries(), 19);
    EXPECT_GT(QFileInfo(kept->path()).size(), 20 * 60000);

    // Old copies read from the file count as well: the next write compacts.
    kept->close();
    auto reopened = BoxStore::openBox(QStringLiteral("kept"));
    // Opening counts the old copies but does not compact by itself. The write that follows asks
    // the rule, and its own replaced record goes in the same compaction.
    EXPECT_EQ(reopened->deletedEntries(), 19);
    reopened->put(QStringLiteral("small"), 2);
    EXPECT_EQ(reopened->deletedEntries(), 0);
    EXPECT_LT(QFileInfo(reopened->path()).size(), 2 * 60100);
    EXPECT_EQ(reopened->get(QStringLiteral("entries")), Record(list + "19"));
}

TEST_F(BoxTest, ALazyBoxReadsValuesFromTheFile)
{
    BoxOptions lazy;
    lazy.lazy = true;
    auto box = BoxStore::openBox(QStringLiteral("z"), lazy);
    EXPECT_TRUE(box->isLazy());
    // More than one read buffer, and one frame larger than the buffer.
    std::vector<std::pair<BoxKey, Record>> all;
    for (int i = 0; i < 2000; ++i)
        all.emplace_back(BoxKey(i), record(i));
    all.emplace_back(BoxKey(QStringLiteral("büyük")), std::string(150000, 'x'));
    box->putAll(all);
    box->put(QStringLiteral("n"), 3);
    // Closing first makes the next box build its index from the file alone, with nothing left over
    // from the writes.
    box->close();

    box = BoxStore::openBox(QStringLiteral("z"), lazy);
    EXPECT_EQ(box->length(), 2002);
    EXPECT_EQ(box->get(1999), record(1999));
    EXPECT_EQ(box->get(QStringLiteral("büyük")), Record(std::string(150000, 'x')));

    // Change the stored number behind the box's back: the box reads the file.
    QByteArray bytes = readFile(box->path());
    const auto fs = frames(bytes);
    // Four bytes of length, one of key type, one of key length, the "n" and one of type id: the
    // number begins at byte 8 of the frame. It is stored as an eight-byte double, so another
    // double fits in its place and no length changes.
    const qsizetype value = fs.back().first + 4 + 1 + 1 + 1 + 1; // key "n", type id
    const double four = 4;
    memcpy(bytes.data() + value, &four, 8);
    // ReadWrite overwrites the file in place and does not truncate it, so the open box goes on
    // with the same file and its stored offsets still hold.
    QFile f(box->path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(bytes);
    f.close();
    // The frame's checksum was left as it was, so this also fixes that a read of one value does
    // not depend on it.
    EXPECT_EQ(box->get(QStringLiteral("n")), Record(4));
}

TEST_F(BoxTest, AFailedWriteLeavesNeitherBytesNorChanges)
{
    for (bool encrypted : {false, true}) {
        BoxOptions options;
        if (encrypted)
            options.encryptionKey = key32('w');
        options.crashRecovery = false;
        const QString name = encrypted ? QStringLiteral("we") : QStringLiteral("wp");
        auto box = BoxStore::openBox(name, options);
        box->put(QStringLiteral("a"), "önce");
        box->put(QStringLiteral("b"), 1);
        const QByteArray before = readFile(box->path());

        BoxFile::failNextWriteForTesting(7);
        // The batch replaces one record and adds another. A half-applied failure would show as a
        // new "a", a present "c" or a deleted entry counted for the old "a"; each is checked
        // below.
        EXPECT_THROW(box->putAll({{QStringLiteral("a"), "sonra, uzun bir değer"}, {QStringLiteral("c"), 2}}),
                     StorageError);
        EXPECT_EQ(readFile(box->path()), before);
        EXPECT_EQ(box->get(QStringLiteral("a")), Record("önce"));
        EXPECT_FALSE(box->containsKey(QStringLiteral("c")));
        EXPECT_EQ(box->deletedEntries(), 0);
        BoxFile::failNextWriteForTesting(3);
        EXPECT_THROW(box->remove(QStringLiteral("b")), StorageError);
        EXPECT_EQ(box->get(QStringLiteral("b")), Record(1));

        // A later, shorter batch, then a strict reopening: the file is sound.
        box->put(QStringLiteral("d"), 0);
        box->close();
        box = BoxStore::openBox(name, options);
        // "a", "b" and "d". Bytes left behind by a failed batch would follow the shorter one
        // written over them, and the strict opening would throw on them.
        EXPECT_EQ(box->keys().size(), 3u);
        EXPECT_EQ(box->get(QStringLiteral("a")), Record("önce"));
        EXPECT_EQ(box->deletedEntries(), 0);
    }
}

TEST_F(BoxTest, LargeValuesAreStoredWholeAndAFailedLargeWriteLeavesNothing)
{
    // The pattern repeats every 23 bytes, so the values cut from it at offsets 0 to 5 all begin
    // differently, and one read from a slightly wrong place does not compare equal.
    std::string large(1500000, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('a' + i % 23);
    for (const bool encrypted : {false, true}) {
        for (const bool lazy : {false, true}) {
            BoxOptions options;
            if (encrypted)
                options.encryptionKey = key32('L');
            options.lazy = lazy;
            options.crashRecovery = false;
            const QString name = QStringLiteral("buyuk%1%2").arg(encrypted).arg(lazy);
            auto box = BoxStore::openBox(name, options);
            // Small and large values in one batch, then growing past the room
            // the value store started with.
            box->putAll({{QStringLiteral("a"), 1}, {QStringLiteral("b"), large}, {QStringLiteral("c"), "üç"}});
            for (int i = 0; i < 6; ++i)
                box->put(QStringLiteral("d%1").arg(i), large.substr(static_cast<size_t>(i)));
            const QByteArray before = readFile(box->path());
            BoxFile::failNextWriteForTesting(700000);
            // "a" is small and already stored, "e" is new: the failure has to leave the old small
            // value readable and the new key unknown.
            EXPECT_THROW(box->putAll({{QStringLiteral("a"), large}, {QStringLiteral("e"), large}}), StorageError);
            EXPECT_EQ(readFile(box->path()), before);
            EXPECT_EQ(box->get(QStringLiteral("a")), Record(1));
            EXPECT_FALSE(box->containsKey(QStringLiteral("e")));

            // The first round checks the box that went through the failed write, the second the
            // same records read back from disk. Nine are expected: "a", "b", "c" and "d0" to "d5".
            for (int reopen = 0; reopen < 2; ++reopen) {
                EXPECT_EQ(box->length(), 9);
                EXPECT_EQ(box->get(QStringLiteral("b")), Record(large));
                EXPECT_EQ(box->get(QStringLiteral("c")), Record("üç"));
                EXPECT_EQ(box->get(QStringLiteral("d5")), Record(large.substr(5)));
                box->close();
                box = BoxStore::openBox(name, options);
            }
        }
    }
}

// A sibling box in another folder has the live box's kind: it opens empty or
// as a copy, an encrypted one under the same key; renamed over the live file,
// the live box reads it on reload and keeps its lock.
TEST_F(BoxTest, ASiblingBoxRenamedOverTheLiveFileIsReadOnReload)
{
    for (const bool lazy : {false, true}) {
        BoxOptions options;
        options.encryptionKey = key32('s');
        options.lazy = lazy;
        const QString name = lazy ? QStringLiteral("tembel") : QStringLiteral("canli");
        // Sibling boxes and reloading are used through the file engine's own type, so the pointer
        // from the store is cast, and the assertion stops the test if the box is of another kind.
        auto live = std::dynamic_pointer_cast<BoxFile>(BoxStore::openBox(name, options));
        ASSERT_TRUE(live);
        live->put(QStringLiteral("a"), record(1));
        live->put(QStringLiteral("b"), record(2));
        // The removed record must not come back in the copy, which is to hold only "a".
        live->remove(QStringLiteral("b"));

        const QString staging = dir() + QStringLiteral("/hazirlik");
        EXPECT_EQ(live->openSibling(staging, false)->length(), 0);
        auto copy = live->openSibling(staging, true);
        EXPECT_EQ(copy->keys(), std::vector<BoxKey>{QStringLiteral("a")});
        copy->put(QStringLiteral("c"), record(3));
        // The flush and the close come before the rename, so that the file put in place of the
        // live one is complete and no longer in use by the copy. The path is taken while the copy
        // is still open.
        copy->flush();
        const QString stagedPath = copy->path();
        copy->close();
        EXPECT_FALSE(readFile(stagedPath).contains("Kayıt 3")); // encrypted under the key
        EXPECT_EQ(live->keys(), std::vector<BoxKey>{QStringLiteral("a")});

        // QFile::rename refuses to replace an existing file, so the live file is removed first.
        // The open box still holds the old file until it reloads.
        ASSERT_TRUE(QFile::remove(live->path()));
        ASSERT_TRUE(QFile::rename(stagedPath, live->path()));
        live->reload();
        EXPECT_EQ(live->get(QStringLiteral("c")), record(3));
        EXPECT_EQ(live->length(), 2);
        live->put(QStringLiteral("d"), record(4));
        // The lock lies in a file of its own beside the box file, so the swap does not touch it
        // and another engine is still turned away.
        EXPECT_THROW(BoxFile::open(name, dir(), options), StorageError); // still locked
        live->close();
        auto reopened = BoxStore::openBox(name, options);
        // "a", "c" and "d": the write after the reload went into the file that was moved in, not
        // into the removed one.
        EXPECT_EQ(reopened->length(), 3);
        EXPECT_EQ(reopened->get(QStringLiteral("d")), record(4));
    }
}

TEST_F(BoxTest, TheRevisionChangesWithTheRecordsAndIsNoOtherBoxes)
{
    auto box = std::dynamic_pointer_cast<BoxFile>(BoxStore::openBox(QStringLiteral("surum")));
    ASSERT_TRUE(box);
    auto other = BoxStore::openBox(QStringLiteral("diger"));
    EXPECT_NE(box->revision(), other->revision());

    // Each change of the records gives a new revision, reads and a failed batch none.
    std::vector<uint64_t> seen{box->revision()};
    // The order matters: the removals need the records of the batch before them, and the clearing
    // needs "c". Reloading counts as a change even if the records turn out the same.
    const std::vector<std::function<void()>> changes{
        [&] { box->put(QStringLiteral("a"), record(1)); },
        [&] {
            box->putAll({{QStringLiteral("a"), record(2)}, {QStringLiteral("b"), record(3)}});
        },
        [&] { box->remove(QStringLiteral("a")); },
        [&] { box->removeAll({QStringLiteral("b")}); },
        [&] { box->put(QStringLiteral("c"), record(4)); },
        [&] { box->clear(); },
        [&] { box->reload(); },
    };
    for (const auto& change : changes) {
        change();
        // Compared with all earlier revisions and not just the last, so a value that came back
        // after a few changes would be caught too.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), box->revision()), 0) << seen.size();
        seen.push_back(box->revision());
    }
    box->put(QStringLiteral("d"), record(5));
    const uint64_t settled = box->revision();
    EXPECT_EQ(box->get(QStringLiteral("d")), record(5));
    EXPECT_EQ(box->values().size(), 1u);
    box->flush();
    box->compact();
    // Reading, flushing and compacting leave the records as they were, so whoever compares
    // revisions sees no change.
    EXPECT_EQ(box->revision(), settled);
    BoxFile::failNextWriteForTesting(3);
    EXPECT_THROW(box->put(QStringLiteral("e"), record(6)), StorageError);
    EXPECT_EQ(box->revision(), settled);
    EXPECT_NE(other->revision(), settled);

    // Closed and opened again: a box object of its own, a revision of its own.
    box->close();
    // Closing alone already gives up the old revision, so a holder of the closed object cannot
    // take what it read before for current.
    EXPECT_NE(box->revision(), settled);
    EXPECT_NE(BoxStore::openBox(QStringLiteral("surum"))->revision(), settled);
}

TEST_F(BoxTest, TheFilesOfAnOpenBoxAreThisUsersAlone)
{
    // Under a mask of 022 a file created with mode 0666 would become 0644. The 0600 expected below
    // therefore has to come from the box itself and not from a stricter mask in the environment.
    const mode_t umaskBefore = ::umask(022);
    auto box = BoxStore::openBox(QStringLiteral("ozel"));
    box->put(QStringLiteral("a"), 1);
    struct stat st;
    for (const QString& name : {QStringLiteral("ozel.hive"), QStringLiteral("ozel.lock")}) {
        ASSERT_EQ(::stat(QFile::encodeName(file(name)).constData(), &st), 0) << name.toStdString();
        // The mask drops the file type bits that st_mode also carries and leaves the nine
        // permission bits.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name.toStdString();
    }
    ::umask(umaskBefore);
}
