// The SGK receivables screen and its guide.
#include "sgk_ui_support.h"

#include "core/tr_date.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/sgk_cash_flow_card.h"
#include "sgk/ui/sgk_guide_card.h"
#include "sgk/ui/sgk_import_screen.h"
#include "sgk/ui/sgk_invoice_form_screen.h"
#include "sgk/ui/sgk_invoice_list_view.h"
#include "sgk/ui/sgk_payment_list_view.h"
#include "sgk/ui/sgk_period_screen.h"
#include "sgk/ui/sgk_receivables_screen.h"
#include "widgets/app_bar.h"

#include <QListView>
#include <QTest>
#include <QToolButton>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::showsText;
using rudo::test::waitFor;

namespace {

// The fixed "now" of these tests. SetUp pins the clock to it each time, so a test may move the
// clock for itself.
const QDateTime kReceivablesNow(QDate(2025, 6, 10), QTime(9, 0));

// Leaves the prescription count and the group at their defaults; tests that depend on a count set
// it themselves. The period is a "yyyy-MM" key.
SgkInvoice receivablesInv(const QString& no, const QString& period, double total, std::optional<QString> fileNo = {})
{
    SgkInvoice i;
    i.id = no;
    i.invoiceNo = no;
    i.period = period;
    i.totalPayable = total;
    i.fileNo = fileNo;
    i.invoiceDate = kReceivablesNow;
    i.createdAt = kReceivablesNow;
    return i;
}

// With an invoice number the payment counts for that invoice; with only a period it goes to that
// period's pool; with neither it belongs to no period at all.
SgkPayment receivablesPay(const QString& id, double amount, std::optional<QString> no,
                          std::optional<QString> period = {})
{
    SgkPayment p;
    p.id = id;
    p.amount = amount;
    p.invoiceNo = no;
    p.period = period;
    p.date = kReceivablesNow;
    p.createdAt = kReceivablesNow;
    return p;
}

class SgkReceivablesTest : public test::SgkScreenTest {
protected:
    void SetUp() override
    {
        SgkScreenTest::SetUp();
        TrClock::setNow(kReceivablesNow);
    }
    void TearDown() override
    {
        // The source is static and shared by all receivables screens, so a test's due documents
        // would otherwise show up in the next test.
        SgkReceivablesScreen::setDueDocumentsSource({});
        SgkScreenTest::TearDown();
    }
    // Lets pending events run first so that the card shows the state after the last reload. Gives
    // an empty string when there is no guide card.
    static QString guideTitle(QWidget* screen)
    {
        processEventsFor(10);
        auto* guide = screen->findChild<SgkGuideCard*>(QStringLiteral("sgk-rehber"));
        return guide ? guide->title() : QString();
    }
    // Reads the status line of a period tile. The tile's name ends in the period key, so an empty
    // key addresses the tile of the unknown period.
    static QString statusOf(QWidget* screen, const QString& key)
    {
        auto* tile = screen->findChild<QWidget*>(QStringLiteral("sgk-donem-") + key);
        return tile ? tile->findChild<QLabel*>(QStringLiteral("durum"))->text() : QString();
    }
    SgkRepository repo;
};

} // namespace

