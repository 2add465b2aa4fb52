// The attachment field of the record forms and the photo preview.
#include "common/shell_window.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/document_launcher.h"
#include "personal/attachment_store.h"
#include "personal/personal_record_boxes.h"
#include "personal/ui/attachment_picker_field.h"
#include "personal/ui/image_preview_screen.h"
#include "storage/box.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/elided_label.h"
#include "widgets/file_dialogs.h"
#include "widgets/file_storage.h"
#include "widgets/snack_bar.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Checks the attachment field and the photo preview with real files and the real store. An
// attachment is either a file id in the attachments box or an older path that must lie inside the
// files folder. Picking a file reads it into the box and reports the new value through changed;
// previewing shows a picture in the app or hands other permitted types to the desktop as a copy
// under the temp folder. The fixture replaces the file dialog and the desktop opener, so tests can
// choose the file and see what would have been opened. Tests that use stored files must open the
// box first.
QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0x2E, 0x7D, 0x32));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Creates missing parent folders first, as opening a file for writing does not. The file is closed
// when f goes out of scope, so the bytes are on disk by the time the caller uses the returned
// path.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

class AttachmentFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is set up here but the attachments box is left closed, since one test proves
        // that an older path works without it. The others call openBox().
        BoxStore::init(AppPaths::documentsDir());
        shell = window.addShell();
        page = new QWidget;
        pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(16, 16, 16, 16);
        shell->setRoot(page);
        window.show();
        // Stands in for the desktop: notes the local path and returns true as if the file had been
        // opened, so no outside program starts.
        DocumentLauncher::setOpenerForTests([this](const QUrl& url) {
            opened.push_back(url.toLocalFile());
            return true;
        });
    }
    void TearDown() override
    {
        // Both replacements are set through free or static calls and capture the fixture or a
        // test's locals by reference, so they have to be removed before those are gone.
        setFilePickerOverride({});
        DocumentLauncher::setOpenerForTests({});
        window.closeShell();
        BoxStore::closeAll();
    }
    // The page is the parent and owns the field. The stretch added below keeps the field at the
    // top at its own height, and the short event run lets the layout settle before sizes or
    // visibility are read.
    AttachmentPickerField* field(RecordAttachment value, bool imagesOnly = false)
    {
        auto* f = new AttachmentPickerField(QStringLiteral("Poliçe Ekle"), std::move(value), imagesOnly, page);
        pageLayout->addWidget(f);
        pageLayout->addStretch(1);
        processEventsFor(10);
        return f;
    }
    static std::shared_ptr<Box> openBox() { return BoxStore::openBox(kAttachmentsBox); }
    QString notice() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }
    // Waits up to two seconds for the preview to become the current page and returns null if
    // another page is still there, so callers check the result before using it.
    ImagePreviewScreen* previewShown()
    {
        waitFor([&] { return qobject_cast<ImagePreviewScreen*>(shell->currentPage()) != nullptr; }, 2000);
        return qobject_cast<ImagePreviewScreen*>(shell->currentPage());
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    QWidget* page = nullptr;
    QVBoxLayout* pageLayout = nullptr;
    // Paths given to the opener, in order. An empty list means nothing left the app.
    std::vector<QString> opened;
};

} // namespace

TEST_F(AttachmentFieldTest, AnOlderImagePathInsideTheFilesFolderIsShownAndPreviewedWithoutTheStore)
{
    // A value with a path and no file id is the older form of an attachment.
    const QString path = writeFile(filesFolder() + QStringLiteral("/sigorta/eski.png"), pngBytes(120, 80));
    AttachmentPickerField* f = field({std::nullopt, path, QStringLiteral("eski.png")});
    EXPECT_FALSE(BoxStore::isBoxOpen(kAttachmentsBox));
    // The glyph is a fallback: it is empty when the thumbnail shows the picture itself.
    EXPECT_TRUE(f->thumbnailGlyph().isEmpty());
    EXPECT_FALSE(f->thumbnail()->pixmap().isNull());
    EXPECT_EQ(f->nameLabel()->text(), QStringLiteral("eski.png"));
    f->previewButton()->click();
    ImagePreviewScreen* preview = previewShown();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->appBar()->title(), QStringLiteral("eski.png"));
    EXPECT_TRUE(opened.empty());
    // The preview reads the picture where it lies, so no copy for the desktop is made.
    EXPECT_FALSE(QDir(AppPaths::tempDir() + QStringLiteral("/rudo_ek")).exists());
}

