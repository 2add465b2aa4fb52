// The boxtool developer program, run as a separate process.
#include "box_test_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

using namespace rudo;
using test::BoxTest;

namespace {

using test::ToolRun;
// The program name is fixed in these two helpers, so the existence check and the runs below ask
// for the same program and the tests pass only its arguments.
QString toolPath() { return test::toolPath(QStringLiteral("boxtool")); }
ToolRun runTool(const QStringList& args) { return test::runTool(QStringLiteral("boxtool"), args); }

} // namespace

// Each run is its own process, so what a later run reports has come through the box files in
// dir(). The steps build on each other: the dump checks the edits before it, and the reopened box
// checks the compaction.
TEST_F(BoxTest, BoxToolPutsDeletesDumpsAndCompacts)
{
    // An ASSERT, since without the program every later check would fail with a less clear message.
    ASSERT_TRUE(QFileInfo::exists(toolPath())) << toolPath().toStdString();
    const QString d = dir();
    // The value is JSON text. It holds an integer and a fraction, so the dump and the reopened box
    // can show that neither number type turned into the other.
    EXPECT_EQ(runTool({QStringLiteral("put"), d, QStringLiteral("kutu"), QStringLiteral("b"),
                       QStringLiteral(R"({"n":3,"x":1.5})")})
                  .exitCode,
              0);
    // The inner quotes belong to the JSON: the argument is a JSON string, not bare text.
    EXPECT_EQ(
        runTool({QStringLiteral("put"), d, QStringLiteral("kutu"), QStringLiteral("a"), QStringLiteral(R"("çay")")})
            .exitCode,
        0);
    // With --int-key the key is the number 7, which the dump prints without quotes. The null is a
    // stored value and not a delete, so the record must still be listed.
    EXPECT_EQ(runTool({QStringLiteral("put"), d, QStringLiteral("kutu"), QStringLiteral("7"), QStringLiteral("null"),
                       QStringLiteral("--int-key")})
                  .exitCode,
              0);
    // This record exists to be deleted: the dump must then leave it out, and the compaction has
    // dead entries to drop.
    EXPECT_EQ(
        runTool({QStringLiteral("put"), d, QStringLiteral("kutu"), QStringLiteral("c"), QStringLiteral("1")}).exitCode,
        0);
    EXPECT_EQ(runTool({QStringLiteral("delete"), d, QStringLiteral("kutu"), QStringLiteral("c")}).exitCode, 0);
    // The value is not valid JSON, so the put must fail before it stores anything; the dump below
    // would show a new "c".
    const ToolRun bad = runTool(
        {QStringLiteral("put"), d, QStringLiteral("kutu"), QStringLiteral("c"), QStringLiteral("{oops")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("Geçersiz JSON"));

    const ToolRun dump = runTool({QStringLiteral("dump"), d, QStringLiteral("kutu")});
    EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    // The expected order is by key, not by time of writing: the integer key comes first, then "a"
    // before "b", although "b" was put first.
    EXPECT_EQ(dump.out, QByteArray("{\"key\":7,\"value\":null}\n"
                                   "{\"key\":\"a\",\"value\":\"çay\"}\n"
                                   "{\"key\":\"b\",\"value\":{\"n\":3,\"x\":1.5}}\n"));

    EXPECT_EQ(runTool({QStringLiteral("compact"), d, QStringLiteral("kutu")}).exitCode, 0);
    // This opens the box in the test's own process, and it stays open until close() below, so the
    // runs in between meet a held lock.
    auto box = BoxStore::openBox(QStringLiteral("kutu"));
    EXPECT_EQ(box->deletedEntries(), 0);
    EXPECT_EQ(box->get(QStringLiteral("b"))->at("n"), Record(3));
    // JSON equality also holds between 3 and 3.0, so the check above would miss a change to
    // floating point; the type needs its own check.
    EXPECT_TRUE(box->get(QStringLiteral("b"))->at("n").is_number_integer());

    // The box is open here: the tool is refused by the lock.
    const ToolRun held = runTool({QStringLiteral("dump"), d, QStringLiteral("kutu")});
    EXPECT_EQ(held.exitCode, 1);
    EXPECT_TRUE(held.err.contains("Kutu kilitli: kutu")) << held.err.toStdString();
    EXPECT_EQ(
        runTool({QStringLiteral("put"), d, QStringLiteral("kutu"), QStringLiteral("z"), QStringLiteral("1")}).exitCode,
        1);
    box->close();

    // Dumping a box that does not exist must fail without creating its file.
    const ToolRun missing = runTool({QStringLiteral("dump"), d, QStringLiteral("yok")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("yok.hive"))));
}

