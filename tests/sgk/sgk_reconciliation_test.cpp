// Reconciliation of the SGK periods, the invoice statuses and the cash flow.
#include "core/tr_date.h"
#include "sgk/sgk_cash_flow.h"
#include "sgk/sgk_invoice_list.h"
#include "sgk/sgk_reconciliation.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Checks how SGK invoices, Medula details and payments come together, using small records built in
// memory, with no storage involved. reconcileSgk joins the three lists into periods, newest first;
// those periods then feed buildSgkInvoiceRows, which gives statuses and totals, and
// buildSgkCashFlow, which sets documents that fall due against the money expected. Tests whose
// result depends on today pin the process-wide TrClock first and hand it back in their last line,
// so a new test that reads the clock needs the same pair of calls.
SgkInvoice inv(const QString& no, const QString& period, double total, std::optional<QString> fileNo = {})
{
    SgkInvoice i;
    i.id = no;
    i.invoiceNo = no;
    i.period = period;
    i.totalPayable = total;
    i.fileNo = fileNo;
    return i;
}

// Links a payment to an invoice by number or, when that is empty, to a whole period. With neither,
// it belongs nowhere. The id is made from the amount, so two payments of equal amount get the same
// id.
SgkPayment pay(double amount, std::optional<QString> invoiceNo, std::optional<QString> period = {})
{
    SgkPayment p;
    p.id = QStringLiteral("p%1").arg(amount);
    p.amount = amount;
    p.invoiceNo = invoiceNo;
    p.period = period;
    return p;
}

SgkMedulaDetail detail(const QString& fileNo)
{
    SgkMedulaDetail d;
    d.id = fileNo;
    d.fileNo = fileNo;
    return d;
}

const QString k1 = QStringLiteral("SGK1");

} // namespace

// Builds InvoiceReconciliation by hand, without the join in reconcileSgk, so the file numbers play
// no part here and the arithmetic is tested alone.
TEST(SgkReconciliation, ExpectedAmountsAndDifferences)
{
    SgkMedulaDetail byShares = detail(QStringLiteral("f"));
    byShares.examinationShareCash = 300;
    byShares.prescriptionShareCash = 500;
    byShares.examinationShareSalary = 400;
    byShares.prescriptionShareSalary = 600;
    byShares.prescriptionDeduction = 100;
    byShares.proportionalDeduction = 50;
    byShares.returnAmount = 700;
    InvoiceReconciliation a{inv(k1, QStringLiteral("2025-01"), 12000, QStringLiteral("f")), byShares, {}};
    // Without a final payable the expected sum starts from the invoice total: 12000 - 300 - 500
    // (cash shares) - 100 - 50 (deductions) = 11050. The salary shares of 400 and 600 take nothing
    // off.
    EXPECT_DOUBLE_EQ(*a.expected(), 11050);
    // The returned prescriptions are paid later: not owed now.
    EXPECT_DOUBLE_EQ(a.openAmount(), 10350);

    SgkMedulaDetail byFinal = detail(QStringLiteral("f"));
    // A final payable takes the place of the invoice total, so the 12000 no longer counts. The
    // listed deduction still comes off: 10000 - 250 = 9750, which the payment meets exactly.
    byFinal.finalPayable = 10000;
    byFinal.deductions = {{std::nullopt, QStringLiteral("Vergi"), 250, 0}};
    InvoiceReconciliation b{inv(k1, QStringLiteral("2025-01"), 12000), byFinal, {pay(9750, k1)}};
    EXPECT_DOUBLE_EQ(*b.expected(), 9750);
    EXPECT_DOUBLE_EQ(*b.difference(), 0);
    EXPECT_DOUBLE_EQ(b.openAmount(), 0);

    InvoiceReconciliation none{inv(k1, QStringLiteral("2025-01"), 1000), std::nullopt, {pay(950, k1)}};
    // With no Medula detail there is no expected sum and so no difference, which is not the same
    // as a difference of 0. The open amount falls back on the invoice total: 1000 - 950 = 50.
    EXPECT_FALSE(none.expected().has_value());
    EXPECT_FALSE(none.difference().has_value());
    EXPECT_DOUBLE_EQ(none.openAmount(), 50);
}