TEST_F(AttachmentFieldTest, PathsOutsideTheFilesFolderOpenNothing)
{
    const QString outside = writeFile(AppPaths::tempDir() + QStringLiteral("/dis.png"), pngBytes(10, 10));
    QDir().mkpath(filesFolder());
    // The link lies inside the folder while its target does not, so a check on the written path
    // alone would let it through.
    const QString link = filesFolder() + QStringLiteral("/bag.png");
    ASSERT_TRUE(QFile::link(outside, link));
    // In turn: a system file, an ordinary file elsewhere, the link, a missing file inside the
    // folder, and a path that begins with the folder's name but climbs out of it through "..".
    // They share one message, so the user is not told which rule applied.
    for (const QString& path :
         {QStringLiteral("/etc/passwd"), outside, link, filesFolder() + QStringLiteral("/yok.pdf"),
          filesFolder() + QStringLiteral("/../dis.png")}) {
        SCOPED_TRACE(path.toStdString());
        auto* f = new AttachmentPickerField(QStringLiteral("Ek"), {std::nullopt, path, std::nullopt}, false, page);
        pageLayout->addWidget(f);
        // The names end in .png and .pdf, yet the plain document glyph appears: a path that is
        // refused or missing gets no type of its own.
        EXPECT_EQ(f->thumbnailGlyph(), QStringLiteral("description"));
        // Removes the message of the previous round. The text is the same in each, so an old one
        // would otherwise satisfy the check below.
        shell->snackBars()->hideMessage();
        test::runTask(f->preview());
        EXPECT_EQ(notice(), QStringLiteral("Ek dosyası bulunamadı."));
        delete f;
    }
    EXPECT_TRUE(opened.empty());
    // Just the root page is there, so no preview was pushed.
    EXPECT_EQ(shell->depth(), 1);
}

