#pragma once
// The equal-installment (annuity) plan of a bank loan, as the loan form
// previews it and the loan repository stores it. Nothing is rounded: money is
// rounded to kuruş only where it is shown.
#include <QDate>
#include <QDateTime>

#include <QString>

#include <optional>
#include <vector>

namespace rudo {

// One row of a plan (never stored as such; the stored row is LoanInstallment).
struct LoanInstallmentPreview {
    int index = 0;     // from 1
    QDateTime dueDate; // local midnight
    double amount = 0; // principalPortion + interestPortion
    double principalPortion = 0;
    double interestPortion = 0;
};

struct LoanSchedule {
    double payment = 0; // the equal monthly installment
    std::vector<LoanInstallmentPreview> installments;
};

// The plan of n monthly installments from the first due date: with r the
// monthly rate as a fraction, payment = P·r / (1 − (1 + r)^−n) (P / n when r
// is 0); each row's interest is the balance times r, its principal portion the
// payment minus the interest, except the last row, which repays exactly what is
// left. Due dates: the first date's day in each following month, clamped to
// the month's length (clampedMonthDay). n = 0 gives no rows (and a payment that
// is not finite); callers ask for 1 to 120.
LoanSchedule buildLoanSchedule(const QDate& firstDueDate, int count, double monthlyRatePercent, double principal);

// The monthly rate typed in the loan form: "," read as ".", then a finite
// number of 0 or more ("1,89" and "1.89" are both 1.89 %); none otherwise.
std::optional<double> parseLoanRate(const QString& text);

} // namespace rudo
