/*
 * Matches invoices with Medula details by file number and with payments by invoice number, and
 * groups the result by period. reconcileSgk builds the structures, which hold copies of the
 * records; the methods compute their sums from those copies on each call. The invoice figures feed
 * the period ones: received() and deductions() give expected() and difference(), and openAmount()
 * is summed again per period. Payments without an invoice number form a pool that counts for the
 * period as a whole. The two date functions work from the period key alone.
 */
#include "sgk/sgk_reconciliation.h"

#include "core/tr_holidays.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace rudo {

// The small margin keeps the bound exclusive despite floating-point noise: with a bound of 0.01, a
// difference computed as 0.0099999999999 counts as 0.01 and is not below it.
bool sgkBelow(double amount, double bound) { return std::abs(amount) < bound - 1e-9; }

double InvoiceReconciliation::received() const
{
    double sum = 0;
    for (const SgkPayment& p : payments)
        sum += p.amount;
    return sum;
}

double InvoiceReconciliation::deductions() const
{
    if (!medula)
        return 0;
    return medula->deductionTotal() + medula->prescriptionDeduction + medula->proportionalDeduction
           + medula->samplingDeduction;
}

std::optional<double> InvoiceReconciliation::expected() const
{
    if (!medula)
        return std::nullopt;
    // A final payable above 0 is the starting figure, and only deductionTotal() comes off it: 920
    // with 10 deducted gives 910. Otherwise the figure is worked out from the invoice: a total of
    // 1000, cash shares of 30 and 20 and deductions of 50 give 900.
    if (medula->finalPayable > 0)
        return medula->finalPayable - medula->deductionTotal();
    return invoice.totalPayable - (medula->examinationShareCash + medula->prescriptionShareCash) - deductions();
}

std::optional<double> InvoiceReconciliation::difference() const
{
    const auto e = expected();
    if (!e)
        return std::nullopt;
    // Negative when too little has arrived: 880 received against 900 expected gives -20.
    return received() - *e;
}

bool InvoiceReconciliation::isReconciled() const
{
    const auto d = difference();
    return d && sgkBelow(*d);
}

double InvoiceReconciliation::openAmount() const
{
    double base = invoice.totalPayable;
    if (medula) {
        // expected() has a value whenever medula is set, so it can be read without a check here.
        base = *expected();
        // The return amount comes off only when expected() was worked out from the invoice total.
        // With 900 expected, 100 returned and 300 received, 500 stays open.
        if (medula->finalPayable <= 0)
            base -= medula->returnAmount;
    }
    // Held at 0 so that an overpaid invoice does not reduce what the others still owe in the
    // period's sum.
    return std::max(0.0, base - received());
}

double PeriodReconciliation::totalPayable() const
{
    double sum = 0;
    for (const auto& i : invoices)
        sum += i.invoice.totalPayable;
    return sum;
}

double PeriodReconciliation::invoicePayments() const
{
    double sum = 0;
    for (const auto& i : invoices)
        sum += i.received();
    return sum;
}

double PeriodReconciliation::poolTotal() const
{
    double sum = 0;
    for (const auto& p : poolPayments)
        sum += p.amount;
    return sum;
}

double PeriodReconciliation::deductions() const
{
    double sum = 0;
    for (const auto& i : invoices)
        sum += i.deductions();
    return sum;
}

double PeriodReconciliation::pendingReturn() const
{
    double sum = 0;
    for (const auto& i : invoices)
        if (i.medula)
            sum += i.medula->returnAmount;
    return sum;
}

int PeriodReconciliation::prescriptionCount() const
{
    int sum = 0;
    // An unknown count adds nothing, so the sum can be too low; countsText therefore also says how
    // many counts are unknown.
    for (const auto& i : invoices)
        sum += i.invoice.prescriptionCount.value_or(0);
    return sum;
}

int PeriodReconciliation::invoicesWithoutPrescriptionCount() const
{
    return static_cast<int>(std::count_if(invoices.begin(), invoices.end(), [](const InvoiceReconciliation& i) {
        return !i.invoice.prescriptionCount.has_value();
    }));
}

QString PeriodReconciliation::countsText() const
{
    const int unknown = invoicesWithoutPrescriptionCount();
    QString text = QString::number(invoiceCount()) + QStringLiteral(" fatura · ");
    // When no count is known, a sum of 0 would read as a real figure, so the text for an unknown
    // count is used. A period without invoices also takes this path, as 0 equals 0.
    if (unknown == invoiceCount())
        return text + sgkPrescriptionCountText(std::nullopt);
    text += sgkPrescriptionCountText(prescriptionCount());
    if (unknown > 0)
        text += QStringLiteral(" · ") + QString::number(unknown)
                + QStringLiteral(" faturanın reçete sayısı bilinmiyor");
    return text;
}