TEST_F(SgkReceivablesTest, EmptyStateGuideAndAddButtons)
{
    auto* screen = open(new SgkReceivablesScreen);
    test::saveScreenshot(screen, QStringLiteral("sgk_receivables_empty"));
    EXPECT_EQ(guideTitle(screen), QStringLiteral("Faturalarınızı indirin"));
    EXPECT_TRUE(showsText(screen, QStringLiteral("Henüz SGK faturası aktarılmadı.")));
    // Without an invoice the tabs stay hidden, while both ways to add one are offered.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("sgk-sekme"))->isVisibleTo(screen));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("fatura-ice-aktar"))->isVisibleTo(screen));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("fatura-ekle"))->isVisibleTo(screen));

    // The two widths sit on either side of the breakpoint: at 479 the add buttons are folded into
    // a menu, at 480 they are not.
    window.resize(479, 720);
    processEventsFor(20);
    ASSERT_TRUE(waitFor([&] { return screen->findChild<QWidget*>(QStringLiteral("fatura-ekle-menu")) != nullptr; }));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("fatura-ekle-menu"))->isVisibleTo(screen));
    window.resize(480, 720);
    processEventsFor(20);
    // The menu must be gone, not just hidden, as findChild also finds hidden widgets. Waiting
    // allows for a deletion that happens later in the event loop.
    EXPECT_TRUE(waitFor([&] { return screen->findChild<QWidget*>(QStringLiteral("fatura-ekle-menu")) == nullptr; }));

    // Payments alone: still the invoices first.
    repo.savePayment(receivablesPay(QStringLiteral("p"), 5, QStringLiteral("SGK9")));
    // The payment was saved behind the screen's back, so the screen is told to read the records
    // again.
    screen->reload();
    EXPECT_EQ(guideTitle(screen), QStringLiteral("Faturalarınızı indirin"));

    // The steps come in a fixed order. No payments asks for the bank statement even with 2 missing
    // details and 2 differences; missing details come before differences; with nothing open there
    // is no next step.
    EXPECT_EQ(SgkGuideCard::nextStep(3, 0, 2, 2)->title, QStringLiteral("Banka ekstrenizi indirin"));
    EXPECT_EQ(SgkGuideCard::nextStep(3, 1, 2, 2)->title, QStringLiteral("2 fatura için Medula detayı gerekiyor"));
    EXPECT_EQ(SgkGuideCard::nextStep(3, 1, 0, 2)->title, QStringLiteral("2 faturada fark var"));
    EXPECT_FALSE(SgkGuideCard::nextStep(3, 1, 0, 0).has_value());
}

TEST_F(SgkReceivablesTest, PeriodTilesSummaryAndGuide)
{
    // 2025-03: both invoices paid, one with a difference against its Medula detail.
    repo.saveInvoice(receivablesInv(QStringLiteral("SGK1"), QStringLiteral("2025-03"), 1000, QStringLiteral("f1")));
    // SGK2 has no file number and thus no Medula detail, which the guide's count below depends on.
    repo.saveInvoice(receivablesInv(QStringLiteral("SGK2"), QStringLiteral("2025-03"), 500));
    SgkMedulaDetail d;
    d.id = QStringLiteral("d");
    d.fileNo = QStringLiteral("f1");
    d.finalPayable = 1000;
    repo.saveMedula(d);
    // 900 paid against 1000 in Medula leaves a difference of 100, the one that the tile of 2025-03
    // has to name.
    repo.savePayment(receivablesPay(QStringLiteral("a"), 900, QStringLiteral("SGK1")));
    repo.savePayment(receivablesPay(QStringLiteral("b"), 500, QStringLiteral("SGK2")));
    // 2025-02: only a pool payment; 2025-01: nothing; 2024-12: paid beyond its total.
    repo.saveInvoice(receivablesInv(QStringLiteral("SGK3"), QStringLiteral("2025-02"), 300));
    // The pool payment covers 100 of the 300 owed: the period is partly paid and 200 stay open,
    // though SGK3 has no payment of its own.
    repo.savePayment(receivablesPay(QStringLiteral("c"), 100, std::nullopt, QStringLiteral("2025-02")));
    // No payment at all for 2025-04, so its tile shows the expected date instead of a paid amount.
    repo.saveInvoice(receivablesInv(QStringLiteral("SGK4"), QStringLiteral("2025-04"), 200));
    repo.saveInvoice(receivablesInv(QStringLiteral("SGK5"), QStringLiteral("2024-12"), 100));
    repo.savePayment(receivablesPay(QStringLiteral("e"), 150, QStringLiteral("SGK5")));

    auto* screen = open(new SgkReceivablesScreen);
    processEventsFor(20);
    test::saveScreenshot(screen, QStringLiteral("sgk_receivables_periods"));
    // The amount is what was received, 900 + 500. The period counts as paid because both invoices
    // have a payment, even though 100 of SGK1 are still open.
    EXPECT_EQ(statusOf(screen, QStringLiteral("2025-03")), QStringLiteral("Ödendi · 1.400,00 TL"));
    EXPECT_TRUE(showsText(screen->findChild<QWidget*>(QStringLiteral("sgk-donem-2025-03")),
                          QStringLiteral("1 faturada fark var")));
    EXPECT_EQ(statusOf(screen, QStringLiteral("2025-02")), QStringLiteral("Kısmen ödendi · 100,00 TL"));
    // The expected date falls in the third month after the period, here July for April.
    EXPECT_EQ(statusOf(screen, QStringLiteral("2025-04")), QStringLiteral("Ödeme bekliyor · tahmini 16.07.2025"));
    EXPECT_EQ(statusOf(screen, QStringLiteral("2024-12")), QStringLiteral("Ödendi · 150,00 TL"));
    // Nothing is awaited from a period paid 150 on 100. Its surplus of 50 must not lower the open
    // total either: that stays 100 + 200 + 200 = 500.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("sgk-donem-2024-12"))
                     ->findChild<QLabel*>(QStringLiteral("bekliyor")));
    // Open: 100 of SGK1, 200 of 2025-02, 200 of 2025-04.
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("sgk-bekleyen"))->text(), QStringLiteral("500,00 TL"));
    // SGK3 and SGK4 do not count because no payment names them. The difference on SGK1 has to
    // wait, as missing details come first in the guide.
    EXPECT_EQ(guideTitle(screen), QStringLiteral("2 fatura için Medula detayı gerekiyor")); // SGK2 and SGK5
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("sgk-sekme"))->isVisibleTo(screen));
    EXPECT_TRUE(screen->findChild<SgkCashFlowCard*>(QStringLiteral("sgk-nakit-akisi")));

    // A tap opens the period; closing it reloads.
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("sgk-donem-2025-04")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<SgkPeriodScreen*>(shell->currentPage()) != nullptr; }));
    // Saved while the period screen is on top and not through it, so only a reload on closing can
    // turn the tile of 2025-04 to paid.
    repo.savePayment(receivablesPay(QStringLiteral("f"), 200, QStringLiteral("SGK4")));
    shell->pop();
    ASSERT_TRUE(
        waitFor([&] { return statusOf(screen, QStringLiteral("2025-04")).startsWith(QStringLiteral("Ödendi")); }));
}