// One data set covers the ways a payment can find its place. Invoices take their detail by file
// number and their payments by invoice number, while a payment that names just a period goes into
// that period's pool.
TEST(SgkReconciliation, PeriodsJoinDetailsPaymentsAndPools)
{
    SgkMedulaDetail d = detail(QStringLiteral("f1"));
    d.finalPayable = 100;
    SgkMedulaDetail d2 = detail(QStringLiteral("f2"));
    d2.finalPayable = 200;
    const std::vector<SgkInvoice> invoices{
        inv(QStringLiteral("A"), QStringLiteral("2025-10"), 100, QStringLiteral("f1")),
        inv(QStringLiteral("B"), QStringLiteral("2025-11"), 200, QStringLiteral("f2")),
        inv(QStringLiteral("C"), QStringLiteral("2025-10"), 300),
        inv(QStringLiteral("D"), QStringLiteral("2025-09"), 50, QStringLiteral("f1")),
        inv(QStringLiteral("E"), QStringLiteral("2025-09"), 10, QStringLiteral("f1"))};
    // The two amounts stand on either side of the tolerance: A receives 99.996 against an expected
    // 100 and passes, B receives 199.99 against 200 and does not. Moving the limit, or making it
    // inclusive, changes which list they land in.
    const std::vector<SgkPayment> payments{pay(100.004 - 0.008, QStringLiteral("A")), // −0.004: reconciled
                                           pay(199.99, QStringLiteral("B")),          // −0.01: unbalanced
                                           pay(20, QStringLiteral("C")),
                                           pay(30, QStringLiteral("C")),
                                           pay(7, std::nullopt, QStringLiteral("2025-05")),
                                           pay(8, QStringLiteral("YOK")),
                                           pay(9, std::nullopt),
                                           pay(1, QStringLiteral("D"))};
    const auto periods = reconcileSgk(invoices, {d, d2}, payments);
    std::vector<QString> keys;
    for (const auto& p : periods)
        keys.push_back(p.period);
    // 2025-05 exists through its pooled payment alone. The payments of 8, for an unknown invoice
    // number, and of 9, with no link at all, open no period.
    EXPECT_EQ(keys, (std::vector<QString>{QStringLiteral("2025-11"), QStringLiteral("2025-10"),
                                          QStringLiteral("2025-09"), QStringLiteral("2025-05")}));

    const auto& nov = periods[0];
    // B is 0.01 short, yet its period counts as fully paid. The two answers are independent, and
    // the gap shows up just in the unbalanced list.
    EXPECT_EQ(nov.unbalanced().size(), 1u);
    EXPECT_TRUE(nov.isFullyPaid());

    const auto& oct = periods[1];
    ASSERT_EQ(oct.invoices.size(), 2u);
    EXPECT_EQ(oct.invoices[0].invoice.invoiceNo, QStringLiteral("C")); // largest total first
    EXPECT_DOUBLE_EQ(oct.invoices[0].received(), 50);
    // C received 50 of its 300 but is not unbalanced: it has no detail, so there is no expected
    // sum to differ from. It is reported as needing Medula data instead.
    EXPECT_TRUE(oct.unbalanced().empty());
    ASSERT_EQ(oct.needingMedula().size(), 1u);
    EXPECT_EQ(oct.needingMedula()[0].invoice.invoiceNo, QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(oct.totalPayable(), 400);

    const auto& sep = periods[2];
    EXPECT_FALSE(sep.isFullyPaid()); // E has no payment
    // D and E share file number f1 with invoice A of another period, and both still get the
    // detail. The join goes by file number, whatever the period.
    EXPECT_TRUE(sep.needingMedula().empty());

    const auto& may = periods[3];
    EXPECT_TRUE(may.invoices.empty());
    EXPECT_DOUBLE_EQ(may.totalPayable(), 0);
    EXPECT_DOUBLE_EQ(may.received(), 7);
    // A period without invoices is not fully paid, although no invoice in it lacks a payment. Its
    // open amount stays at 0 and does not become -7.
    EXPECT_FALSE(may.isFullyPaid());
    EXPECT_DOUBLE_EQ(may.openAmount(), 0);
}

TEST(SgkReconciliation, OpenAmountOfPeriods)
{
    // Paid beyond its total, or covered by its pool: nothing open.
    auto over = reconcileSgk({inv(k1, QStringLiteral("2025-01"), 100)}, {}, {pay(150, k1)});
    // 100 - 150 would give -50; the open amount stops at 0, so an overpaid period cannot lower a
    // sum of open amounts.
    EXPECT_DOUBLE_EQ(over[0].openAmount(), 0);
    auto pooled = reconcileSgk({inv(k1, QStringLiteral("2025-01"), 100)}, {},
                               {pay(100, std::nullopt, QStringLiteral("2025-01"))});
    EXPECT_DOUBLE_EQ(pooled[0].openAmount(), 0);
    EXPECT_FALSE(pooled[0].hasNoPayment());
    // The pool covers the invoice although no payment names it, so the period has nothing open and
    // gets no cash flow window.
    EXPECT_TRUE(buildSgkCashFlow({}, pooled).empty());
}

TEST(SgkReconciliation, DueAndExpectedPaymentDates)
{
    // The expected day is the 15th of the third month after the period, moved on when it is no
    // working day: 15 June 2025 is a Sunday and gives the 16th, 15 March 2025 a Saturday and gives
    // the 17th. 15 July, a public holiday in Türkiye, gives the 16th.
    const std::pair<const char*, QDate> expected[] = {{"2025-01", QDate(2025, 4, 15)},
                                                      {"2025-03", QDate(2025, 6, 16)},
                                                      {"2025-04", QDate(2025, 7, 16)},
                                                      {"2024-12", QDate(2025, 3, 17)}};
    for (const auto& [key, date] : expected)
        EXPECT_EQ(sgkExpectedPaymentDate(QString::fromUtf8(key)), date) << key;
    // The due date is the 7th of the following month, so December has to carry into the next year.
    // The next line shows that a month without its leading zero is read too.
    EXPECT_EQ(sgkInvoiceDueDate(QStringLiteral("2025-12")), QDate(2026, 1, 7));
    EXPECT_EQ(sgkInvoiceDueDate(QStringLiteral("2025-3")), QDate(2025, 4, 7));
    // A key naming no month gives no date: never one of the current year or of January.
    for (const char* key : {"", "abc", "2025", "2025-13", "2025-00", "2025-03-01"}) {
        EXPECT_FALSE(sgkInvoiceDueDate(QString::fromUtf8(key)).has_value()) << key;
        EXPECT_FALSE(sgkExpectedPaymentDate(QString::fromUtf8(key)).has_value()) << key;
    }
}

TEST(SgkInvoiceRows, AnInvoiceOfNoKnownPeriodIsAwaitedNeverLateAndPlannedNowhere)
{
    // The invoice of a PDF page without "Dönem Başlangıcı", long after its invoice date.
    TrClock::setNow(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    const std::vector<SgkInvoice> invoices{inv(QStringLiteral("SGK9"), QString(), 10000),
                                           inv(QStringLiteral("SGK1"), QStringLiteral("2025-01"), 500)};
    const auto periods = reconcileSgk(invoices, {}, {});
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[1].period, QString());          // the empty key sorts last
    EXPECT_DOUBLE_EQ(periods[1].openAmount(), 10000); // still owed

    const auto rows = buildSgkInvoiceRows(periods);
    ASSERT_EQ(rows.size(), 2u);
    // Period 2025-01 was expected on 15 April 2025, long before the pinned day. The other invoice
    // is just as unpaid, but without an expected date there is nothing it could be late against.
    EXPECT_EQ(rows[0].status, SgkInvoiceStatus::overdue); // the dated one is late
    EXPECT_EQ(rows[1].invoice().invoiceNo, QStringLiteral("SGK9"));
    EXPECT_EQ(rows[1].status, SgkInvoiceStatus::awaiting);
    EXPECT_FALSE(rows[1].expectedDate.has_value());
    EXPECT_EQ(rows[1].overdueDays(TrClock::now()), 0);
    const auto t = SgkInvoiceTotals::of(rows);
    // The undated invoice counts in the money owed, 10000 + 500, but not in the overdue count.
    EXPECT_DOUBLE_EQ(t.receivableAmount, 10500);
    EXPECT_EQ(t.overdueCount, 1);

    // No window plans cash by it; its amount is told apart. Paid, it is owed no more.
    const auto windows = buildSgkCashFlow({}, periods);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].period, QStringLiteral("2025-01"));
    EXPECT_DOUBLE_EQ(sgkUndatedOpenAmount(periods), 10000);
    const auto paid = reconcileSgk(invoices, {}, {pay(10000, QStringLiteral("SGK9"))});
    EXPECT_DOUBLE_EQ(sgkUndatedOpenAmount(paid), 0);
    EXPECT_EQ(buildSgkInvoiceRows(paid)[1].status, SgkInvoiceStatus::paidNoMedula);
    // The pinned moment is shared by the whole process, so it is given up here before another test
    // runs.
    TrClock::setNow({});
}

