/*
 * Takes picked files through to where they are kept, without showing a file dialog: an override
 * answers each request with the path in `picked` and notes the request in `requests`. The file is
 * then copied under a new name into a folder, or its bytes go into the attachment box, and the
 * tests read back what was stored. Separate tests cover which names count as images, which file
 * types reach the desktop, and the registry of cache callbacks. The picker and the opener are
 * replaced for the whole process, so each must be put back after use.
 */
#include "common/test_support.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/document_launcher.h"
#include "personal/attachment_store.h"
#include "personal/personal_record_boxes.h"
#include "personal/ui/attachment_picker.h"
#include "reference/trash_repository.h"
#include "storage/document_blob_store.h"
#include "widgets/file_dialogs.h"
#include "widgets/file_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Gives the full path of a real file with these bytes. The file is closed when `f` goes out of
// scope, so the content is written out before anyone reads the path.
QString makeFile(const QString& name, const QByteArray& bytes)
{
    const QString dir = AppPaths::tempDir() + QStringLiteral("/secilen");
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// Opens no storage itself; a test that needs boxes calls init first, and TearDown closes them for
// all.
class FileStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override holds `this`, so it must be removed in TearDown, before the fixture is
        // gone.
        setFilePickerOverride([this](const PickFileRequest& r) {
            requests.push_back(r);
            return picked;
        });
    }
    void TearDown() override
    {
        setFilePickerOverride({});
        BoxStore::closeAll();
    }
    // nullopt stands for a cancelled dialog.
    std::optional<QString> picked;
    std::vector<PickFileRequest> requests;
};

// Plain functions, so registering one of them twice hands over the same address both times.
int counterA = 0;
void clearA() { ++counterA; }
void clearB() {}

} // namespace

TEST_F(FileStorageTest, StoresUnderANewNameKeepingTheExtensionsCase)
{
    picked = makeFile(QStringLiteral("Reçete.PDF"), "pdf");
    const auto stored = test::runTask(pickAndStoreDocument(QStringLiteral("notlar")));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->name, QStringLiteral("Reçete.PDF"));
    // The stored name is 36 characters of lower-case hex digits and dashes, followed by the
    // extension exactly as picked: "Reçete.PDF" keeps .PDF. The original name survives only in the
    // returned `name`.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("/rudo_files/notlar/[0-9a-f-]{36}\\.PDF$")).match(stored->path).hasMatch())
        << stored->path.toStdString();
    QFile f(stored->path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("pdf"));
    // A record of this user's alone, in folders only this user may enter.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Qt also reports the current user's own rights in separate bits. The mask leaves those out
    // and compares owner, group and others: read and write for the owner, nothing else.
    EXPECT_EQ(f.permissions() & (ownerOnly | others | QFileDevice::ExeOwner), ownerOnly);
    // Checks both levels, the "notlar" folder and rudo_files above it.
    for (const QString& folder : {QFileInfo(stored->path).path(), QFileInfo(QFileInfo(stored->path).path()).path()})
        EXPECT_TRUE(isPrivateDir(folder)) << folder.toStdString();
    EXPECT_EQ(requests.back().allowedExtensions, kDocumentExtensions);

    picked = makeFile(QStringLiteral("uzantisiz"), "x");
    const auto bare = test::runTask(pickAndStoreImage(QStringLiteral("resim")));
    // Without an extension nothing is added, not even a dot: the name ends after the 36
    // characters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/resim/[0-9a-f-]{36}$")).match(bare->path).hasMatch());
    EXPECT_EQ(requests.back().allowedExtensions, kImageExtensions);

    deleteStoredFileQuietly(stored->path);
    EXPECT_FALSE(QFile::exists(stored->path));
    deleteStoredFileQuietly(stored->path); // missing: nothing happens
    deleteStoredFileQuietly(QString());
}

