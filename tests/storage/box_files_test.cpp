// The one naming of box files, and the opening of plain boxes whose failure
// names the file.
#include "box_test_support.h"
#include "storage/box_files.h"

#include <QProcess>

using namespace rudo;
using test::BoxTest;

// Checks the path helper against a box the store really opens, so the two cannot drift apart: the
// name is lower-cased and "/./" is cleaned away.
TEST_F(BoxTest, BoxFilePathsAreTheFilesTheStoreUses)
{
    // Lower-cased name, cleaned directory.
    EXPECT_EQ(boxFilePath(dir() + QStringLiteral("/./"), QStringLiteral("Notlar")),
              file(QStringLiteral("notlar.hive")));

    auto box = BoxStore::openBox(QStringLiteral("Notlar"));
    EXPECT_EQ(box->path(), boxFilePath(dir(), QStringLiteral("Notlar")));
    // The lock file exists only while the box is open; the close below must remove it.
    EXPECT_TRUE(QFile::exists(boxFilePath(dir(), QStringLiteral("Notlar"), kLockFileExtension)));
    BoxStore::closeBox(QStringLiteral("Notlar"));
    EXPECT_FALSE(QFile::exists(boxFilePath(dir(), QStringLiteral("Notlar"), kLockFileExtension)));

    // A compaction copy alone counts as the box, and deleting the box removes it.
    writeFile(boxFilePath(dir(), QStringLiteral("Yarim"), kCompactFileExtension), {});
    // No yarim.hive was ever written, so only the empty compaction copy can make this true.
    EXPECT_TRUE(BoxStore::boxExists(QStringLiteral("Yarim")));
    BoxStore::deleteBoxFromDisk(QStringLiteral("Yarim"));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("yarim.hivec"))));
}

// Lets another process hold the box's lock, expects the opening to fail with the full path in its
// message, then releases the lock and opens the same box.
TEST_F(BoxTest, APlainBoxThatCannotBeOpenedNamesItsFile)
{
    const QString other = test::tempDir() + QStringLiteral("/baska");
    // An empty directory option stands for the store's own directory; the message must name the
    // resolved path in both rounds.
    for (const QString& directory : {QString(), other}) {
        const QString boxDir = directory.isEmpty() ? dir() : directory;
        QDir().mkpath(boxDir);
        QProcess holder;
        // The shell starts only once flock has the lock, so its "locked" line proves the lock is
        // held. It then blocks on reading its input, which keeps the lock until the test lets go.
        holder.start(QStringLiteral("flock"),
                     {boxFilePath(boxDir, QStringLiteral("Kilitli"), kLockFileExtension), QStringLiteral("sh"),
                      QStringLiteral("-c"), QStringLiteral("echo locked; read line")});
        ASSERT_TRUE(holder.waitForReadyRead(10000));
        BoxOptions options;
        options.directory = directory;
        try {
            openPlainBox(QStringLiteral("Kilitli"), options);
            ADD_FAILURE() << "expected the opening to fail in " << boxDir.toStdString();
        } catch (const StorageError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Kilitli kutusu açılamadı (%1/kilitli.hive): Kutu kilitli: Kilitli "
                                                  "başka bir işlem tarafından kullanılıyor.")
                                       .arg(boxDir));
        }
        // End of input ends the read, the shell exits and the lock is released with it.
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(10000));
        EXPECT_TRUE(openPlainBox(QStringLiteral("Kilitli"), options)->isOpen());
        // The next round uses the same box name in another directory, so this one must be closed
        // first.
        BoxStore::closeBox(QStringLiteral("Kilitli"));
    }
}

TEST_F(BoxTest, AFileThatDoesNotReadPlainIsToldByItsBytes)
{
    // Reads the bytes only after the close; an empty key writes a plain box.
    const auto written = [this](const QString& name, const QByteArray& key, int records) {
        BoxOptions options;
        options.encryptionKey = key;
        auto box = BoxStore::openBox(name, options);
        for (int i = 0; i < records; ++i)
            box->put(QStringLiteral("k%1").arg(i), Record(std::string(43, 'x'))); // a value of 48 bytes
        BoxStore::closeBox(name);
        return readFile(boxFilePath(dir(), name));
    };
    const QByteArray plain = written(QStringLiteral("duz"), {}, 1);
    const QByteArray encrypted = written(QStringLiteral("sifreli"), QByteArray(32, 'k'), 3);
    const std::vector<qsizetype> frames = test::frameOffsets(encrypted);
    ASSERT_EQ(frames.size(), 3u);
    // The first word of a frame is its whole length, so a box of one record has a word equal to
    // the file size.
    ASSERT_EQ(test::frameWord(plain, 0), plain.size());
    // The length word fills bytes 0 to 3, the key type is at 4, and the key "k0" ends at byte 7.
    constexpr qsizetype kKeyType = 4;
    constexpr qsizetype kValue = 8; // after the key "k0"

    // Cutting at frames[1] leaves exactly the first frame, while dropping 5 bytes tears the third
    // and leaves two whole ones, which still read as frames. Damage with more frames after it
    // reads as damaged.
    const struct {
        const char* name;
        QByteArray bytes;
        bool plain;
        KeylessReading reading;
    } cases[] = {
        {"plain, its checksum damaged: a whole text", test::flipped(plain, plain.size() - 1, 0), true,
         KeylessReading::oneFrame},
        {"plain, its value's type damaged", test::flipped(plain, kValue, 6), false, KeylessReading::oneFrame},
        {"plain, its key type damaged", test::flipped(plain, kKeyType, 3), false, KeylessReading::damaged},
        {"encrypted, one frame", encrypted.left(frames[1]), false, KeylessReading::oneFrame},
        {"encrypted, three frames", encrypted, false, KeylessReading::frames},
        {"encrypted, its last write torn", encrypted.left(encrypted.size() - 5), false, KeylessReading::frames},
        {"encrypted, its first frame damaged", test::flipped(encrypted, kValue + 20, 0), false,
         KeylessReading::damaged},
        {"encrypted, its middle frame damaged", test::flipped(encrypted, frames[1] + kValue + 20, 0), false,
         KeylessReading::damaged},
        {"encrypted, then a frame of an unknown key type",
         encrypted + test::sealedFrame("\x02" + QByteArray(40, 'z'), BoxCipher(QByteArray(32, 'k')).keyCrc()), false,
         KeylessReading::damaged},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(showsPlainBoxFrames(c.bytes), c.plain) << c.name;
        EXPECT_EQ(readWithoutKey(c.bytes), c.reading) << c.name;
    }
}
