#pragma once
// The stored bank loans (box be_loans). Stateless; every write throws
// StorageError on failure (also for a box locked in this session). The
// operations that change a loan change the object the caller passes in, then
// write its whole map.
#include "finance/loan.h"
#include "personal/record_box.h"

#include <optional>
#include <vector>

namespace rudo {

// What add needs; the caller has validated it.
struct NewLoan {
    QString bankId;
    QString bankName; // stored as bankNameFallback
    std::optional<QDateTime> disbursementDate;
    double downPaymentAmount = 0;
    QDateTime firstInstallmentDate;
    int installmentCount = 0;
    bool isBusiness = false;
    double monthlyInterestRatePercent = 0;
    double principalAmount = 0;
};

// This calendar month's installments over all loans.
struct LoanMonthlySummary {
    double paid = 0;      // ticked this month (by paidAt), whatever their due date
    double remaining = 0; // total − paid
    double total = 0;     // paid + unpaid ones due this month
};

class LoanRepository {
public:
    LoanRepository();

    // Every readable loan, ordered by bankNameFallback lower-cased by the
    // general rule (code-unit order).
    std::vector<Loan> all() const;
    // Stores a new loan with the plan of buildLoanSchedule over the whole
    // principal (the down payment is not subtracted), all installments unpaid,
    // no extra payments, a new id and createdAt now.
    Loan add(const NewLoan& input) const;
    void update(const Loan& loan) const;
    void remove(const QString& id) const;
    // Sets isPaid of every installment with that index (paidAt now when paid,
    // none otherwise), then writes the loan (also when nothing matched).
    void setInstallmentPaid(Loan& loan, int index, bool paid) const;
    // Appends an extra payment with a new id, then writes the loan.
    void addExtraPayment(Loan& loan, const QDateTime& date, const std::optional<QString>& note, double amount) const;
    // Removes the extra payments with that id, then writes the loan.
    void deleteExtraPayment(Loan& loan, const QString& extraPaymentId) const;
    // This month (TrClock) over the installments of all: a paid one counts when
    // its paidAt falls in this month (a paid one without paidAt nowhere), an
    // unpaid one when its due date does. An unpaid installment overdue from an
    // earlier month is not added: the overdue reminder shows it.
    LoanMonthlySummary monthlySummary() const;

private:
    RecordBox m_box;
};

} // namespace rudo