// A period's prescriptions are summed over the invoices whose count is known;
// those of unknown count are named apart, never added as 0. The period's own
// tiles say which count is unknown.
TEST_F(SgkReceivablesTest, APeriodSumsOnlyTheKnownPrescriptionCounts)
{
    // Each case is one period: the counts of its invoices and the line its tile must show. A known
    // 0 reads "0 reçete", which is not the same as unknown. In 2025-03 the known counts 4 and 0
    // give 4, and the third invoice is named apart.
    const struct {
        const char* period;
        std::vector<std::optional<int>> counts;
        const char* line;
    } cases[] = {
        {"2025-01", {5, 7}, "2 fatura · 12 reçete"},
        {"2025-02", {std::nullopt, std::nullopt}, "2 fatura · reçete sayısı bilinmiyor"},
        {"2025-03", {4, std::nullopt, 0}, "3 fatura · 4 reçete · 1 faturanın reçete sayısı bilinmiyor"},
        {"2025-04", {0}, "1 fatura · 0 reçete"},
    };
    // Numbers the invoices through all cases: SGK1 and SGK2 are 2025-01, SGK3 and SGK4 are
    // 2025-02, SGK5 to SGK7 are 2025-03, SGK8 is 2025-04.
    int n = 0;
    for (const auto& c : cases)
        for (const std::optional<int>& count : c.counts) {
            ++n;
            SgkInvoice i = receivablesInv(QStringLiteral("SGK%1").arg(n), QString::fromLatin1(c.period), 100.0 * n);
            i.prescriptionCount = count;
            repo.saveInvoice(i);
        }
    auto* screen = open(new SgkReceivablesScreen);
    processEventsFor(20);
    test::saveScreenshot(screen, QStringLiteral("sgk_receivables_counts"));
    for (const auto& c : cases) {
        auto* tile = screen->findChild<QWidget*>(QStringLiteral("sgk-donem-") + QString::fromLatin1(c.period));
        ASSERT_TRUE(tile) << c.period;
        // The expected lines hold Turkish letters and a middle dot, so they are read as UTF-8; the
        // streamed period tells which case failed.
        EXPECT_TRUE(showsText(tile, QString::fromUtf8(c.line))) << c.period;
    }

    // 2025-03: SGK5 (4), SGK6 (unknown), SGK7 (0).
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("sgk-donem-2025-03")), Qt::LeftButton);
    // Declared outside the lambda, which assigns it: the wait ends as soon as the page is there,
    // and the pointer is then ready for use.
    SgkPeriodScreen* period = nullptr;
    ASSERT_TRUE(waitFor([&] { return (period = qobject_cast<SgkPeriodScreen*>(shell->currentPage())) != nullptr; }));
    for (const auto& [no, text] : {std::pair{"SGK5", "4 reçete"}, std::pair{"SGK6", "reçete sayısı bilinmiyor"},
                                   std::pair{"SGK7", "0 reçete"}}) {
        QWidget* tile = nullptr;
        // The same pattern as above: the wait itself stores the tile that it finds.
        ASSERT_TRUE(waitFor([&] {
            return (tile = period->findChild<QWidget*>(QStringLiteral("sgk-fatura-") + QString::fromLatin1(no)));
        })) << no;
        EXPECT_TRUE(showsText(tile, QString::fromUtf8(text))) << no;
    }
    test::saveScreenshot(period, QStringLiteral("sgk_period_counts"));
}

