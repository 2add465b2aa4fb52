// The pharmacy financial position: its lines, totals and coverage sentence,
// and the screen, empty and full.
#include "analytics/pharmacy_position.h"
#include "analytics/ui/pharmacy_position_screen.h"
#include "finance/credit_card.h"
#include "finance/financial_document_repository.h"
#include "finance/lease_contract.h"
#include "finance/loan.h"
#include "finance/ui/finance_screen_test.h"
#include "office/office_boxes.h"
#include "office/staff_records.h"
#include "sgk/sgk_boxes.h"
#include "sgk/sgk_reconciliation.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/sgk_receivables_screen.h"
#include "widgets/app_bar.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::waitFor;

namespace {

// The invoice number doubles as the record id, so a changed copy saved again still stands for the
// same invoice, and payment() can refer to it by that number. The period is fixed to 2025-01; a
// test that needs another one overwrites it.
SgkInvoice invoice(const QString& no, double total)
{
    SgkInvoice i;
    i.id = no;
    i.invoiceNo = no;
    i.period = QStringLiteral("2025-01");
    i.totalPayable = total;
    return i;
}

SgkPayment payment(const QString& invoiceNo, double amount)
{
    SgkPayment p;
    p.id = QStringLiteral("p-") + invoiceNo;
    p.amount = amount;
    p.invoiceNo = invoiceNo;
    return p;
}

// An empty amount stands for a document without a sum. The id is the same for each call, so these
// records suit a direct call of buildPharmacyPosition, not storage side by side.
FinancialDocument document(std::optional<double> amount, bool paid)
{
    FinancialDocument d;
    d.id = QStringLiteral("d");
    d.amount = amount;
    d.isPaid = paid;
    return d;
}

// Makes one installment per entry of paid, numbered from 1 with amounts 1000, 1001 and so on, so a
// total tells which installment it was taken from. An empty vector gives a loan without
// installments.
Loan loan(bool business, std::vector<bool> paid)
{
    Loan l;
    l.isBusiness = business;
    for (std::size_t i = 0; i < paid.size(); ++i) {
        LoanInstallment in;
        in.index = int(i) + 1;
        in.amount = 1000 + double(i);
        in.isPaid = paid[i];
        l.installments.push_back(in);
    }
    return l;
}

// Flattens a line to label|amount|note so a whole list compares in one step, order included. The
// amount goes through arg's default format of six significant digits: 25000 stays 25000, but
// 1000000 would read 1e+06. A missing note leaves the last field empty.
QStringList describe(const std::vector<PositionLine>& lines)
{
    QStringList out;
    for (const PositionLine& l : lines)
        out << QStringLiteral("%1|%2|%3").arg(l.label).arg(l.amount).arg(l.note.value_or(QString()));
    return out;
}

PharmacyPosition withTotals(double receivables, double liabilities)
{
    PharmacyPosition p;
    if (receivables > 0)
        p.receivables.push_back({receivables, QStringLiteral("r"), {}});
    if (liabilities > 0)
        p.liabilities.push_back({liabilities, QStringLiteral("l"), {}});
    return p;
}

} // namespace

