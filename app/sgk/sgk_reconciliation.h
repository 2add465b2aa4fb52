#pragma once
// Reconciliation of the SGK periods: each invoice with its Medula detail (by
// file number) and its bank transfers (by invoice number), each period with its
// transfers that name no invoice (its pool), and the two date rules of a period.
// Computed afresh by every caller, stored nowhere.
#include "sgk/sgk_records.h"

#include <QDate>

#include <optional>
#include <vector>

namespace rudo {

// An invoice counts as reconciled when its difference is below one kuruş.
inline constexpr double kSgkReconciledBound = 0.01;
// Whether |amount| is below the bound; a tiny allowance keeps sums of floating
// lira such as 199.99 − 200 from passing for less than one kuruş.
bool sgkBelow(double amount, double bound = kSgkReconciledBound);

struct InvoiceReconciliation {
    SgkInvoice invoice;
    std::optional<SgkMedulaDetail> medula;
    std::vector<SgkPayment> payments;

    double received() const;
    // 0 without a detail; else its listed, prescription, proportional and sampling deductions.
    double deductions() const;
    // None without a detail; finalPayable − listed deductions when finalPayable
    // is entered, else totalPayable − the cash shares − deductions().
    std::optional<double> expected() const;
    // received − expected, or none.
    std::optional<double> difference() const;
    bool isReconciled() const;
    // What is still to come: the base (totalPayable without a detail, else
    // expected, less the return amount when finalPayable is not entered) less
    // what was received, never below 0.
    double openAmount() const;
};

struct PeriodReconciliation {
    QString period;
    std::vector<InvoiceReconciliation> invoices; // total payable descending
    std::vector<SgkPayment> poolPayments;

    double totalPayable() const;
    double invoicePayments() const;
    double poolTotal() const;
    double received() const { return invoicePayments() + poolTotal(); }
    double deductions() const;
    double pendingReturn() const;
    int invoiceCount() const { return static_cast<int>(invoices.size()); }
    // The sum over the invoices whose count is known; the others are counted
    // apart, so that the sum is never shown as the period's whole.
    int prescriptionCount() const;
    int invoicesWithoutPrescriptionCount() const;
    // At least one invoice, and every invoice has a payment (amounts not compared, pool not counted).
    bool isFullyPaid() const;
    bool hasNoPayment() const { return received() == 0; }
    std::vector<InvoiceReconciliation> unbalanced() const;
    std::vector<InvoiceReconciliation> needingMedula() const;
    QString periodLabel() const { return sgkPeriodLabel(period); }
    // "3 fatura · 120 reçete"; invoices of unknown count are named apart, never
    // summed as 0: "3 fatura · 120 reçete · 1 faturanın reçete sayısı
    // bilinmiyor", or "3 fatura · reçete sayısı bilinmiyor" when none is known.
    QString countsText() const;
    // The invoices' open amounts less the pool, never below 0.
    double openAmount() const;
};

// Newest period first. None of the lists is changed.
std::vector<PeriodReconciliation> reconcileSgk(const std::vector<SgkInvoice>& invoices,
                                               const std::vector<SgkMedulaDetail>& details,
                                               const std::vector<SgkPayment>& payments);

// Day 7 of the month after the period; none when the key names no month
// (sgkPeriodMonth), as an invoice read without its period.
std::optional<QDate> sgkInvoiceDueDate(const QString& periodKey);
// Day 15 of the third month after the period, moved on past weekends and
// official holidays; none when the key names no month.
std::optional<QDate> sgkExpectedPaymentDate(const QString& periodKey);

} // namespace rudo