TEST(SgkInvoiceRows, StatusesAmountsAndOrder)
{
    SgkMedulaDetail d = detail(QStringLiteral("f"));
    d.finalPayable = 100;
    const std::vector<SgkInvoice> invoices{
        inv(QStringLiteral("SGK100"), QStringLiteral("2025-01"), 80),
        inv(QStringLiteral("SGK051"), QStringLiteral("2025-01"), 90),
        inv(QStringLiteral("SGK200"), QStringLiteral("2025-02"), 100, QStringLiteral("f")),
        inv(QStringLiteral("SGK300"), QStringLiteral("2025-02"), 100),
        inv(QStringLiteral("SGK400"), QStringLiteral("2025-03"), 100, QStringLiteral("f"))};
    // Against an expected 100, SGK200 is 0.009 over and counts as settled, while SGK400 is 0.02
    // over and stays unreconciled. SGK300 is paid in full but has no detail to be checked against.
    const std::vector<SgkPayment> payments{pay(100.009, QStringLiteral("SGK200")), pay(100, QStringLiteral("SGK300")),
                                           pay(100.02, QStringLiteral("SGK400"))};
    const auto periods = reconcileSgk(invoices, {d}, payments);

    // Late in the evening of the expected day itself: the invoices of 2025-01 must still be
    // awaited, because lateness goes by the day and not by the hour.
    TrClock::setNow(QDateTime(QDate(2025, 4, 15), QTime(23, 0)));
    auto rows = buildSgkInvoiceRows(periods);
    ASSERT_EQ(rows.size(), 5u);
    std::vector<QString> order;
    for (const auto& r : rows)
        order.push_back(r.invoice().invoiceNo);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("SGK400"), QStringLiteral("SGK200"), QStringLiteral("SGK300"),
                                           QStringLiteral("SGK051"), QStringLiteral("SGK100")}));
    EXPECT_EQ(rows[0].status, SgkInvoiceStatus::paidUnreconciled);
    EXPECT_EQ(rows[0].overdueDays(TrClock::now()), 0);
    EXPECT_EQ(rows[1].status, SgkInvoiceStatus::settled);
    EXPECT_EQ(rows[2].status, SgkInvoiceStatus::paidNoMedula);
    EXPECT_DOUBLE_EQ(rows[2].amount(), 100);
    EXPECT_EQ(rows[3].status, SgkInvoiceStatus::awaiting); // expected today
    EXPECT_DOUBLE_EQ(rows[3].amount(), 90);

    // Nine hours later, but on the next day, which makes one day overdue. The periods are reused
    // as they are; the rows have to be rebuilt because the status is set when they are built.
    TrClock::setNow(QDateTime(QDate(2025, 4, 16), QTime(8, 0)));
    rows = buildSgkInvoiceRows(periods);
    EXPECT_EQ(rows[3].status, SgkInvoiceStatus::overdue);
    EXPECT_EQ(rows[3].overdueDays(TrClock::now()), 1);

    const auto t = SgkInvoiceTotals::of(rows);
    EXPECT_DOUBLE_EQ(t.receivableAmount, 170);
    EXPECT_EQ(t.receivableCount, 2);
    EXPECT_EQ(t.overdueCount, 2);
    EXPECT_EQ(t.receivedCount, 3);
    // 100.009 + 100 + 100.02 is summed in binary floating point, so the comparison allows a tiny
    // error. The sum takes what was received, not the invoice totals.
    EXPECT_NEAR(t.receivedAmount, 300.029, 1e-9);

    EXPECT_TRUE(buildSgkInvoiceRows({}).empty());
    const auto zero = SgkInvoiceTotals::of({});
    EXPECT_EQ(zero.receivableCount + zero.receivedCount + zero.overdueCount, 0);
    TrClock::setNow({});
}