TEST_F(BoxTest, BoxToolDumpNeverRepairsAndReadsEncryptedBoxes)
{
    // The store takes the 32 raw bytes, while the tool takes the same key as base64 text.
    const QByteArray key(32, 'q');
    const QString key64 = QString::fromLatin1(key.toBase64());
    BoxOptions options;
    options.encryptionKey = key;
    auto box = BoxStore::openBox(QStringLiteral("enc"), options);
    box->put(QStringLiteral("k"), Record{{"gizli", true}});
    box->close();

    const ToolRun dump = runTool(
        {QStringLiteral("dump"), dir(), QStringLiteral("enc"), QStringLiteral("--key-base64"), key64});
    EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    EXPECT_EQ(dump.out, QByteArray("{\"key\":\"k\",\"value\":{\"gizli\":true}}\n"));
    const ToolRun noKey = runTool({QStringLiteral("dump"), dir(), QStringLiteral("enc")});
    EXPECT_EQ(noKey.exitCode, 1);

    // A damaged tail: dump fails and leaves the file as it was.
    QByteArray bytes = readFile(file(QStringLiteral("enc.hive")));
    // The length is passed because the second byte is zero and would end a C string. Two bytes
    // cannot even fill the four-byte length field of a frame.
    bytes.append("\x05\x00", 2);
    writeFile(file(QStringLiteral("enc.hive")), bytes);
    const ToolRun damaged = runTool(
        {QStringLiteral("dump"), dir(), QStringLiteral("enc"), QStringLiteral("--key-base64"), key64});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.err.contains("sağlama toplamı")) << damaged.err.toStdString();
    EXPECT_EQ(readFile(file(QStringLiteral("enc.hive"))), bytes);
    // The failed run must not leave a lock file behind either.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("enc.lock"))));
}