TEST_F(AttachmentFieldTest, PickingStoresTheFileOnceAndRefusalsShowTheirMessage)
{
    auto box = openBox();
    AttachmentPickerField* f = field({});
    EXPECT_EQ(f->pickButton()->text(), QStringLiteral("Poliçe Ekle"));
    std::vector<RecordAttachment> changes;
    QObject::connect(f, &AttachmentPickerField::changed, [&](const RecordAttachment& a) { changes.push_back(a); });

    // Cancelled: nothing changes.
    int dialogs = 0;
    // An empty optional is what the dialog returns when the user cancels.
    setFilePickerOverride([&](const PickFileRequest&) -> std::optional<QString> {
        ++dialogs;
        return std::nullopt;
    });
    QTest::mouseClick(f->pickButton(), Qt::LeftButton);
    processEventsFor(10);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(changes.empty());

    // An empty file: its message, nothing stored.
    const QString empty = writeFile(AppPaths::tempDir() + QStringLiteral("/secilen/bos.pdf"), {});
    setFilePickerOverride([&](const PickFileRequest&) -> std::optional<QString> { return empty; });
    test::runTask(f->pick());
    EXPECT_EQ(notice(), QStringLiteral("Dosya boş."));
    // The refusal comes before the write, so the box gains no record and changed is not emitted.
    EXPECT_EQ(box->length(), 0);
    EXPECT_TRUE(changes.empty());

    // While the dialog is open the field is busy: no second pick starts.
    const QString pdf = writeFile(AppPaths::tempDir() + QStringLiteral("/secilen/poliçe.pdf"), "%PDF-1.4 poliçe");
    dialogs = 0;
    QString busyText;
    PickFileRequest seen;
    // This runs in the middle of pick(), the one moment at which the busy text and the disabled
    // button can be observed.
    setFilePickerOverride([&](const PickFileRequest& request) -> std::optional<QString> {
        ++dialogs;
        seen = request;
        busyText = f->pickButton()->text();
        EXPECT_FALSE(f->pickButton()->isEnabled());
        // The nested pick has to return at once. If it opened a dialog it would run this function
        // again, and the count checked below would pass 1.
        test::runTask(f->pick());
        return pdf;
    });
    test::runTask(f->pick());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(busyText, QStringLiteral("Ekleniyor…"));
    EXPECT_EQ(seen.allowedExtensions, kDocumentExtensions);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].name, QStringLiteral("poliçe.pdf"));
    // New picks are kept by id; the path is left for older records.
    EXPECT_FALSE(changes[0].path.has_value());
    // The whole content can be read back from the box, so the record does not depend on the picked
    // file staying where it was.
    EXPECT_EQ(AttachmentStore::bytes(*changes[0].fileId), QByteArray("%PDF-1.4 poliçe"));
    EXPECT_EQ(f->thumbnailGlyph(), QStringLiteral("picture_as_pdf"));
    EXPECT_TRUE(f->previewButton()->isVisible());
    // No copy of the picked file was made anywhere.
    EXPECT_FALSE(QDir(filesFolder()).exists());

    // "Kaldır" clears the keys and deletes nothing.
    f->removeButton()->click();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[1].isSet());
    // The record with the old id may still be stored elsewhere in the form's data, so removal just
    // empties the field's value and the bytes stay in the box.
    EXPECT_EQ(box->length(), 1);
    EXPECT_TRUE(f->pickButton()->isVisible());

    // The same field limited to pictures has to ask the dialog for the image extensions instead of
    // the document ones.
    AttachmentPickerField* photos = field({}, true);
    setFilePickerOverride([&](const PickFileRequest& request) -> std::optional<QString> {
        seen = request;
        return std::nullopt;
    });
    test::runTask(photos->pick());
    EXPECT_EQ(seen.allowedExtensions, kImageExtensions);
}

