#pragma once
// Every SGK invoice with where it stands, and the sums of what is still to be
// received and what has been received.
#include "sgk/sgk_reconciliation.h"

#include <QDateTime>

namespace rudo {

enum class SgkInvoiceStatus { awaiting, overdue, paidNoMedula, paidUnreconciled, settled };

struct SgkInvoiceRow {
    InvoiceReconciliation reconciliation;
    SgkInvoiceStatus status = SgkInvoiceStatus::awaiting;
    // None while the invoice's period is not known: such a row is awaited,
    // never overdue.
    std::optional<QDate> expectedDate;

    const SgkInvoice& invoice() const { return reconciliation.invoice; }
    bool isReceivable() const { return status == SgkInvoiceStatus::awaiting || status == SgkInvoiceStatus::overdue; }
    // The total payable while awaited or overdue, else what was received.
    double amount() const;
    // Calendar days from the expected date to `now` for an overdue row; else 0.
    qint64 overdueDays(const QDateTime& now) const;
};

struct SgkInvoiceTotals {
    double receivableAmount = 0;
    double receivedAmount = 0;
    int receivableCount = 0;
    int receivedCount = 0;
    int overdueCount = 0;

    static SgkInvoiceTotals of(const std::vector<SgkInvoiceRow>& rows);
};

// One row per invoice of the periods, by period key descending, then invoice
// number ascending; today is taken from TrClock.
std::vector<SgkInvoiceRow> buildSgkInvoiceRows(const std::vector<PeriodReconciliation>& periods);

} // namespace rudo
