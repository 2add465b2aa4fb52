// The SGK period screen and the Medula detail form.
#include "sgk_ui_support.h"

#include "core/tr_date.h"
#include "personal/attachment_store.h"
#include "personal/personal_record_boxes.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/sgk_medula_form_screen.h"
#include "sgk/ui/sgk_period_screen.h"
#include "widgets/file_dialogs.h"
#include "widgets/snack_bar.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// The fixed "now" of these tests, also used as the date of every record the helpers build.
const QDateTime kPeriodNow(QDate(2025, 6, 10), QTime(9, 0));
const QString kKey = QStringLiteral("2025-02");

// Builds an invoice of period kKey. The id equals the invoice number, and without fileNo no Medula
// detail can be matched to it. The count of 3 and the examination share of 100,05 are relied on by
// the form test at the end: the first is taken over into a new detail, the second is what the
// typed shares are checked against.
SgkInvoice inv(const QString& no, double total, std::optional<QString> fileNo = {})
{
    SgkInvoice i;
    i.id = no;
    i.invoiceNo = no;
    i.period = kKey;
    i.totalPayable = total;
    i.fileNo = fileNo;
    i.invoiceDate = kPeriodNow;
    i.createdAt = kPeriodNow;
    i.group = SgkInvoiceGroup::aGrubu;
    i.prescriptionCount = 3;
    i.examinationShareTotal = 100.05;
    return i;
}

// A payment with an invoice number is a prescription payment of that invoice. Without one it
// becomes a month-end share payment, which belongs to a period at most through the period
// argument.
SgkPayment pay(const QString& id, double amount, std::optional<QString> no, std::optional<QString> period = {})
{
    SgkPayment p;
    p.id = id;
    p.amount = amount;
    p.invoiceNo = no;
    p.period = period;
    p.date = kPeriodNow;
    p.createdAt = kPeriodNow;
    p.kind = no ? SgkPaymentKind::receteBedeli : SgkPaymentKind::aySonuKatilimPayi;
    return p;
}

// The detail meets its invoice through fileNo. The id is derived from it, so details of different
// files get different ids.
SgkMedulaDetail detail(const QString& fileNo, double finalPayable)
{
    SgkMedulaDetail d;
    d.id = QStringLiteral("d-") + fileNo;
    d.fileNo = fileNo;
    d.finalPayable = finalPayable;
    d.createdAt = kPeriodNow;
    return d;
}

class SgkPeriodTest : public test::SgkScreenTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, then the clock is pinned, so that dates on the screen do
        // not depend on the day of the run. The attachments box is opened here because the attach
        // test stores files.
        SgkScreenTest::SetUp();
        TrClock::setNow(kPeriodNow);
        BoxStore::openBox(kAttachmentsBox);
    }
    void TearDown() override
    {
        // The override is global and the attach test's pickers capture its locals by reference, so
        // it must be gone before the next test can pick a file.
        setFilePickerOverride({});
        SgkScreenTest::TearDown();
    }
    // Reads the state label of one invoice tile, looked up anew on each call so that it also works
    // after a reload. A missing tile gives an empty string, which fails the comparison with any
    // expected state.
    static QString stateOf(QWidget* screen, const QString& no)
    {
        auto* tile = screen->findChild<QWidget*>(QStringLiteral("sgk-fatura-") + no);
        return tile ? tile->findChild<QLabel*>(QStringLiteral("durum"))->text() : QString();
    }
    SgkRepository repo;
};

} // namespace

