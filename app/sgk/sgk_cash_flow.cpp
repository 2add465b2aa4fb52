/*
 * Sets the expected SGK payments against the cheques and notes due before them. Periods with an
 * open amount above the bound become windows, sorted by date and cut to four; then each unpaid
 * document with a positive amount goes into the first window it fits.
 */
#include "sgk/sgk_cash_flow.h"

#include "core/tr_date.h"

#include <QSet>

#include <algorithm>

namespace rudo {

double SgkCashFlowWindow::outgoing() const
{
    double sum = 0;
    for (const SgkDueDocument& d : documents)
        sum += d.amount.value_or(0);
    return sum;
}

std::vector<SgkCashFlowWindow> buildSgkCashFlow(const std::vector<SgkDueDocument>& documents,
                                                const std::vector<PeriodReconciliation>& periods)
{
    const QDateTime now = TrClock::now();
    std::vector<SgkCashFlowWindow> windows;
    for (const PeriodReconciliation& p : periods) {
        const double open = p.openAmount();
        const std::optional<QDate> expected = sgkExpectedPaymentDate(p.period);
        if (open > kSgkReconciledBound && expected)
            windows.push_back({*expected, open, p.period, {}});
    }
    std::stable_sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    // Cut before documents are handed out, so one due after the last kept window appears in none.
    if (windows.size() > 4)
        windows.resize(4);

    std::vector<SgkDueDocument> due;
    for (const SgkDueDocument& d : documents)
        if (!d.isPaid && d.amount && *d.amount > 0)
            due.push_back(d);
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.dueDate < b.dueDate; });

    QSet<QString> assigned;
    for (SgkCashFlowWindow& w : windows) {
        for (const SgkDueDocument& d : due) {
            // Windows come in date order: with windows on 10 and 20 May, a document due on 15 May
            // goes to the second. Documents already due are left out, and an id is used only once.
            if (assigned.contains(d.id) || d.dueDate.date() > w.date || d.dueDate < now)
                continue;
            assigned.insert(d.id);
            w.documents.push_back(d);
        }
    }
    return windows;
}

double sgkUndatedOpenAmount(const std::vector<PeriodReconciliation>& periods)
{
    double sum = 0;
    for (const PeriodReconciliation& p : periods)
        if (!sgkPeriodMonth(p.period))
            sum += p.openAmount();
    return sum;
}

} // namespace rudo