bool PeriodReconciliation::isFullyPaid() const
{
    // all_of is true for an empty list, so without the first test a period holding only pool
    // payments would pass as fully paid. A payment of whatever size is enough for an invoice here;
    // the amounts are not compared.
    return !invoices.empty()
           && std::all_of(invoices.begin(), invoices.end(), [](const auto& i) { return !i.payments.empty(); });
}

std::vector<InvoiceReconciliation> PeriodReconciliation::unbalanced() const
{
    std::vector<InvoiceReconciliation> out;
    for (const auto& i : invoices) {
        const auto d = i.difference();
        // Paid invoices without a Medula detail have no difference to judge and are listed by
        // needingMedula instead.
        if (i.medula && !i.payments.empty() && d && !sgkBelow(*d))
            out.push_back(i);
    }
    return out;
}

std::vector<InvoiceReconciliation> PeriodReconciliation::needingMedula() const
{
    std::vector<InvoiceReconciliation> out;
    for (const auto& i : invoices)
        if (!i.payments.empty() && !i.medula)
            out.push_back(i);
    return out;
}

double PeriodReconciliation::openAmount() const
{
    double sum = 0;
    for (const auto& i : invoices)
        sum += i.openAmount();
    // The pool lowers the period's sum, not a single invoice: 300 and 200 open with 150 in the
    // pool leaves 350. A larger pool gives 0, not a negative amount.
    return std::max(0.0, sum - poolTotal());
}

std::vector<PeriodReconciliation> reconcileSgk(const std::vector<SgkInvoice>& invoices,
                                               const std::vector<SgkMedulaDetail>& details,
                                               const std::vector<SgkPayment>& payments)
{
    QHash<QString, const SgkMedulaDetail*> byFileNo;
    // The map points into `details`; if a file number occurs twice, the later detail is used.
    for (const SgkMedulaDetail& d : details)
        byFileNo.insert(d.fileNo, &d);

    QHash<QString, std::vector<SgkPayment>> byInvoiceNo;
    std::vector<const SgkPayment*> pool;
    for (const SgkPayment& p : payments) {
        if (p.invoiceNo && !p.invoiceNo->isEmpty())
            byInvoiceNo[*p.invoiceNo].push_back(p);
        else
            pool.push_back(&p);
    }

    std::vector<PeriodReconciliation> periods;
    QHash<QString, std::size_t> index;
    // Finds or creates the period for a key. The index holds positions because push_back can move
    // the elements; for the same reason a returned reference must not be kept past the next call.
    const auto entry = [&](const QString& key) -> PeriodReconciliation& {
        const auto it = index.constFind(key);
        if (it != index.constEnd())
            return periods[*it];
        index.insert(key, periods.size());
        periods.push_back(PeriodReconciliation{key, {}, {}});
        return periods.back();
    };

    for (const SgkInvoice& inv : invoices) {
        InvoiceReconciliation r{inv, std::nullopt, {}};
        if (inv.fileNo) {
            if (const SgkMedulaDetail* d = byFileNo.value(*inv.fileNo, nullptr))
                r.medula = *d;
        }
        r.payments = byInvoiceNo.value(inv.invoiceNo);
        entry(inv.period).invoices.push_back(std::move(r));
    }
    // Only creates periods that have pool payments but no invoice; the payments themselves are
    // added in the next loop, once every period exists.
    for (const SgkPayment* p : pool)
        if (p->period && !p->period->isEmpty())
            entry(*p->period);

    for (PeriodReconciliation& period : periods) {
        std::stable_sort(period.invoices.begin(), period.invoices.end(),
                         [](const auto& a, const auto& b) { return a.invoice.totalPayable > b.invoice.totalPayable; });
        // A pool payment with no period set joins none of them.
        for (const SgkPayment* p : pool)
            if (p->period && *p->period == period.period)
                period.poolPayments.push_back(*p);
    }
    // Sorting comes last because it changes the positions held in `index`, after which `entry`
    // would return the wrong period.
    std::stable_sort(periods.begin(), periods.end(), [](const auto& a, const auto& b) { return a.period > b.period; });
    return periods;
}

std::optional<QDate> sgkInvoiceDueDate(const QString& periodKey)
{
    const std::optional<QDate> month = sgkPeriodMonth(periodKey);
    if (!month)
        return std::nullopt;
    // Counted from 1 March 2024, this gives 7 April 2024.
    return month->addMonths(1).addDays(6);
}

std::optional<QDate> sgkExpectedPaymentDate(const QString& periodKey)
{
    const std::optional<QDate> month = sgkPeriodMonth(periodKey);
    if (!month)
        return std::nullopt;
    // Counted from 1 March 2025, this is Sunday 15 June 2025, which moves on to Monday the 16th.
    // The loop tests each new day for both conditions, so a holiday that runs into a weekend is
    // passed over as well.
    QDate day = month->addMonths(3).addDays(14);
    // Calendar days, so a clock change never loses one.
    while (day.dayOfWeek() >= 6 || isOfficialHoliday(day.startOfDay()))
        day = day.addDays(1);
    return day;
}

} // namespace rudo