TEST_F(SgkReceivablesTest, TabsKeepTheirViewAcrossReloads)
{
    repo.saveInvoice(receivablesInv(QStringLiteral("SGK1"), QStringLiteral("2025-03"), 1000));
    // Tied to no invoice and no period, so it outlives the deletion of SGK1 below as a payment of
    // its own.
    repo.savePayment(receivablesPay(QStringLiteral("a"), 5, std::nullopt));
    auto* screen = open(new SgkReceivablesScreen);
    screen->setTab(1);
    processEventsFor(20);
    test::saveScreenshot(screen, QStringLiteral("sgk_receivables_invoices"));
    auto* list = screen->findChild<SgkInvoiceListView*>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->isVisibleTo(screen));
    ASSERT_EQ(list->model()->rowCount(), 1);
    // The rectangle from visualRect() is in viewport coordinates, so the click goes to the
    // viewport. It lands 100 pixels left of the row's centre.
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                      list->list()->visualRect(list->model()->index(0)).center() - QPoint(100, 0));
    ASSERT_TRUE(waitFor([&] { return qobject_cast<SgkInvoiceFormScreen*>(shell->currentPage()) != nullptr; }));
    // A tap on a row must open the existing invoice for editing, not an empty form for a new one.
    EXPECT_TRUE(qobject_cast<SgkInvoiceFormScreen*>(shell->currentPage())->isEditMode());
    shell->pop();
    processEventsFor(20);

    screen->setTab(2);
    processEventsFor(20);
    auto* payments = screen->findChild<SgkPaymentListView*>();
    ASSERT_TRUE(payments && payments->isVisibleTo(screen));
    // The buttons for adding invoices have no place on the payments tab.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("sgk-alt-dugmeler"))->isVisibleTo(screen));
    // The only invoice goes while the payments tab is open. The tab bar then hides as in the empty
    // state, but tab 2 must stay selected. The payments pointer was taken before the reload, so
    // the checks also show that the same view is kept and not replaced.
    repo.deleteInvoice(QStringLiteral("SGK1"));
    screen->reload();
    processEventsFor(20);
    EXPECT_EQ(screen->tab(), 2);
    EXPECT_TRUE(payments->isVisibleTo(screen));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("sgk-sekme"))->isVisibleTo(screen));
}