TEST_F(SgkPeriodTest, UnpaidInvoicesAreAllStillOwed)
{
    for (const char* no : {"SGK1", "SGK2", "SGK3"})
        repo.saveInvoice(inv(QString::fromLatin1(no), 100));
    auto* screen = open(new SgkPeriodScreen(kKey));
    test::saveScreenshot(screen, QStringLiteral("sgk_period_unpaid"));
    for (const char* no : {"SGK1", "SGK2", "SGK3"})
        EXPECT_EQ(stateOf(screen, QString::fromLatin1(no)), QStringLiteral("Ödeme bekliyor"));
    EXPECT_TRUE(test::showsText(screen, QStringLiteral("Bekleyen")));
    EXPECT_TRUE(test::showsText(screen, QStringLiteral("Fatura son gönderim: 07.03.2025")));
    // Neither section may appear: no payment lacks an invoice and no Medula detail with a
    // deduction was saved.
    EXPECT_FALSE(test::showsText(screen, QStringLiteral("Diğer ödemeler")));
    EXPECT_FALSE(test::showsText(screen, QStringLiteral("Kesintiler")));
    // The first amount label is the sum of the three unpaid invoices: 3 x 100 = 300,00 TL.
    EXPECT_EQ(screen->findChildren<QLabel*>(QStringLiteral("tutar")).first()->text(), QStringLiteral("300,00 TL"));

    // No record has this period, so the screen has to say so instead of showing empty sections.
    auto* none = open(new SgkPeriodScreen(QStringLiteral("2020-01")));
    EXPECT_TRUE(test::showsText(none, QStringLiteral("Bu döneme ait kayıt bulunamadı.")));
}

TEST_F(SgkPeriodTest, TileStatesDifferencesPoolAndDeductions)
{
    repo.saveInvoice(inv(QStringLiteral("SGK1"), 1000, QStringLiteral("f1")));
    repo.saveInvoice(inv(QStringLiteral("SGK2"), 900, QStringLiteral("f2")));
    repo.saveInvoice(inv(QStringLiteral("SGK3"), 800));
    // The payment of SGK1 is 1000, so the difference is 0,004 TL. That is less than a kuruş and
    // has to count as reconciled.
    SgkMedulaDetail d1 = detail(QStringLiteral("f1"), 1000.004);
    // SGK2 is paid 900 against 912,50 in Medula: 12,50 TL are missing. The deduction of 40 is
    // shown in its own section and does not alter that difference.
    SgkMedulaDetail d2 = detail(QStringLiteral("f2"), 912.5);
    d2.prescriptionDeduction = 40;
    repo.saveMedula(d1);
    repo.saveMedula(d2);
    repo.savePayment(pay(QStringLiteral("a"), 1000, QStringLiteral("SGK1")));
    repo.savePayment(pay(QStringLiteral("b"), 900, QStringLiteral("SGK2")));
    // SGK3 is paid in full but has no file number and so no detail; payment alone does not make an
    // invoice reconciled.
    repo.savePayment(pay(QStringLiteral("c"), 800, QStringLiteral("SGK3")));
    // Tied to the period but to no invoice, so it lands in the pool under "Diğer ödemeler".
    repo.savePayment(pay(QStringLiteral("d"), 55, std::nullopt, kKey));
    auto* screen = open(new SgkPeriodScreen(kKey));
    processEventsFor(20);
    test::saveScreenshot(screen, QStringLiteral("sgk_period_states"));
    EXPECT_EQ(stateOf(screen, QStringLiteral("SGK1")), QStringLiteral("Mutabık"));
    EXPECT_EQ(stateOf(screen, QStringLiteral("SGK2")), QStringLiteral("Fark var"));
    EXPECT_EQ(stateOf(screen, QStringLiteral("SGK3")), QStringLiteral("Medula detayı gerekiyor"));
    EXPECT_TRUE(test::showsText(screen->findChild<QWidget*>(QStringLiteral("sgk-fatura-SGK2")),
                                QStringLiteral("Eksik: 12,50 TL")));
    EXPECT_FALSE(test::showsText(screen->findChild<QWidget*>(QStringLiteral("sgk-fatura-SGK1")),
                                 QStringLiteral("Fazla: 0,00 TL")));
    EXPECT_TRUE(test::showsText(screen, QStringLiteral("Diğer ödemeler")));
    EXPECT_TRUE(test::showsText(screen, QStringLiteral("Faturaya bağlı olmayan ödemeler")));
    EXPECT_TRUE(test::showsText(screen, QStringLiteral("Ay sonu katılım payı")));
    EXPECT_TRUE(test::showsText(screen, QStringLiteral("Kesintiler")));
    EXPECT_TRUE(test::showsText(screen, QStringLiteral("Kesinti: 40,00 TL")));
    // SGK2 still lacks 12,50; the pool of 55 covers it.
    EXPECT_TRUE(test::showsText(screen, QStringLiteral("Tahsil edildi")));
}