TEST(PharmacyPosition, BuildsTheLinesInOrderFromTheQualifyingRecords)
{
    EXPECT_TRUE(buildPharmacyPosition({}, {}, {}, {}, {}, {}).isEmpty());

    // Periods: one open by 1000 with a pending return, one paid beyond its total.
    SgkMedulaDetail returned;
    // Invoice A is 1200 with 200 paid, which leaves 1000 open. The pending return of 200, tied to
    // it by fileNo, is split off that rest: 800 in the first receivable line and 200 in the
    // second.
    returned.id = QStringLiteral("f");
    returned.fileNo = QStringLiteral("f");
    returned.returnAmount = 200;
    SgkInvoice withDetail = invoice(QStringLiteral("A"), 1200);
    withDetail.fileNo = QStringLiteral("f");
    PeriodReconciliation open{
        QStringLiteral("2025-01"), {{withDetail, returned, {payment(QStringLiteral("A"), 200)}}}, {}};
    // Paid 150 against 100. The surplus of 50 is not set against the other period: the line stays
    // at 800 and counts one period.
    PeriodReconciliation overpaid{
        QStringLiteral("2025-02"),
        {{invoice(QStringLiteral("B"), 100), std::nullopt, {payment(QStringLiteral("B"), 150)}}},
        {}};
    CreditCard businessCard;
    businessCard.isBusiness = true;
    // A statement of 0 still counts and yields a line of 0, whereas noStatement, whose amount is
    // left unset, is not counted.
    businessCard.statementAmount = 0.0;
    CreditCard personalCard;
    personalCard.statementAmount = 900.0;
    CreditCard noStatement;
    noStatement.isBusiness = true;
    LeaseContract rented;
    rented.currentRentAmount = 25000;
    LeaseContract rentFree;
    StaffMember pharmacist;
    pharmacist.grossSalary = 40000;
    // Copied with the salary, so the termination date alone keeps this member out of the 40000.
    // The member without a salary is left out of the count as well.
    StaffMember left = pharmacist;
    left.terminationDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    StaffMember unpaid;

    // Of the documents just the unpaid one with an amount counts, so 450. The loan line reads 1000
    // for two loans: 1000 is the amount of a first installment, as the still unpaid second one
    // would give 1001, and one of the counted loans adds nothing.
    const PharmacyPosition p = buildPharmacyPosition(
        {businessCard, personalCard, noStatement},
        {document(450, false), document(std::nullopt, false), document(300, true)}, {rented, rentFree},
        {loan(true, {true, false}), loan(true, {true, true}), loan(true, {}), loan(false, {false})}, {open, overpaid},
        {pharmacist, left, unpaid});
    EXPECT_EQ(describe(p.receivables),
              QStringList({"SGK bekleyen alacak|800|1 dönem", "İade bekleyen reçete|200|iade tamamlanınca ödenir"}));
    EXPECT_EQ(describe(p.liabilities),
              QStringList({"Çek / senet|450|1 adet ödenmemiş", "Kredi kartı (işletme)|0|1 kart ekstresi"}));
    EXPECT_EQ(describe(p.monthlyFixed), QStringList({"Kredi taksiti (işletme)|1000|2 kredi", "Kira|25000|2 sözleşme",
                                                     "Personel (brüt)|40000|1 kişi"}));
    EXPECT_DOUBLE_EQ(p.net(), 1000 - 450);
    EXPECT_DOUBLE_EQ(p.monthlyFixedTotal(), 66000);
}