TEST_F(SgkReceivablesTest, TheImportClosingWithTrueReloads)
{
    auto* screen = open(new SgkReceivablesScreen);
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("fatura-ice-aktar")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<SgkImportScreen*>(shell->currentPage()) != nullptr; }));
    // Stands in for what an import would store; the receivables screen underneath does not know of
    // it yet.
    repo.saveInvoice(receivablesInv(QStringLiteral("SGK1"), QStringLiteral("2025-03"), 1000));
    // The value passed to pop is the result handed to the screen that opened the import; true
    // makes it reload.
    shell->pop(true);
    ASSERT_TRUE(waitFor([&] { return screen->periods().size() == 1; }));
    // One invoice and no payment: the guide moves on from the invoices to the bank statement.
    EXPECT_EQ(guideTitle(screen), QStringLiteral("Banka ekstrenizi indirin"));
}

TEST_F(SgkReceivablesTest, CashFlowCardWarnsOfATightWindow)
{
    // The invoice of 2025-06 is expected on 15.09.2025, which is the date that the warning names.
    repo.saveInvoice(receivablesInv(QStringLiteral("SGK1"), QStringLiteral("2025-06"), 10000));
    // Set before the screen opens, so that the first load already sees the document. It is due on
    // 01.09.2025, before the invoice money arrives, and still counts against it: 10.000 - 12.500 =
    // -2.500 TL.
    SgkReceivablesScreen::setDueDocumentsSource([] {
        return std::vector<SgkDueDocument>{{QStringLiteral("c"), QDate(2025, 9, 1).startOfDay(), 12500, false}};
    });
    auto* screen = open(new SgkReceivablesScreen);
    processEventsFor(20);
    auto* card = screen->findChild<SgkCashFlowCard*>(QStringLiteral("sgk-nakit-akisi"));
    ASSERT_TRUE(card);
    test::saveScreenshot(card, QStringLiteral("sgk_cash_flow_card"));
    EXPECT_TRUE(showsText(card, QStringLiteral("15.09.2025 tarihinde vadesi dolan çek/senet, beklenen tahsilatı "
                                               "2.500,00 TL aşıyor.")));
    EXPECT_TRUE(showsText(card, QStringLiteral("-2.500,00 TL")));
    EXPECT_TRUE(showsText(card, QStringLiteral("1 çek/senet vadesi")));
}

