// The stock-expiry form: validation, the tracking-code lookup (typed, from a
// reader's keys and from a DataMatrix image on the camera page) and saving.
#include "common/themed_look.h"
#include "core/tr_date.h"
#include "drugs/ui/barcode_scan_screen.h"
#include "expiry_test_support.h"
#include "office/expiry_repository.h"
#include "office/ui/expiry_form_screen.h"
#include "widgets/app_shell.h"
#include "widgets/file_dialogs.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#define ZX_USE_UTF8
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using namespace rudo;

namespace {

// The one "now" of these tests. It sets the clock and is passed to the form, so the preselected
// month 5 and year 2026 and the stored addedAt can be compared exactly.
const QDateTime kFormNow(QDate(2026, 5, 6), QTime(10, 0));
// The separator is a literal of its own because a hex escape takes in the hex digits that follow
// it: written as one piece with "17270331", it would swallow them. It also has to stand above
// kCode, which is built from it when the constants are initialised in order.
const QString kFormGS = QStringLiteral("\x1d");
// The tracking code of a box: prefix, GTIN, serial, separator, expiry 31.03.2027, lot.
const QString kCode = QStringLiteral("]d2010") + QStringLiteral("8699546090112") + QStringLiteral("21SN001") + kFormGS
                      + QStringLiteral("17270331") + QStringLiteral("10LOT7");

// Each test gets a fixed clock and a drug list with one drug. open() puts the form on top of an
// empty root page and keeps the task that yields the form's result. A shell depth of 2 therefore
// means the form is still open, and 1 means it has closed.
class ExpiryFormTest : public test::ExpiryTest {
protected:
    void SetUp() override
    {
        test::ExpiryTest::SetUp();
        test::applyTheme(1.0);
        TrClock::setNow(kFormNow);
        // The drug carries an earlier barcode, 8699546090999, so that a lookup of the old number
        // can be seen to lead to the current one.
        test::putDrugs({test::drugMap("8699546090112", "PAROL 500 MG TABLET",
                                      test::json(R"({"oldBarcodes":["8699546090999"]})"))});
        // The repository loads after the drugs are put in place; loaded earlier, it would not have
        // this one.
        PaidDrugRepository::instance().load();
        expiryBox();
    }
    void TearDown() override
    {
        // The shell goes first, so that the form is gone before the settings and the base fixture
        // beneath it are taken down.
        shell.reset();
        // The picker override and the theme outlive a test. Left as they are, the next one would
        // get this test's file path or its large text.
        setFilePickerOverride({});
        test::applyTheme(1.0);
        test::ExpiryTest::TearDown();
    }

    // Without an item the form adds a record; with one it edits that record. The narrow test
    // passes its own window size.
    ExpiryFormScreen* open(std::optional<ExpiryItem> item = std::nullopt, QSize size = QSize(1000, 720))
    {
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        shell->setRoot(new QWidget);
        shell->show();
        auto* form = new ExpiryFormScreen(std::move(item), kFormNow);
        // The task is kept on the heap so that a test can ask whether the form has closed and
        // fetch its result later, and so that a second open() can replace it.
        pushed = std::make_unique<QCoro::Task<QVariant>>(shell->push(form));
        test::processEventsFor(20);
        return form;
    }

    // setText puts the whole code in at once, separator included, and Return starts the lookup.
    // How single keys from a reader arrive is left to its own test.
    static void lookUp(ExpiryFormScreen* f, const QString& code)
    {
        f->barcodeField()->setText(code);
        QTest::keyClick(f->barcodeField(), Qt::Key_Return);
    }
    static QStringList years(ExpiryFormScreen* f)
    {
        QStringList out;
        for (int i = 0; i < f->yearBox()->count(); ++i)
            out << f->yearBox()->itemText(i);
        return out;
    }
    // Yields an empty string when no message is showing, so a test can compare the text without a
    // check of its own.
    QString snack() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }

    std::unique_ptr<AppShell> shell;
    // Holds the result of the form opened last. runTask takes the task by move, so it can be read
    // once for each open().
    std::unique_ptr<QCoro::Task<QVariant>> pushed;
};