TEST(PharmacyPosition, TheCoverageSentenceComparesLiabilitiesWithReceivables)
{
    // The suffix after the number follows how the number is spoken in Turkish, hence 'i after 45,
    // 'ı after 40 and 'sı after 6. Above the receivables the sentence gives the excess: 1250
    // against 1000 is %25. Equal sums still take the first form, and a zero on either side gives
    // an empty sentence.
    const struct {
        double receivables, liabilities;
        const char* sentence;
    } cases[] = {
        {1000, 450, "Yükümlülükleriniz alacaklarınızın %45'i kadar."},
        {1000, 400, "Yükümlülükleriniz alacaklarınızın %40'ı kadar."},
        {1000, 60, "Yükümlülükleriniz alacaklarınızın %6'sı kadar."},
        {1000, 1250, "Yükümlülükleriniz alacaklarınızı %25 aşıyor."},
        {1000, 1000, "Yükümlülükleriniz alacaklarınızın %100'ü kadar."},
        {0, 500, ""},
        {1000, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PharmacyPositionScreen::coverageSentence(withTotals(c.receivables, c.liabilities)),
                  QString::fromUtf8(c.sentence))
            << c.receivables << " " << c.liabilities;
    EXPECT_FALSE(withTotals(0, 500).coverageRatio());
}

namespace {

class PharmacyPositionScreenTest : public test::FinanceScreenTest {
protected:
    void SetUp() override
    {
        FinanceScreenTest::SetUp();
        for (const QString& name : {kSgkInvoicesBox, kSgkPaymentsBox, kSgkMedulaBox, kSgkCountriesBox, kStaffBox})
            BoxStore::openBox(name);
    }
    // Returns an empty string both for a missing label and for one without text, so a wait on
    // isEmpty() covers either. Where absence itself matters, the tests compare findChild with
    // nullptr.
    static QString text(QWidget* screen, const char* key)
    {
        auto* label = screen->findChild<QLabel*>(QString::fromLatin1(key));
        return label ? label->text() : QString();
    }
};

} // namespace

TEST_F(PharmacyPositionScreenTest, EmptyThenFullAndTheReceivablesOpenTheSgkScreen)
{
    auto* screen = push(new PharmacyPositionScreen);
    EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Eczane Durumu"));
    EXPECT_TRUE(text(screen, "eczane-durumu-bos").startsWith(QStringLiteral("Henüz veri yok.\n\n")));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("isletme-net")), nullptr);
    screenshots(QStringLiteral("pharmacy_position_empty"));

    // Liabilities only: a negative net in the error colour, no sentence.
    FinancialDocumentDraft draft;
    draft.supplierName = QStringLiteral("Selçuk");
    draft.dueDate = kNow.addDays(5);
    draft.issueDate = kNow;
    draft.amount = 450;
    FinancialDocumentRepository().add(FinancialDocumentRepository::newDraft(draft));
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !text(screen, "isletme-net").isEmpty(); }));
    EXPECT_EQ(text(screen, "isletme-net"), QStringLiteral("-450,00 TL"));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("isletme-kapsama")), nullptr);

    SgkRepository().saveInvoice(invoice(QStringLiteral("SGK1"), 1000));
    screen->reload();
    ASSERT_TRUE(waitFor([&] { return text(screen, "isletme-net") == QStringLiteral("550,00 TL"); }));
    EXPECT_EQ(text(screen, "isletme-kapsama"), QStringLiteral("Yükümlülükleriniz alacaklarınızın %45'i kadar."));
    EXPECT_EQ(text(screen, "eczane-alacaklar-toplam"), QStringLiteral("1.000,00 TL"));
    screenshots(QStringLiteral("pharmacy_position"));

    QWidget* receivables = screen->findChild<QWidget*>(QStringLiteral("eczane-alacaklar"));
    ASSERT_NE(receivables, nullptr);
    QTest::mouseClick(receivables, Qt::LeftButton);
    auto* sgk = topPage<SgkReceivablesScreen>();
    ASSERT_NE(sgk, nullptr);
    // Saved while the SGK screen lies on top. The test calls no reload after the pop, so the
    // position screen has to pick the payment up by itself: 1000 - 1000 - 450 = -450.
    SgkRepository().savePayment(payment(QStringLiteral("SGK1"), 1000));
    shell->pop();
    ASSERT_TRUE(waitFor([&] { return text(screen, "isletme-net") == QStringLiteral("-450,00 TL"); }));
}

// An SGK invoice of no known period (read from a PDF page without "Dönem
// Başlangıcı") is owed, but plans no cash: the calendar says it is left out.
TEST_F(PharmacyPositionScreenTest, AnSgkInvoiceOfNoKnownPeriodIsOwedButNotPlanned)
{
    SgkInvoice unknown = invoice(QStringLiteral("SGK9"), 10000);
    unknown.period = QString();
    SgkRepository().saveInvoice(unknown);
    auto* screen = push(new PharmacyPositionScreen);
    ASSERT_TRUE(waitFor([&] { return text(screen, "eczane-alacaklar-toplam") == QStringLiteral("10.000,00 TL"); }));
    EXPECT_TRUE(screen->cashFlow().empty());
    auto* card = screen->findChild<QWidget*>(QStringLiteral("sgk-nakit-akisi"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card, "sgk-nakit-donemsiz"), QStringLiteral("Dönemi bilinmeyen faturalardan beklenen 10.000,00 TL "
                                                               "takvimde yok: dönem girilmeden ödeme tarihi "
                                                               "hesaplanamaz."));
    for (QLabel* l : card->findChildren<QLabel*>())
        EXPECT_FALSE(l->text().startsWith(QStringLiteral("SGK "))) << l->text().toStdString();
    screenshots(QStringLiteral("pharmacy_position_sgk_no_period"));

    // With its period, the same invoice is planned on its day.
    unknown.period = QStringLiteral("2025-01");
    // The id is unchanged, so this has to replace the stored invoice: were the one without a
    // period still there, the notice would not vanish below.
    SgkRepository().saveInvoice(unknown);
    screen->reload();
    // Read without a wait: the cash flow must be up to date when reload() returns, while the label
    // is polled.
    ASSERT_EQ(screen->cashFlow().size(), 1u);
    EXPECT_EQ(screen->cashFlow()[0].date, QDate(2025, 4, 15));
    ASSERT_TRUE(waitFor([&] { return text(screen, "sgk-nakit-donemsiz").isEmpty(); }));
}