TEST_F(BoxTest, BoxToolEditsNeverCutAnEncryptedBoxOpenedWithoutItsKey)
{
    const QByteArray key(32, 'q');
    BoxOptions options;
    options.encryptionKey = key;
    auto box = BoxStore::openBox(QStringLiteral("enc"), options);
    box->put(QStringLiteral("k"), Record{{"gizli", true}});
    box->close();
    const QByteArray bytes = readFile(file(QStringLiteral("enc.hive")));
    // The wrong key is as long as the right one, so the run fails on the checksums and not on the
    // key's length.
    const QString wrongKey = QString::fromLatin1(QByteArray(32, 'w').toBase64());

    // Without the key, or with another one, every frame fails its checksum: an
    // edit must fail and leave the encrypted records where they are.
    const QList<QStringList> edits{
        {QStringLiteral("put"), dir(), QStringLiteral("enc"), QStringLiteral("x"), QStringLiteral("1")},
        {QStringLiteral("delete"), dir(), QStringLiteral("enc"), QStringLiteral("k")},
        {QStringLiteral("compact"), dir(), QStringLiteral("enc")},
        {QStringLiteral("put"), dir(), QStringLiteral("enc"), QStringLiteral("x"), QStringLiteral("1"),
         QStringLiteral("--key-base64"), wrongKey},
    };
    // The file is compared with the same bytes after each edit, so the edits all start from an
    // untouched box.
    for (const QStringList& args : edits) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains("sağlama toplamı")) << run.err.toStdString();
        EXPECT_EQ(readFile(file(QStringLiteral("enc.hive"))), bytes) << args.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(BoxTest, BoxToolRecoverKeepsTheRecordsBeforeABadFrameAndACopy)
{
    const QByteArray key(32, 'r');
    const QString key64 = QString::fromLatin1(key.toBase64());
    for (const bool encrypted : {false, true}) {
        // Each kind has its own box name, so the copies listed by name below do not mix.
        const QString name = encrypted ? QStringLiteral("sifreli") : QStringLiteral("duz");
        BoxOptions options;
        if (encrypted)
            options.encryptionKey = key;
        auto box = BoxStore::openBox(name, options);
        box->put(QStringLiteral("a"), Record{{"n", 1}});
        box->put(QStringLiteral("b"), "iki");
        // The size after "a" and "b" is the offset where the frame of "c" starts, and so the place
        // where each recovery below must cut.
        const qint64 cutAt = QFileInfo(box->path()).size();
        box->put(QStringLiteral("c"), "üç");
        box->put(QStringLiteral("d"), 4);
        box->close();
        const QString path = file(name + QStringLiteral(".hive"));
        QByteArray bytes = readFile(path);
        // Offset 7 lies past the four-byte length field, so the length still reads correctly and
        // the flipped bit shows up as a checksum failure.
        bytes[cutAt + 7] = static_cast<char>(bytes[cutAt + 7] ^ 0x10); // inside frame "c"
        writeFile(path, bytes);
        QStringList keyArgs;
        if (encrypted)
            keyArgs << QStringLiteral("--key-base64") << key64;

        // dump refuses the damaged box and leaves it as it is.
        const ToolRun dump = runTool(QStringList{QStringLiteral("dump"), dir(), name} + keyArgs);
        EXPECT_EQ(dump.exitCode, 1);
        EXPECT_EQ(readFile(path), bytes);
        EXPECT_TRUE(QDir(dir()).entryList({name + QStringLiteral(".hive.corrupt-*")}).isEmpty());
        if (encrypted) {
            // Without the key no frame reads: recover refuses rather than keep nothing.
            const ToolRun noKey = runTool({QStringLiteral("recover"), dir(), name});
            EXPECT_EQ(noKey.exitCode, 1);
            EXPECT_TRUE(noKey.err.contains("Dosya değiştirilmedi")) << noKey.err.toStdString();
            EXPECT_EQ(readFile(path), bytes);
        }

        const ToolRun recover = runTool(QStringList{QStringLiteral("recover"), dir(), name} + keyArgs);
        EXPECT_EQ(recover.exitCode, 0) << recover.err.toStdString();
        const QStringList copies = QDir(dir()).entryList({name + QStringLiteral(".hive.corrupt-*")});
        // An ASSERT, because copies[0] is read next.
        ASSERT_EQ(copies.size(), 1);
        // The copy holds the whole damaged file, including "d", which the cut removes from the
        // box.
        EXPECT_EQ(readFile(file(copies[0])), bytes);
        // The two are "a" and "b". The frame of "d" is intact but lies after the bad one, so it is
        // not kept.
        EXPECT_TRUE(recover.out.contains("2 kayıt tutuldu")) << recover.out.toStdString();
        EXPECT_TRUE(recover.out.contains(copies[0].toUtf8())) << recover.out.toStdString();
        EXPECT_EQ(QFileInfo(path).size(), cutAt);

        const ToolRun after = runTool(QStringList{QStringLiteral("dump"), dir(), name} + keyArgs);
        EXPECT_EQ(after.out, QByteArray("{\"key\":\"a\",\"value\":{\"n\":1}}\n{\"key\":\"b\",\"value\":\"iki\"}\n"));
        const ToolRun again = runTool(QStringList{QStringLiteral("recover"), dir(), name} + keyArgs);
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_TRUE(again.out.contains("kutu sağlam")) << again.out.toStdString();

        // A torn last write is cut without a copy: it was never confirmed.
        writeFile(path, readFile(path) + QByteArray("\x30\x00", 2));
        const ToolRun torn = runTool(QStringList{QStringLiteral("recover"), dir(), name} + keyArgs);
        EXPECT_EQ(torn.exitCode, 0) << torn.err.toStdString();
        EXPECT_TRUE(torn.out.contains("kopya alınmadı")) << torn.out.toStdString();
        // The list must still hold just the copy from the first recovery.
        EXPECT_EQ(QDir(dir()).entryList({name + QStringLiteral(".hive.corrupt-*")}), copies);
        EXPECT_EQ(QFileInfo(path).size(), cutAt);

        // A torn write with a later one that checks out after it: cut as
        // torn, after a copy of the whole file.
        box = BoxStore::openBox(name, options);
        // The long value carries the frame past the end of its sector. If cutAt were 60, zeroing
        // would cover bytes 60 to 511, while the rest of "c" and the whole frame of "d" would
        // stay.
        box->put(QStringLiteral("c"), std::string(600, 'c'));
        box->put(QStringLiteral("d"), 4);
        box->close();
        // At most 499 bytes of the sector lie before the frame, so at least 512 - 499 = 13 bytes
        // are zeroed, which covers its length field.
        ASSERT_LT(cutAt % 512, 500);
        const QByteArray tornHead = test::zeroedToSectorEnd(readFile(path), cutAt);
        writeFile(path, tornHead);
        const ToolRun dropped = runTool(QStringList{QStringLiteral("recover"), dir(), name} + keyArgs);
        EXPECT_EQ(dropped.exitCode, 0) << dropped.err.toStdString();
        QStringList kept = QDir(dir()).entryList({name + QStringLiteral(".hive.corrupt-*")});
        // Removing the earlier names leaves the copy made by this run. Had it overwritten the
        // older copy, the list would be empty and the size check would fail.
        for (const QString& copy : copies)
            kept.removeOne(copy);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readFile(file(kept[0])), tornHead);
        EXPECT_TRUE(dropped.out.contains("dosyanın tamamı saklandı")) << dropped.out.toStdString();
        EXPECT_TRUE(dropped.out.contains(kept[0].toUtf8())) << dropped.out.toStdString();
        // The cut falls at the start of "c" again, so "d" goes too, although its own frame checks
        // out.
        EXPECT_EQ(QFileInfo(path).size(), cutAt);
    }
}