TEST_F(SgkReceivablesTest, AnInvoiceOfNoKnownPeriodSaysSoAndIsNeverLate)
{
    // As stored by an older import of a PDF page without "Dönem Başlangıcı":
    // no period key at all. It is read, shown and never written back.
    const Record stored{{"id", "u"},
                        {"invoiceNo", "SGK2025000000099"},
                        {"group", "aGrubu"},
                        {"totalPayable", 10000},
                        {"invoiceDate", "2025-02-05T00:00:00"}};
    // Put straight into the box: going through saveInvoice would store the record as the
    // repository writes it, and the final comparison needs this exact shape.
    box(kSgkInvoicesBox)->put(QStringLiteral("u"), stored);
    repo.saveInvoice(receivablesInv(QStringLiteral("SGK1"), QStringLiteral("2025-01"), 500));
    // Far beyond the expected date of SGK1, so a dated invoice is late by now and the undated one
    // would be too if a date were made up for it.
    TrClock::setNow(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));

    auto* screen = open(new SgkReceivablesScreen);
    processEventsFor(20);
    test::saveScreenshot(screen, QStringLiteral("sgk_receivables_no_period"));
    // findChild compares the whole object name, so this finds only the tile with the empty key and
    // not "sgk-donem-2025-01".
    auto* tile = screen->findChild<QWidget*>(QStringLiteral("sgk-donem-"));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(showsText(tile, QStringLiteral("Dönem bilinmiyor")));
    EXPECT_EQ(statusOf(screen, QString()), QStringLiteral("Ödeme bekliyor · dönem bilinmediği için tarih yok"));
    // A bold status marks a late period.
    EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("durum"))->font().bold(), false); // not late
    EXPECT_TRUE(showsText(tile, QStringLiteral("Dönemi girmek için faturayı Faturalar'da açın.")));
    EXPECT_EQ(statusOf(screen, QStringLiteral("2025-01")), QStringLiteral("Ödeme bekliyor · tahmini 15.04.2025"));
    // The undated invoice still counts as owed: 10.000 + 500 = 10.500 TL.
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("sgk-bekleyen"))->text(), QStringLiteral("10.500,00 TL"));

    // The cash flow plans by the dated period only and names what it leaves out.
    auto* card = screen->findChild<SgkCashFlowCard*>(QStringLiteral("sgk-nakit-akisi"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(showsText(card, QStringLiteral("15.04.2025")));
    EXPECT_TRUE(showsText(card, QStringLiteral("Dönemi bilinmeyen faturalardan beklenen 10.000,00 TL takvimde yok: "
                                               "dönem girilmeden ödeme tarihi hesaplanamaz.")));
    // The amount may appear in the note about what is left out, but not as an incoming entry of
    // the calendar.
    EXPECT_FALSE(showsText(card, QStringLiteral("+10.000,00 TL")));

    // Faturalar: the period and the expected date say that the period is unknown; no days late.
    screen->setTab(1);
    processEventsFor(20);
    test::saveScreenshot(screen, QStringLiteral("sgk_invoices_no_period"));
    auto* list = screen->findChild<SgkInvoiceListView*>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->model()->rowCount(), 2);
    // The dated invoice is row 0 and the one of unknown period comes after it.
    const SgkInvoiceRow& unknown = list->model()->rowAt(1);
    EXPECT_EQ(unknown.invoice().invoiceNo, QStringLiteral("SGK2025000000099"));
    const SgkInvoiceRowTexts texts = sgkInvoiceRowTexts(unknown, TrClock::now());
    EXPECT_EQ(texts.periodAndGroup, QStringLiteral("Dönem bilinmiyor · A Grubu"));
    EXPECT_EQ(sgkStatusText(unknown.status), QStringLiteral("Bekliyor"));
    EXPECT_EQ(texts.afterStatus, QStringLiteral("beklenen: dönem bilinmiyor"));
    // Without an expected date there is nothing to count from, so the text is empty rather than "0
    // gün".
    EXPECT_EQ(texts.daysLate, QString());
    const SgkInvoiceRowTexts dated = sgkInvoiceRowTexts(list->model()->rowAt(0), TrClock::now());
    EXPECT_EQ(dated.afterStatus, QStringLiteral("beklenen: 15.04.2025"));
    // From 15.04.2025 to 15.04.2026 are 365 days and on to 17.12.2026 another 246, together 611.
    EXPECT_EQ(dated.daysLate, QStringLiteral("611 gün"));
    // Both invoices are unpaid, but only the dated one may be counted as late.
    EXPECT_TRUE(showsText(list, QStringLiteral("1 fatura gecikti")));

    // The period screen of the unknown period.
    screen->setTab(0);
    processEventsFor(20);
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("sgk-donem-")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<SgkPeriodScreen*>(shell->currentPage()) != nullptr; }));
    auto* period = qobject_cast<SgkPeriodScreen*>(shell->currentPage());
    processEventsFor(20);
    EXPECT_EQ(period->findChild<AppBar*>()->title(), QStringLiteral("Dönem bilinmiyor"));
    // The submission deadline is derived from the period as well, so it has to say that the period
    // is unknown.
    EXPECT_EQ(period->findChild<QLabel*>(QStringLiteral("sgk-son-gonderim"))->text(),
              QStringLiteral("Fatura son gönderim: dönem bilinmiyor"));
    // The tile is named after the invoice number and not the record's id, which is "u" here.
    EXPECT_TRUE(period->findChild<QWidget*>(QStringLiteral("sgk-fatura-SGK2025000000099")));
    shell->pop();
    processEventsFor(20);

    // After the list, the tabs and the period screen have all read it, the stored record must be
    // the same, still without a period key. Showing a record must not rewrite it.
    EXPECT_EQ(box(kSgkInvoicesBox)->get(QStringLiteral("u")), stored);
}