TEST(SgkCashFlow, WindowsTakeTheDocumentsDueByTheirDay)
{
    TrClock::setNow(QDateTime(QDate(2025, 3, 1), QTime(12, 0)));
    // Expected 15.04 (2025-01), 15.05 (2025-02), 16.06, 15.07 ... five owing periods.
    std::vector<SgkInvoice> invoices;
    // The key serves as invoice number and period alike, which gives five periods with 10000 open
    // in each.
    for (const char* key : {"2025-01", "2025-02", "2025-03", "2025-05", "2025-06"})
        invoices.push_back(inv(QString::fromUtf8(key), QString::fromUtf8(key), 10000));
    const auto periods = reconcileSgk(invoices, {}, {});

    const auto doc = [](const char* id, QDate due, std::optional<double> amount, bool paid = false) {
        return SgkDueDocument{QString::fromUtf8(id), due.startOfDay(), amount, paid};
    };
    // A window takes the documents due after the window before it, up to and including its own
    // day: 15 April goes to the first, 16 April to the second. Left out are documents due before
    // today, paid ones, those with no amount or 0, and those due after the last window.
    const std::vector<SgkDueDocument> docs{
        doc("apr", QDate(2025, 4, 15), 12500),   doc("may", QDate(2025, 4, 16), 4000),
        doc("late", QDate(2025, 5, 16), 1),      doc("past", QDate(2025, 2, 28), 1),
        doc("paid", QDate(2025, 4, 1), 5, true), doc("none", QDate(2025, 4, 1), std::nullopt),
        doc("zero", QDate(2025, 4, 1), 0),       doc("after", QDate(2025, 9, 1), 1)};
    const auto windows = buildSgkCashFlow(docs, periods);
    // Five periods are owing but the plan stops at four windows, earliest first, the reverse of
    // the order the periods come in.
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_EQ(windows[0].date, QDate(2025, 4, 15));
    EXPECT_EQ(windows[3].period, QStringLiteral("2025-05"));
    ASSERT_EQ(windows[0].documents.size(), 1u);
    EXPECT_EQ(windows[0].documents[0].id, QStringLiteral("apr"));
    EXPECT_TRUE(windows[0].isTight());
    // 10000 expected against 12500 due gives -2500, which makes the window tight.
    EXPECT_DOUBLE_EQ(windows[0].balance(), -2500);
    ASSERT_EQ(windows[1].documents.size(), 1u);
    EXPECT_EQ(windows[1].documents[0].id, QStringLiteral("may"));
    EXPECT_FALSE(windows[1].isTight());
    ASSERT_EQ(windows[2].documents.size(), 1u);
    EXPECT_EQ(windows[2].documents[0].id, QStringLiteral("late"));
    EXPECT_TRUE(windows[3].documents.empty());

    // Documents summing exactly to the amount are not tight.
    const auto exact = buildSgkCashFlow({doc("x", QDate(2025, 4, 1), 10000)}, periods);
    EXPECT_DOUBLE_EQ(exact[0].balance(), 0);
    EXPECT_FALSE(exact[0].isTight());
    TrClock::setNow({});
}