TEST_F(AttachmentFieldTest, StoredPhotosPreviewInMemoryAndOtherFilesGoToTheDesktop)
{
    openBox();
    // The bytes are PNG under a .jpg name, and the preview opens all the same.
    const QString photo = AttachmentStore::put(pngBytes(640, 480), QStringLiteral("makbuz.jpg"));
    AttachmentPickerField* f = field({photo, std::nullopt, QStringLiteral("makbuz.jpg")});
    EXPECT_EQ(f->thumbnailGlyph(), QStringLiteral("image"));
    // A click on the thumbnail leads to the same preview as the button.
    QTest::mouseClick(f->thumbnail(), Qt::LeftButton);
    ImagePreviewScreen* preview = previewShown();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(QDir(AppPaths::tempDir() + QStringLiteral("/rudo_ek")).exists());
    // The wheel zooms about the pointer.
    const double fitted = preview->zoom();
    const QPoint centre = preview->view()->viewport()->rect().center();
    // Qt counts 120 units for one notch of a common wheel, so 240 is two notches away from the
    // user, which zooms in. The event is sent at the centre of the viewport, the place the zoom is
    // taken about.
    QWheelEvent wheel(centre, preview->view()->viewport()->mapToGlobal(centre), {}, {0, 240}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() delivers the event before it returns, so the new zoom can be read without
    // waiting.
    QApplication::sendEvent(preview->view()->viewport(), &wheel);
    EXPECT_GT(preview->zoom(), fitted);
    shell->pop();

    // A photo Qt cannot decode and a PDF: a private copy handed to the desktop.
    const QString heic = AttachmentStore::put("not a picture", QStringLiteral("IMG_1.heic"));
    const QString pdf = AttachmentStore::put("%PDF", QStringLiteral("sözleşme.pdf"));
    const QString exe = AttachmentStore::put("#!/bin/sh", QStringLiteral("kur.sh"));
    for (const QString& id : {heic, pdf, exe}) {
        // One field is reused for the three files; setValue() has to replace the earlier
        // attachment completely, or preview() would open the wrong one.
        f->setValue({id, std::nullopt, AttachmentStore::name(id)});
        test::runTask(f->preview());
    }
    // Three files were previewed and two reached the opener: the shell script was refused by its
    // type.
    ASSERT_EQ(opened.size(), 2u);
    // Each copy sits in a folder named after its id, so two attachments with the same file name
    // cannot overwrite one another, and the desktop program still sees the original name.
    EXPECT_EQ(opened[0], AppPaths::tempDir() + QStringLiteral("/rudo_ek/") + heic + QStringLiteral("/IMG_1.heic"));
    EXPECT_EQ(opened[1], AppPaths::tempDir() + QStringLiteral("/rudo_ek/") + pdf + QStringLiteral("/sözleşme.pdf"));
    EXPECT_EQ(notice(), QStringLiteral("Bu dosya türü açılamaz."));

    // The id has no record in the box. The name alone looks openable, but the lookup fails first
    // and gives its own message.
    f->setValue({QStringLiteral("silinmis"), std::nullopt, QStringLiteral("a.pdf")});
    test::runTask(f->preview());
    EXPECT_EQ(notice(), QStringLiteral("Ek veritabanında bulunamadı."));
    EXPECT_EQ(shell->depth(), 1);
}

TEST_F(AttachmentFieldTest, LooksRightWideAndNarrowAtLargerText)
{
    openBox();
    // Long enough to compete with the buttons for width in the 420 pixel window.
    const QString pdf = AttachmentStore::put("%PDF",
                                             QStringLiteral("Kasko poliçesi 2026 yenileme belgesi - Anadolu.pdf"));
    const QString image = writeFile(filesFolder() + QStringLiteral("/gider/fis.png"), pngBytes(300, 200));
    field({});
    auto* stored = new AttachmentPickerField(QStringLiteral("Belge Ekle"),
                                             {pdf, std::nullopt, AttachmentStore::name(pdf)}, false, page);
    auto* legacy = new AttachmentPickerField(QStringLiteral("Fiş Fotoğrafı"),
                                             {std::nullopt, image, QStringLiteral("fis.png")}, true, page);
    // field() left the empty field at index 0 and the stretch at index 1. Inserting at 1 and then
    // 2 puts both new fields between them, so the stretch stays last.
    pageLayout->insertWidget(1, stored);
    pageLayout->insertWidget(2, legacy);
    for (const double scale : {1.0, 1.3}) {
        // Lives for one round, so each size is drawn under its own look.
        test::ThemedLook look(scale);
        window.resize(scale > 1 ? 420 : 1000, scale > 1 ? 640 : 720);
        processEventsFor(30);
        // A button narrower than its size hint would have its text cut off, so the long file name
        // is what has to give way.
        for (QPushButton* b : {stored->previewButton(), stored->removeButton()})
            EXPECT_GE(b->width(), b->sizeHint().width());
        EXPECT_TRUE(test::saveScreenshot(&window, scale > 1 ? QStringLiteral("attachment_field_narrow_1_3")
                                                            : QStringLiteral("attachment_field")));
    }
    legacy->previewButton()->click();
    ImagePreviewScreen* preview = previewShown();
    ASSERT_NE(preview, nullptr);
    // The preview stays open across both rounds, so the second one also covers a resize while a
    // picture is showing.
    for (const double scale : {1.0, 1.3}) {
        test::ThemedLook look(scale);
        window.resize(scale > 1 ? 420 : 1000, scale > 1 ? 640 : 720);
        processEventsFor(30);
        EXPECT_TRUE(test::saveScreenshot(&window, scale > 1 ? QStringLiteral("image_preview_narrow_1_3")
                                                            : QStringLiteral("image_preview")));
    }
}