// A black-on-white DataMatrix image of the text, with a quiet zone.
QImage dataMatrix(const QString& text)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::DataMatrix);
    writer.setMargin(10);
    // The picture takes its size from the returned matrix and not from the 300 asked for, so the
    // loops below stay within both.
    const ZXing::BitMatrix bits = writer.encode(text.toStdString(), 300, 300);
    QImage image(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            image.setPixel(x, y, bits.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

} // namespace

TEST_F(ExpiryFormTest, ValidatesTheNameAndTheQuantity)
{
    // Each pair is a text and whether it is accepted. The limits are 1 and 100000, so 0 and 100001
    // fall just outside. "1,5" is no whole number, and " 12 " passes because it is trimmed.
    const std::pair<const char*, bool> quantities[] = {{"0", false}, {"100001", false}, {"1,5", false}, {"abc", false},
                                                       {"", false},  {"100000", true},  {" 12 ", true}};
    for (const auto& [text, ok] : quantities)
        EXPECT_EQ(ExpiryFormScreen::validateQuantity(QString::fromUtf8(text)).has_value(), !ok) << text;
    // The text has three characters but one after trimming, which is below the minimum of two.
    EXPECT_EQ(ExpiryFormScreen::validateName(QStringLiteral(" a ")),
              QStringLiteral("Ürün adı en az 2 karakter olmalı."));
    EXPECT_FALSE(ExpiryFormScreen::validateName(QStringLiteral("ab")).has_value());

    ExpiryFormScreen* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("SKT Kaydı Ekle"));
    // A new form starts at the month and year of the clock.
    EXPECT_EQ(f->month(), 5);
    EXPECT_EQ(f->year(), 2026);
    // The years run from the one before the clock's to eight after it, ten in all.
    EXPECT_EQ(years(f), QStringList({"2025", "2026", "2027", "2028", "2029", "2030", "2031", "2032", "2033", "2034"}));
    EXPECT_EQ(f->quantityField()->text(), QStringLiteral("1"));
    f->nameField()->setText(QStringLiteral("a"));
    f->quantityField()->setText(QStringLiteral("1,5"));
    // Both fields are wrong, and one click must report both, not stop at the first.
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("exp-save")), Qt::LeftButton);
    EXPECT_EQ(f->nameError(), QStringLiteral("Ürün adı en az 2 karakter olmalı."));
    EXPECT_EQ(f->quantityError(), QStringLiteral("Adet 1 ile 100000 arasında olmalı."));
    EXPECT_EQ(expiryBox()->length(), 0);
    // The root and the form: a refused save does not close the page.
    EXPECT_EQ(shell->depth(), 2);
    EXPECT_TRUE(hasFieldError(f->nameField()));
    EXPECT_TRUE(hasFieldError(f->quantityField()));
    // Typing into a field takes its message and its frame away.
    QTest::keyClicks(f->nameField(), QStringLiteral("b"));
    EXPECT_FALSE(hasFieldError(f->nameField()));
    // Each message belongs to its own field, so typing in the name leaves the quantity marked.
    EXPECT_TRUE(hasFieldError(f->quantityField()));
}

