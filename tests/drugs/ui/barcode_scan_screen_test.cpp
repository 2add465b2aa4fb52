// The barcode page (USB reader field) and the camera page, driven with
// generated barcode images through the image-file reader.
#include "common/test_support.h"
#include "common/themed_look.h"
#include "drugs/barcode_scanner.h"
#include "drugs/drug_test_support.h"
#include "drugs/ui/barcode_scan_screen.h"
#include "drugs/ui/camera_feed.h"
#include "drugs/ui/paid_drug_detail_screen.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/file_dialogs.h"

#include <QCameraDevice>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#define ZX_USE_UTF8
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using namespace rudo;

namespace {

using test::applyTheme;
using test::drugMap;
using test::json;

// The 14 digits after (01) are the EAN-13 code 8699546090112 with a leading zero. This lets the
// DataMatrix cases lead to the same stored drug as the EAN-13 ones.
const QString kGs1 = QStringLiteral("(01)08699546090112(17)271231(10)AB12(21)XYZ987");

// A black-on-white image of the code, with a quiet zone.
QImage codeImage(ZXing::BarcodeFormat format, const QString& text, int width, int height)
{
    ZXing::MultiFormatWriter writer(format);
    writer.setMargin(10);
    const ZXing::BitMatrix bits = writer.encode(text.toStdString(), width, height);
    // The size is taken from the matrix and not from the width and height asked for, so the loops
    // below fill exactly the pixels the writer produced.
    QImage image(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            image.setPixel(x, y, bits.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

// The file type follows from the extension in the name. The check is an EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value.
QString saveImage(const QImage& image, const QString& name)
{
    const QString path = QDir(test::tempDir()).filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

// Each test starts with one stored drug, 8699546090112, so that code opens a card and any other
// gives the error text.
class BarcodeScanTest : public test::DrugTest {
protected:
    void SetUp() override
    {
        test::DrugTest::SetUp();
        applyTheme(1.0);
        // The drug must be stored before load is called, otherwise the repository would be filled
        // without it.
        test::putDrugs({drugMap("8699546090112", "PAROL 500 MG TABLET", json(R"({"category":"Beşeri"})"))});
        PaidDrugRepository::instance().load();
    }
    void TearDown() override
    {
        // The window goes first, before the theme and the base fixture are reset, so that no page
        // is still open while they change. The scale is set back to 1.0 because one test below
        // raises it.
        shell.reset();
        applyTheme(1.0);
        test::DrugTest::TearDown();
    }

    // Every call builds a new shell and drops the earlier one, so a page pointer from a previous
    // call must not be used afterwards.
    BarcodeScanScreen* open(QSize size = QSize(1000, 720))
    {
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        auto* screen = new BarcodeScanScreen;
        shell->setRoot(screen);
        shell->show();
        test::processEventsFor(10);
        return screen;
    }

    // Opens the camera page over the barcode page and answers its file dialog
    // with path.
    CameraScanPage* openCamera(BarcodeScanScreen* screen, const QString& path)
    {
        // The path is captured by value because the dialog callback runs only later, when the
        // image button is clicked and this function has long returned. Tests that never click the
        // button can pass an empty path.
        setFilePickerOverride([path](const PickFileRequest& request) -> std::optional<QString> {
            EXPECT_EQ(request.allowedExtensions, QStringList({QStringLiteral("png"), QStringLiteral("jpg"),
                                                              QStringLiteral("jpeg"), QStringLiteral("bmp")}));
            return path;
        });
        // The button is found by its visible text. If that text changes, nothing is clicked, the
        // cast below gives null, and the callers stop at their ASSERT_TRUE(page).
        for (QPushButton* b : screen->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Kamerayla okut"))
                b->click();
        test::processEventsFor(10);
        return qobject_cast<CameraScanPage*>(shell->currentPage());
    }

    std::unique_ptr<AppShell> shell;
};

TEST_F(BarcodeScanTest, UsbReaderOpensTheCardOrShowsTheErrorWithAnEmptyFocusedField)
{
    BarcodeScanScreen* s = open();
    // A USB reader types like a keyboard and ends with Return, which these two calls imitate. The
    // spaces around 123 are gone in the error text.
    QTest::keyClicks(s->field(), QStringLiteral(" 123 "));
    QTest::keyClick(s->field(), Qt::Key_Return);
    EXPECT_EQ(s->errorText(), QStringLiteral("\"123\" barkodu İlaç Veritabanı'nda bulunamadı."));
    // The field is emptied and keeps the focus after a failure, so the next scan does not add its
    // digits to the old ones or go to another widget.
    EXPECT_TRUE(s->field()->text().isEmpty());
    EXPECT_EQ(s->focusWidget(), s->field());
    EXPECT_EQ(shell->depth(), 1);
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("barcode_error")));

    QTest::keyClicks(s->field(), QStringLiteral("8699546090112"));
    QTest::keyClick(s->field(), Qt::Key_Return);
    // The card may open a little after the key press, hence the wait. Depth 2 means it lies
    // directly over the barcode page.
    ASSERT_TRUE(test::waitFor([&] { return shell->depth() == 2; }));
    EXPECT_TRUE(qobject_cast<PaidDrugDetailScreen*>(shell->currentPage()));
    EXPECT_TRUE(s->field()->text().isEmpty());
    EXPECT_TRUE(s->errorText().isEmpty());

    // Blank input is ignored: no second card is opened and the depth stays at 2.
    s->lookUp(QStringLiteral("   "));
    EXPECT_EQ(shell->depth(), 2);
}

TEST_F(BarcodeScanTest, DecoderReadsEan13AndGs1DataMatrix)
{
    EXPECT_EQ(decodeBarcodes(codeImage(ZXing::BarcodeFormat::EAN13, QStringLiteral("8699546090112"), 400, 150)),
              QStringList{QStringLiteral("8699546090112")});
    // The brackets are part of the encoded text here, so the decoder has to return the string
    // unchanged.
    EXPECT_EQ(decodeBarcodes(codeImage(ZXing::BarcodeFormat::DataMatrix, kGs1, 300, 300)), QStringList{kGs1});
    // A new QImage has undefined pixels, so it is filled before use. An image without a code and a
    // null image both give an empty list.
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(decodeBarcodes(blank).isEmpty());
    EXPECT_TRUE(decodeBarcodes(QImage()).isEmpty());
}

TEST_F(BarcodeScanTest, ImageFileOnTheCameraPageOpensTheDrug)
{
    // Both formats take the same way from a file through the camera page to the card; only the
    // picture and the text differ.
    const struct {
        ZXing::BarcodeFormat format;
        QString text;
        int w, h;
    } cases[] = {{ZXing::BarcodeFormat::EAN13, QStringLiteral("8699546090112"), 400, 150},
                 {ZXing::BarcodeFormat::DataMatrix, kGs1, 300, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        BarcodeScanScreen* s = open();
        const QString path = saveImage(codeImage(c.format, c.text, c.w, c.h), QStringLiteral("code.png"));
        CameraScanPage* page = openCamera(s, path);
        ASSERT_TRUE(page);
        page->findChild<QPushButton*>(QStringLiteral("imageFileButton"))->click();
        ASSERT_TRUE(test::waitFor([&] { return qobject_cast<PaidDrugDetailScreen*>(shell->currentPage()); }));
        // The camera page is gone from the stack by now: depth 2 is the barcode page with the card
        // on it, not a third level.
        EXPECT_EQ(shell->depth(), 2);
        EXPECT_TRUE(s->errorText().isEmpty());
        shell.reset();
    }
}

TEST_F(BarcodeScanTest, CameraPageReturnsTheFirstCodeOnceAndNothingOnBack)
{
    BarcodeScanScreen* s = open();
    CameraScanPage* page = openCamera(s, QString());
    ASSERT_TRUE(page);
    // The empty text is skipped, so the first code of this detection is "123".
    page->handleDetection({QString(), QStringLiteral("123")});
    // This second call comes before any events have run, while the page is still there. Its code
    // is a stored drug, so if it were accepted a card would open and the depth would be 2 instead
    // of 1.
    page->handleDetection({QStringLiteral("8699546090112")});
    ASSERT_TRUE(test::waitFor([&] { return shell->depth() == 1; }));
    // Gives a late result time to show itself before the depth is checked again.
    test::processEventsFor(10);
    EXPECT_EQ(shell->depth(), 1) << "the second detection opened nothing";
    EXPECT_EQ(s->errorText(), QStringLiteral("\"123\" barkodu İlaç Veritabanı'nda bulunamadı."));

    // A successful lookup clears the error left by "123". Without this step the last check could
    // not tell whether going back had set an error.
    s->lookUp(QStringLiteral("8699546090112"));
    ASSERT_TRUE(test::waitFor([&] { return shell->depth() == 2; }));
    shell->pop();
    test::processEventsFor(10);
    page = openCamera(s, QString());
    ASSERT_TRUE(page);
    // Leaving by the back button hands over no code, so neither a card nor an error may follow.
    page->findChild<AppBar*>()->backButton()->click();
    ASSERT_TRUE(test::waitFor([&] { return shell->depth() == 1; }));
    test::processEventsFor(10);
    EXPECT_EQ(shell->depth(), 1);
    EXPECT_TRUE(s->errorText().isEmpty());
}

TEST_F(BarcodeScanTest, CameraPageErrorsKeepThePageOpen)
{
    BarcodeScanScreen* s = open();
    const QString blankPath = [] {
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        return saveImage(blank, QStringLiteral("blank.png"));
    }();
    // The name ends in .png but the content is text, so the failure comes from reading the image
    // and not from the file's name.
    const QString notImage = QDir(test::tempDir()).filePath(QStringLiteral("note.png"));
    {
        // The inner scope closes the file, which writes its bytes to disk before the page reads
        // it.
        QFile f(notImage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image");
    }
    CameraScanPage* page = openCamera(s, blankPath);
    ASSERT_TRUE(page);
    // The missing-camera text can be checked only on a computer without one. With a camera the
    // page may show something else, so the check is skipped.
    if (QMediaDevices::videoInputs().isEmpty()) {
        EXPECT_EQ(page->errorText(), QStringLiteral("Kamera açılamadı: bu bilgisayarda kamera bulunamadı."));
    }
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("camera_page_error")));
    auto* file = page->findChild<QPushButton*>(QStringLiteral("imageFileButton"));
    file->click();
    // The result of the blank image is waited for, as it may arrive after the click.
    ASSERT_TRUE(test::waitFor([&] { return page->errorText() == QStringLiteral("Görüntüde barkod bulunamadı."); }));
    // The file is passed in directly because the dialog override above always answers with the
    // blank image. Here the error is expected as soon as the call returns.
    page->readImageFile(notImage);
    EXPECT_EQ(page->errorText(), QStringLiteral("Görüntü açılamadı."));
    EXPECT_EQ(shell->currentPage(), page);
    // The page has not handed over a result, so after both errors it can still take a code.
    EXPECT_FALSE(page->returned());
}

TEST(CameraFailureTextTest, EveryReasonIsTurkishAndOnlyPermissionAsksToCheckIt)
{
    const QString general = QStringLiteral("Kamera açılamadı: kamerada bir hata oluştu.");
    // Statuses without a text of their own, including opened and a value outside the enum, fall
    // back to the general sentence instead of an empty one.
    const std::pair<CameraStatus, QString> cases[] = {
        {CameraStatus::noCamera, QStringLiteral("Kamera açılamadı: bu bilgisayarda kamera bulunamadı.")},
        {CameraStatus::permissionDenied,
         QStringLiteral("Kamera açılamadı: kameraya erişim izni yok. Kamera iznini kontrol edin.")},
        {CameraStatus::busy, QStringLiteral("Kamera açılamadı: kamera başka bir program tarafından kullanılıyor. O "
                                            "programı kapatıp yeniden deneyin.")},
        {CameraStatus::moduleMissing, QStringLiteral("Kamera açılamadı: kamera bileşeni yüklenemedi.")},
        {CameraStatus::failed, general},
        {CameraStatus::opened, general},
        {static_cast<CameraStatus>(99), general}, // a reason this page does not know
    };
    for (const auto& [status, text] : cases) {
        SCOPED_TRACE(static_cast<int>(status));
        EXPECT_EQ(cameraFailureText(status), text);
        // The word "iznini" belongs to the request to check the permission, so it must appear for
        // permissionDenied and be missing for every other status.
        EXPECT_EQ(text.contains(QStringLiteral("iznini")), status == CameraStatus::permissionDenied);
    }
}

TEST_F(BarcodeScanTest, LooksRightNarrowWithLargeText)
{
    // The larger scale is set before the pages are built, so that they are laid out with it from
    // the start.
    applyTheme(1.3);
    BarcodeScanScreen* s = open(QSize(420, 720));
    // The 17-digit code is not the stored one, so the page shows the error text with a long number
    // in a window only 420 wide.
    s->lookUp(QStringLiteral("86995460901129999"));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("barcode_narrow")));
    openCamera(s, QString());
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("camera_page_narrow")));
}

} // namespace
