/*
 * Computes a loan's equal-installment plan by carrying the unpaid balance from row to row, and
 * reads the monthly rate typed for it.
 */
#include "finance/loan_schedule.h"

#include "core/tr_date.h"

#include <cmath>

namespace rudo {

LoanSchedule buildLoanSchedule(const QDate& firstDueDate, int count, double monthlyRatePercent, double principal)
{
    LoanSchedule schedule;
    const double r = monthlyRatePercent / 100.0;
    const double n = count;
    // For 1000 over 2 months at 10 %, payment is about 576.19: row 1 is 100 interest and 476.19
    // principal, row 2 is 52.38 and 523.81.
    schedule.payment = r != 0 ? principal * r / (1.0 - std::pow(1.0 + r, -n)) : principal / n;
    double balance = principal;
    for (int i = 1; i <= count; ++i) {
        LoanInstallmentPreview row;
        row.index = i;
        row.interestPortion = balance * r;
        if (i < count) {
            row.principalPortion = schedule.payment - row.interestPortion;
            row.amount = schedule.payment;
        } else {
            row.principalPortion = balance;
            row.amount = balance + row.interestPortion;
        }
        // Counting from the first date each time lets a plan starting on 31 January return to 31
        // March after its shorter February.
        row.dueDate = clampedMonthDay(firstDueDate.year(), firstDueDate.month() + i - 1, firstDueDate.day());
        schedule.installments.push_back(row);
        balance -= row.principalPortion;
        if (balance < 0)
            balance = 0;
    }
    return schedule;
}

std::optional<double> parseLoanRate(const QString& text)
{
    QString t = text.trimmed();
    // A text with both marks, such as "1.234,5", becomes "1.234.5" and is rejected.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double rate = t.toDouble(&ok);
    if (!ok || !std::isfinite(rate) || rate < 0)
        return std::nullopt;
    return rate;
}

} // namespace rudo
