/*
 * Flattens reconciled periods into one row per invoice and sums the rows into money still awaited
 * and money received. buildSgkInvoiceRows chooses each status, and the row's amount, its overdue
 * days and the totals all follow from that status, so a change to the choice changes the figures
 * too.
 */
#include "sgk/sgk_invoice_list.h"

#include "core/tr_date.h"

#include <algorithm>
#include <cmath>

namespace rudo {

double SgkInvoiceRow::amount() const
{
    return isReceivable() ? reconciliation.invoice.totalPayable : reconciliation.received();
}

qint64 SgkInvoiceRow::overdueDays(const QDateTime& now) const
{
    if (status != SgkInvoiceStatus::overdue || !expectedDate)
        return 0;
    return daysBetween(expectedDate->startOfDay(), now);
}

SgkInvoiceTotals SgkInvoiceTotals::of(const std::vector<SgkInvoiceRow>& rows)
{
    SgkInvoiceTotals t;
    for (const SgkInvoiceRow& r : rows) {
        if (r.isReceivable()) {
            t.receivableAmount += r.reconciliation.invoice.totalPayable;
            ++t.receivableCount;
            // Overdue rows are part of the receivable count and amount as well, so overdueCount
            // must not be added to receivableCount.
            if (r.status == SgkInvoiceStatus::overdue)
                ++t.overdueCount;
        } else {
            t.receivedAmount += r.reconciliation.received();
            ++t.receivedCount;
        }
    }
    return t;
}

std::vector<SgkInvoiceRow> buildSgkInvoiceRows(const std::vector<PeriodReconciliation>& periods)
{
    const QDate today = TrClock::now().date();
    std::vector<SgkInvoiceRow> rows;
    for (const PeriodReconciliation& period : periods) {
        for (const InvoiceReconciliation& r : period.invoices) {
            SgkInvoiceRow row{r, SgkInvoiceStatus::awaiting, sgkExpectedPaymentDate(r.invoice.period)};
            const auto d = r.difference();
            // The order of the tests matters: having no payment comes first, whatever the
            // difference. The expected day itself is not late: expected on the 15th, a row is
            // awaiting on the 15th and overdue on the 16th. Without a Medula detail there is no
            // difference, so a paid row falls through to paidNoMedula.
            if (r.payments.empty())
                row.status = row.expectedDate && *row.expectedDate < today ? SgkInvoiceStatus::overdue
                                                                           : SgkInvoiceStatus::awaiting;
            else if (d && sgkBelow(*d))
                row.status = SgkInvoiceStatus::settled;
            else if (!r.medula)
                row.status = SgkInvoiceStatus::paidNoMedula;
            else
                row.status = SgkInvoiceStatus::paidUnreconciled;
            rows.push_back(std::move(row));
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const SgkInvoiceRow& a, const SgkInvoiceRow& b) {
        // Keys of the form "yyyy-MM" sort by time when compared as text, and an empty key comes
        // last.
        if (a.invoice().period != b.invoice().period)
            return a.invoice().period > b.invoice().period;
        return a.invoice().invoiceNo < b.invoice().invoiceNo;
    });
    return rows;
}

} // namespace rudo
