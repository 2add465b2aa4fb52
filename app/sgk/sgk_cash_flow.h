#pragma once
// The cash flow of the SGK receivables: the earliest expected SGK payments
// still owed (at most four), each with the cheques and notes falling due by its day.
#include "sgk/sgk_reconciliation.h"

#include <QDateTime>

namespace rudo {

// The fields of a cheque or promissory note that the cash flow reads.
struct SgkDueDocument {
    QString id;
    QDateTime dueDate;
    std::optional<double> amount;
    bool isPaid = false;
};

struct SgkCashFlowWindow {
    QDate date;        // the expected payment date
    double amount = 0; // the period's open amount
    QString period;
    std::vector<SgkDueDocument> documents; // by due date

    double outgoing() const;
    double balance() const { return amount - outgoing(); }
    bool isTight() const { return outgoing() > 0 && balance() < 0; }
};

// The windows ordered by date; now is taken from TrClock. A period whose key
// names no month has no expected date and makes no window.
std::vector<SgkCashFlowWindow> buildSgkCashFlow(const std::vector<SgkDueDocument>& documents,
                                                const std::vector<PeriodReconciliation>& periods);

// What the periods without an expected date (their key names no month) still
// owe: money to come whose day is unknown, kept out of every window.
double sgkUndatedOpenAmount(const std::vector<PeriodReconciliation>& periods);

} // namespace rudo