TEST_F(ExpiryFormTest, TheLookupFillsWhatTheCodeHoldsAndTheDrugName)
{
    ExpiryFormScreen* f = open();
    // An empty field does nothing.
    lookUp(f, QStringLiteral("   "));
    // Spaces alone count as an empty field, so no lookup runs and the general help text stays.
    EXPECT_FALSE(f->lookupMessage().has_value());
    EXPECT_EQ(f->barcodeHelpText(),
              QStringLiteral("Kutunun karekodunu okutun: ilaç adı, SKT ve parti numarası kendiliğinden dolar."));

    // A name typed beforehand is replaced when the drug is found.
    f->nameField()->setText(QStringLiteral("yazılmış ad"));
    lookUp(f, kCode);
    // The field keeps the plain 13-digit barcode. The code holds it as 08699546090112, with a
    // leading 0 that fills it up to 14 digits.
    EXPECT_EQ(f->barcodeField()->text(), QStringLiteral("8699546090112"));
    EXPECT_EQ(f->nameField()->text(), QStringLiteral("PAROL 500 MG TABLET"));
    // The expiry 270331 reads as year, month, day: 2027, 03 and 31. The form keeps the month and
    // the year.
    EXPECT_EQ(f->monthBox()->currentText(), QStringLiteral("03"));
    EXPECT_EQ(f->yearBox()->currentText(), QStringLiteral("2027"));
    EXPECT_EQ(f->lotField()->text(), QStringLiteral("LOT7"));
    EXPECT_EQ(f->lookupMessage(),
              QStringLiteral("Bulundu: PAROL 500 MG TABLET · karekoddan alındı: SKT 03/2027, parti LOT7"));
    // The result of a lookup takes the place of the help text under the field.
    EXPECT_EQ(f->barcodeHelpText(), f->lookupMessage());
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("expiry_form_found")));

    // A typed lot stays; an old plain barcode gives the current one and leaves the date alone.
    f->lotField()->setText(QStringLiteral("ELLE"));
    lookUp(f, QStringLiteral("8699546090999"));
    // The earlier barcode ending in 999 is replaced by the drug's current one.
    EXPECT_EQ(f->barcodeField()->text(), QStringLiteral("8699546090112"));
    EXPECT_EQ(f->lotField()->text(), QStringLiteral("ELLE"));
    // The month is still the one from the tracking code before, as a plain barcode carries no
    // date.
    EXPECT_EQ(f->month(), 3);
    EXPECT_EQ(f->lookupMessage(), QStringLiteral("Bulundu: PAROL 500 MG TABLET"));

    // Not in the drug list: plain, and with an expiry and a lot.
    lookUp(f, QStringLiteral("1234567890128"));
    EXPECT_EQ(f->lookupMessage(), QStringLiteral("Bu barkod İlaç Veritabanı'nda bulunamadı; adı elle yazın."));
    // The lot typed by hand is removed, so the field is empty when the next code brings X9.
    f->lotField()->clear();
    // The same fields written with their prefixes in brackets. 470930 gives 09/2047, and the
    // barcode is in no drug record, so the name is left to the user.
    lookUp(f, QStringLiteral("(01)08600000000001(17)470930(10)X9"));
    EXPECT_EQ(f->barcodeField()->text(), QStringLiteral("8600000000001"));
    EXPECT_EQ(f->lookupMessage(), QStringLiteral("Karekoddan alındı: SKT 09/2047, parti X9. Barkod İlaç "
                                                 "Veritabanı'nda yok; adı elle yazın."));
    // Two decades ahead: the year is added at the end and selected.
    EXPECT_EQ(years(f).last(), QStringLiteral("2047"));
    // The ten usual years plus 2047; the years between are not filled in.
    EXPECT_EQ(years(f).size(), 11);
    EXPECT_EQ(f->yearBox()->currentText(), QStringLiteral("2047"));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("expiry_form_not_found")));
}

TEST_F(ExpiryFormTest, AReaderTypesTheSeparatorIntoTheField)
{
    ExpiryFormScreen* f = open();
    f->barcodeField()->setFocus();
    QTest::keyClicks(f->barcodeField(), QStringLiteral("0108699546090112") + QStringLiteral("21SN"));
    // A reader that acts as a keyboard sends the separator as Ctrl+] with the control character as
    // its text. A line edit does not insert such a key by itself, so the form has to.
    QKeyEvent gs(QEvent::KeyPress, Qt::Key_BracketRight, Qt::ControlModifier, kFormGS);
    QApplication::sendEvent(f->barcodeField(), &gs);
    QTest::keyClicks(f->barcodeField(), QStringLiteral("17270331"));
    // Without the separator the serial would have no end, and 17270331 would read as more of it
    // instead of as the expiry.
    EXPECT_EQ(f->barcodeField()->text(),
              QStringLiteral("0108699546090112") + QStringLiteral("21SN") + kFormGS + QStringLiteral("17270331"));
    QTest::keyClick(f->barcodeField(), Qt::Key_Return);
    EXPECT_EQ(f->month(), 3);
    EXPECT_EQ(f->year(), 2027);
    EXPECT_EQ(f->nameField()->text(), QStringLiteral("PAROL 500 MG TABLET"));
}

TEST_F(ExpiryFormTest, AnImageReadOnTheCameraPageFillsTheForm)
{
    const QString path = QDir(test::tempDir()).filePath(QStringLiteral("karekod.png"));
    ASSERT_TRUE(dataMatrix(kCode).save(path));
    // Stands in for the file dialog and answers with the saved picture. The path is captured by
    // value because the override is kept and called later.
    setFilePickerOverride([path](const PickFileRequest&) -> std::optional<QString> { return path; });
    ExpiryFormScreen* f = open();
    f->findChild<QAction*>(QStringLiteral("exp-scan"))->trigger();
    CameraScanPage* page = nullptr;
    // The page opens after the action returns. The condition also stores the pointer, so page is
    // set once the wait succeeds.
    ASSERT_TRUE(test::waitFor([&] { return (page = qobject_cast<CameraScanPage*>(shell->currentPage())); }));
    page->findChild<QPushButton*>(QStringLiteral("imageFileButton"))->click();
    // Waits for both the return to the form and the message, since the code is looked up once the
    // camera page has handed it back.
    ASSERT_TRUE(test::waitFor([&] { return shell->currentPage() == f && f->lookupMessage().has_value(); }));
    EXPECT_EQ(f->barcodeField()->text(), QStringLiteral("8699546090112"));
    EXPECT_EQ(f->lotField()->text(), QStringLiteral("LOT7"));
    // The same message as for the typed code: the picture ends in the same lookup.
    EXPECT_EQ(f->lookupMessage(),
              QStringLiteral("Bulundu: PAROL 500 MG TABLET · karekoddan alındı: SKT 03/2027, parti LOT7"));
}