TEST_F(FileStorageTest, CancellingReturnsNothingAndTouchesNoFolder)
{
    picked.reset();
    EXPECT_EQ(test::runTask(pickAndStoreDocument(QStringLiteral("notlar"))), std::nullopt);
    EXPECT_EQ(test::runTask(pickAttachmentIntoDb()), std::nullopt);
    // The folder is made only once there is a file to store, so a cancelled pick leaves nothing
    // behind.
    EXPECT_FALSE(QDir(filesFolder()).exists());
}

TEST(FileStorageNamesTest, IsImagePath)
{
    for (const char* yes : {"a/b.JPG", "x.bmp", "y.jpeg", "z.HEIC", "w.webp", "v.gif", "u.png"})
        EXPECT_TRUE(isImagePath(QString::fromUtf8(yes))) << yes;
    // Only what follows the last dot counts: "a/jpg" has no dot, and "a.jpg.txt" is a text file.
    for (const char* no : {"a.pdf", "jpg", "a/jpg", "a.jpg.txt", ""})
        EXPECT_FALSE(isImagePath(QString::fromUtf8(no))) << no;
}

TEST_F(FileStorageTest, PickedAttachmentGoesIntoTheAttachmentBox)
{
    BoxStore::init(AppPaths::documentsDir());
    auto box = BoxStore::openBox(kAttachmentsBox);
    picked = makeFile(QStringLiteral("tahlil.pdf"), "sonuç");
    const auto result = test::runTask(pickAttachmentIntoDb());
    ASSERT_TRUE(result.has_value());
    // Counts bytes, not letters: "sonuç" has five letters but six bytes in UTF-8.
    EXPECT_EQ(result->bytes, QByteArray("sonuç").size());
    EXPECT_EQ(result->name, QStringLiteral("tahlil.pdf"));
    EXPECT_EQ(bytesFromValue((*box->get(result->id))["bytes"]), QByteArray("sonuç"));
    EXPECT_EQ(requests.back().allowedExtensions, kDocumentExtensions);

    picked = makeFile(QStringLiteral("bos.pdf"), QByteArray());
    // An empty file is refused before anything is written, so the box still holds only the first
    // attachment.
    EXPECT_THROW(test::runTask(pickAttachmentIntoDb()), ArgumentError);
    EXPECT_EQ(box->length(), 1);
}

TEST(DocumentLauncherTest, HandsOnlyDocumentTypesToTheDesktop)
{
    std::vector<QUrl> opened;
    // Catches the URLs in place of starting a desktop program, and reports success, which open()
    // turns into "no error".
    DocumentLauncher::setOpenerForTests([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    for (const char* ok :
         {"/t/a.pdf", "/t/B.DOCX", "/t/c.xlsx", "/t/d.jpeg", "/t/e.txt", "/t/f.csv", "/t/g.epub", "/t/h.rtf"})
        EXPECT_EQ(DocumentLauncher::open(QString::fromUtf8(ok)), std::nullopt) << ok;
    // The last suffix decides, so "f.pdf.sh" is refused in spite of its .pdf, and so is ".pdf", a
    // name with nothing before the dot.
    for (const char* bad : {"/t/a.sh", "/t/b.desktop", "/t/c.exe", "/t/d.py", "/t/e", "/t/.pdf", "/t/f.pdf.sh",
                            "/t/g.html", "/t/h.jar", "/t/i.AppImage"})
        EXPECT_EQ(DocumentLauncher::open(QString::fromUtf8(bad)), QStringLiteral("Bu dosya türü açılamaz.")) << bad;
    // Eight accepted paths gave eight calls, so none of the ten refused ones reached the opener.
    EXPECT_EQ(opened.size(), 8u);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(QStringLiteral("/t/a.pdf")));
    DocumentLauncher::setOpenerForTests({});
}

TEST(TrashRepositoryTest, HoldsEachCallbackOnce)
{
    // The registry is shared by the whole process and may already hold entries, so the test
    // compares with the count before: three calls with two different functions add two.
    const auto before = TrashRepository::caches().size();
    TrashRepository::registerCache(&clearA);
    TrashRepository::registerCache(&clearA);
    TrashRepository::registerCache(&clearB);
    EXPECT_EQ(TrashRepository::caches().size(), before + 2);
}
