#pragma once
// A bank loan repaid in equal monthly installments (box be_loans): entered once,
// its whole plan stored inside it; afterwards only the installments' paid state
// and the extra payments change. Money is floating lira, never rounded when
// stored. This LoanInstallment is the stored installment; the loan calculator's
// schedule row of the same name lives in rudo::loancalc.
#include "core/record.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

struct LoanInstallment {
    int index = 0; // 1 for the first
    QDateTime dueDate;
    double amount = 0; // principalPortion + interestPortion
    double principalPortion = 0;
    double interestPortion = 0;
    bool isPaid = false;
    std::optional<QDateTime> paidAt; // when it was ticked; none while unpaid

    // {index, dueDate, amount, principalPortion, interestPortion, isPaid, paidAt}.
    Record toMap() const;
    // Missing values: 0, now, 0, 0, 0, false, null; a paidAt that does not parse is null.
    static LoanInstallment fromMap(const Record& map);
};

struct ExtraPayment {
    QString id; // UUID version 4
    QDateTime date;
    double amount = 0;
    std::optional<QString> note;

    // {id, date, amount, note}.
    Record toMap() const;
    // "id" must be a text; a missing date reads as now, amount 0, note null.
    static ExtraPayment fromMap(const Record& map);
};

struct Loan {
    QString id;
    QString bankId;
    QString bankNameFallback; // the bank's name when the loan was made: its display name
    double principalAmount = 0;
    int installmentCount = 0;
    double monthlyInterestRatePercent = 0; // 1.89 means 1.89 % a month
    QDateTime firstInstallmentDate;
    std::optional<QDateTime> disbursementDate;
    double downPaymentAmount = 0;            // shown as "Peşin Ödeme"; not part of the balance
    bool isBusiness = false;                 // the pharmacy's loan (its financial position), else personal (net worth)
    std::vector<ExtraPayment> extraPayments; // in the order they were added
    std::vector<LoanInstallment> installments; // in index order
    QDateTime createdAt;

    // All thirteen keys in this order, the nested lists as lists of maps and a
    // missing disbursementDate as null.
    Record toMap() const;
    // "id" must be a text; a value of the wrong kind (a text where a number is
    // due, a non-list under "installments", an element that is not a map, a
    // count that is not a whole number) raises RecordTypeError.
    static Loan fromMap(const Record& map);

    // Some installments, and all of them paid.
    bool isFullyPaid() const;
    int paidCount() const;
    // The amount of installment 1 (the first of the list); 0 without installments.
    double monthlyPayment() const;
    // The unpaid installment due first; nullptr when none is unpaid.
    const LoanInstallment* nextUnpaidInstallment() const;
    // The principal minus the principal portions of the paid installments and
    // minus the extra payments; never below 0. The down payment is not
    // subtracted: the plan already repays the whole principal, so subtracting
    // it again would show a debt of 0 with installments still to pay.
    double remainingBalance() const;
};

} // namespace rudo