TEST_F(ExpiryFormTest, SavingWritesTheRecordAndClosesWithTrue)
{
    ExpiryFormScreen* f = open();
    // The lookup fills barcode, name, date and lot; the other fields are set by hand below.
    lookUp(f, kCode);
    // The highest quantity allowed, carried through a real save.
    f->quantityField()->setText(QStringLiteral("100000"));
    f->locationField()->setText(QStringLiteral("  Raf 3 "));
    f->noteField()->setPlainText(QStringLiteral("iade edilecek"));
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("exp-save")), Qt::LeftButton);
    // The task becomes ready when the form closes, and its value true tells the caller that
    // something was saved.
    ASSERT_TRUE(test::waitFor([&] { return pushed->isReady(); }));
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    const auto all = ExpiryRepository().all();
    ASSERT_EQ(all.size(), 1u);
    // A copy, because the saved record is needed again after the box has been rewritten.
    const ExpiryItem saved = all.front();
    EXPECT_EQ(saved.name, QStringLiteral("PAROL 500 MG TABLET"));
    EXPECT_EQ(saved.barcode, QStringLiteral("8699546090112"));
    EXPECT_EQ(saved.lot, QStringLiteral("LOT7"));
    EXPECT_EQ(saved.quantity, 100000);
    EXPECT_EQ(saved.month, 3);
    EXPECT_EQ(saved.year, 2027);
    EXPECT_EQ(saved.location, QStringLiteral("Raf 3"));
    EXPECT_EQ(saved.note, QStringLiteral("iade edilecek"));
    EXPECT_EQ(saved.addedAt, kFormNow);

    // Editing keeps the id and the time it was added.
    TrClock::setNow(kFormNow.addDays(3));
    f = open(saved);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Kaydı Düzenle"));
    EXPECT_EQ(f->quantityField()->text(), QStringLiteral("100000"));
    f->nameField()->setText(QStringLiteral("Parol"));
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("exp-save")), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return shell->depth() == 1; }));
    const auto again = ExpiryRepository().all();
    // Still one record, so the edit replaced the stored one and did not add a second.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front().id, saved.id);
    EXPECT_EQ(again.front().addedAt, kFormNow);
    EXPECT_EQ(again.front().name, QStringLiteral("Parol"));
}

TEST_F(ExpiryFormTest, ALockedBoxKeepsTheFormOpenAndFilled)
{
    // Locked before the form opens. The form still opens and can be filled, and the refusal comes
    // on saving.
    lockExpiryBox();
    ExpiryFormScreen* f = open();
    f->nameField()->setText(QStringLiteral("Örnek şurup"));
    f->quantityField()->setText(QStringLiteral("4"));
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("exp-save")), Qt::LeftButton);
    EXPECT_EQ(snack(),
              QStringLiteral("Kaydedilemedi: Stok/SKT kutusu açık değil; kişisel veriler bu oturumda kilitli."));
    EXPECT_EQ(shell->currentPage(), f);
    // The input stays in the fields, so nothing has to be typed again.
    EXPECT_EQ(f->nameField()->text(), QStringLiteral("Örnek şurup"));
    EXPECT_EQ(f->quantityField()->text(), QStringLiteral("4"));
}

TEST_F(ExpiryFormTest, LooksRightNarrowWithLargeText)
{
    test::applyTheme(1.3);
    ExpiryFormScreen* f = open(std::nullopt, QSize(420, 720));
    lookUp(f, QStringLiteral("(01)08600000000001(17)470930(10)X9"));
    // With the name emptied, the save fails, so the picture shows the long lookup message and a
    // field error together in the narrow window.
    f->nameField()->clear();
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("exp-save")), Qt::LeftButton);
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("expiry_form_narrow")));
}
