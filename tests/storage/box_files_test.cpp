// The one naming of box files, and the opening of plain boxes whose failure
// names the file.
#include "box_test_support.h"
#include "storage/box_files.h"

#include <QProcess>

using namespace rudo;
using test::BoxTest;

TEST_F(BoxTest, BoxFilePathsAreTheFilesTheStoreUses)
{
    // Lower-cased name, cleaned directory.
    EXPECT_EQ(boxFilePath(dir() + QStringLiteral("/./"), QStringLiteral("Notlar")),
              file(QStringLiteral("notlar.hive")));

    auto box = BoxStore::openBox(QStringLiteral("Notlar"));
    EXPECT_EQ(box->path(), boxFilePath(dir(), QStringLiteral("Notlar")));
    EXPECT_TRUE(QFile::exists(boxFilePath(dir(), QStringLiteral("Notlar"), kLockFileExtension)));
    BoxStore::closeBox(QStringLiteral("Notlar"));
    EXPECT_FALSE(QFile::exists(boxFilePath(dir(), QStringLiteral("Notlar"), kLockFileExtension)));

    // A compaction copy alone counts as the box, and deleting the box removes it.
    writeFile(boxFilePath(dir(), QStringLiteral("Yarim"), kCompactFileExtension), {});
    EXPECT_TRUE(BoxStore::boxExists(QStringLiteral("Yarim")));
    BoxStore::deleteBoxFromDisk(QStringLiteral("Yarim"));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("yarim.hivec"))));
}

TEST_F(BoxTest, APlainBoxThatCannotBeOpenedNamesItsFile)
{
    const QString other = test::tempDir() + QStringLiteral("/baska");
    for (const QString& directory : {QString(), other}) {
        const QString boxDir = directory.isEmpty() ? dir() : directory;
        QDir().mkpath(boxDir);
        QProcess holder;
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
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(10000));
        EXPECT_TRUE(openPlainBox(QStringLiteral("Kilitli"), options)->isOpen());
        BoxStore::closeBox(QStringLiteral("Kilitli"));
    }
}