TEST_F(SgkPeriodTest, MedulaFormFromATileReloadsThePeriod)
{
    repo.saveInvoice(inv(QStringLiteral("SGK1"), 1000, QStringLiteral("f1")));
    // An invoice without a file number: its tile must refuse to open the form, as a detail saved
    // there could not be matched.
    repo.saveInvoice(inv(QStringLiteral("SGK0"), 10));
    repo.savePayment(pay(QStringLiteral("a"), 900, QStringLiteral("SGK1")));
    auto* screen = open(new SgkPeriodScreen(kKey));
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("sgk-fatura-SGK0")), Qt::LeftButton);
    EXPECT_EQ(shell->snackBars()->currentText(),
              QStringLiteral("Bu faturada dosya numarası yok; Medula detayı eşleştirilemez."));
    // Still the period screen on top; a third level would mean that the form had opened.
    EXPECT_EQ(shell->depth(), 2);

    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("sgk-fatura-SGK1")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 3; }));
    auto* form = qobject_cast<SgkMedulaFormScreen*>(shell->currentPage());
    ASSERT_TRUE(form);
    test::saveScreenshot(form, QStringLiteral("sgk_medula_form"));
    // Money fields take digits as kuruş, so 90000 is 900,00 TL. This equals the payment of 900,
    // not the invoice total of 1000: the state compares the payment with Medula's final amount.
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("medula-son-odenecek")), QStringLiteral("90000"));
    test::runTask(form->save());
    // Saving closes the form. Only then does the period screen below reload, and the events must
    // run before the tile is read again.
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 2; }));
    processEventsFor(20);
    EXPECT_EQ(stateOf(screen, QStringLiteral("SGK1")), QStringLiteral("Mutabık"));
}

TEST_F(SgkPeriodTest, AttachingChecksTheTypeAndTheStore)
{
    repo.saveInvoice(inv(QStringLiteral("SGK1"), 1000));
    auto* screen = open(new SgkPeriodScreen(kKey));
    // Writes a file into the test's temporary directory and returns its path. The QFile is closed
    // when the lambda returns, so the bytes are on disk before the screen opens the path.
    const auto write = [](const QString& name, const QByteArray& bytes) {
        const QString path = QDir(test::tempDir()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    // The file has content, so only its type can be the reason for the refusal.
    setFilePickerOverride(
        [&](const PickFileRequest&) { return std::optional<QString>(write(QStringLiteral("x.sh"), "x")); });
    test::runTask(screen->attach(repo.invoices().at(0)));
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Bu dosya türü eklenemez."));
    // The type is allowed here, so the check for an empty file is the one that answers.
    setFilePickerOverride(
        [&](const PickFileRequest&) { return std::optional<QString>(write(QStringLiteral("bos.pdf"), "")); });
    test::runTask(screen->attach(repo.invoices().at(0)));
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Dosya boş."));
    // Covers both refusals: neither may leave a file id on the stored invoice.
    EXPECT_FALSE(repo.invoices().at(0).attachmentFileId.has_value());

    setFilePickerOverride(
        [&](const PickFileRequest&) { return std::optional<QString>(write(QStringLiteral("fatura.pdf"), "%PDF")); });
    // The invoice is read from the repository again for each attempt, so attach starts from the
    // stored state. Four bytes are enough here: the content need not be a complete PDF.
    test::runTask(screen->attach(repo.invoices().at(0)));
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("fatura.pdf eklendi."));
    EXPECT_EQ(repo.invoices().at(0).attachmentName, QStringLiteral("fatura.pdf"));
    processEventsFor(20);
    // The document button appears on the tile after the reload, hence the events processed before
    // this lookup.
    auto* doc = screen->findChild<QToolButton*>(QStringLiteral("sgk-ek-SGK1"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->toolTip(), QStringLiteral("fatura.pdf"));
}

TEST(SgkMedulaForm, ShareWarningsAndWhatASaveKeeps)
{
    // A gap of 0,01 passes as rounding, one of 0,05 is reported. With a sum of 0 there is no
    // warning even against 50, since no share has been entered yet.
    EXPECT_EQ(SgkMedulaFormScreen::checkTotal(QStringLiteral("Muayene"), 100, 100.01), std::nullopt);
    EXPECT_EQ(SgkMedulaFormScreen::checkTotal(QStringLiteral("Muayene"), 100, 100.05),
              QStringLiteral("Muayene: elden + aylıktan = 100,00 TL, faturada 100,05 TL yazıyor."));
    EXPECT_EQ(SgkMedulaFormScreen::checkTotal(QStringLiteral("Reçete"), 0, 50), std::nullopt);

    // This test has no fixture, so it sets the clock itself and clears it again at its end.
    TrClock::setNow(kPeriodNow);
    SgkInvoice invoice = inv(QStringLiteral("SGK1"), 1000, QStringLiteral("f1"));
    SgkMedulaDetail stored = detail(QStringLiteral("f1"), 0);
    stored.createdAt = kPeriodNow.addDays(-5);
    stored.paidPrescriptionCount = 9;
    stored.samplingDeduction = 7;
    stored.invoiceStatus = QStringLiteral("Ödendi");
    // The form has fields for the first deduction only. The second one and the interest of 4 have
    // to survive a save without being shown.
    stored.deductions = {{std::nullopt, QStringLiteral("Vergi"), 250, 4},
                         {std::nullopt, QStringLiteral("İkinci"), 5, 0}};
    SgkMedulaFormScreen form(invoice, stored);
    // A stored amount of 0 shows as an empty field, while the first deduction's 250 fills its
    // field.
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("medula-son-odenecek"))->text(), QString());
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("medula-kesinti"))->text(), QStringLiteral("250,00"));
    auto* elden = form.findChild<QLineEdit*>(QStringLiteral("medula-mua-elden"));
    // 6000 and 4000 are typed as kuruş: 60,00 + 40,00 = 100,00 TL against the invoice's 100,05, so
    // the warning has to appear.
    QTest::keyClicks(elden, QStringLiteral("6000"));
    QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("medula-mua-aylik")), QStringLiteral("4000"));
    // The form itself is never shown, so isVisible() would be false for all its children;
    // isVisibleTo() asks whether the label would show along with the form.
    EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("medula-mua-uyari"))->isVisibleTo(&form));
    EXPECT_TRUE(
        test::showsText(&form, QStringLiteral("Muayene: elden + aylıktan = 100,00 TL, faturada 100,05 TL yazıyor.")));
    SgkMedulaDetail d = form.detail();
    // The detail is built upon the stored one: id, creation time and the values without an edit in
    // this test must come back unchanged, or a save would lose them.
    EXPECT_EQ(d.id, stored.id);
    EXPECT_EQ(d.createdAt, stored.createdAt);
    EXPECT_EQ(d.paidPrescriptionCount, 9);
    EXPECT_EQ(d.samplingDeduction, 7);
    EXPECT_EQ(d.invoiceStatus, QStringLiteral("Ödendi"));
    ASSERT_EQ(d.deductions.size(), 2u);
    EXPECT_EQ(d.deductions[0].interest, 4);
    EXPECT_DOUBLE_EQ(d.examinationShareCash, 60);

    auto* amount = form.findChild<QLineEdit*>(QStringLiteral("medula-kesinti"));
    // Clearing the amount removes the first deduction even though its description is still there,
    // and the second moves up to index 0.
    amount->clear();
    d = form.detail();
    ASSERT_EQ(d.deductions.size(), 1u);
    EXPECT_EQ(d.deductions[0].description, QStringLiteral("İkinci"));

    // A new detail takes the invoice's count; an amount without description still saves a deduction.
    SgkMedulaFormScreen fresh(invoice, std::nullopt);
    QTest::keyClicks(fresh.findChild<QLineEdit*>(QStringLiteral("medula-kesinti")), QStringLiteral("100"));
    const SgkMedulaDetail n = fresh.detail();
    EXPECT_EQ(n.paidPrescriptionCount, 3);
    ASSERT_EQ(n.deductions.size(), 1u);
    EXPECT_EQ(n.deductions[0].description, QString());
    EXPECT_EQ(n.fileNo, QStringLiteral("f1"));
    // An invoice of unknown count gives the new detail none, stored as null.
    invoice.prescriptionCount = {};
    EXPECT_TRUE(SgkMedulaFormScreen(invoice, std::nullopt).detail().toMap()["paidPrescriptionCount"].is_null());
    TrClock::setNow({});
}
