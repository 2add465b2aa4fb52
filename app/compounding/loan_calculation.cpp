#include "compounding/loan_calculation.h"

#include "core/app_errors.h"
#include "core/tr_date.h"

#include <cmath>

namespace rudo::loancalc {
namespace {

double presentValue(const QList<double>& payments, double m)
{
    double v = 0;
    for (int k = 0; k < payments.size(); ++k)
        v += payments[k] / std::pow(1 + m, k + 1);
    return v;
}

} // namespace

QString checkLoanInput(const LoanInput& in)
{
    if (!(in.amount > 0))
        return QStringLiteral("Kredi tutarı 0'dan büyük olmalı.");
    if (in.amount > 1e10)
        return QStringLiteral("Kredi tutarı çok büyük.");
    if (in.termMonths < 1 || in.termMonths > 360)
        return QStringLiteral("Vade 1 ile 360 ay arasında olmalı.");
    if (in.rate < 0)
        return QStringLiteral("Faiz oranı negatif olamaz.");
    const double monthly = in.rateBasis == LoanRateBasis::monthly ? in.rate : in.rate / 12;
    if (monthly > 50)
        return QStringLiteral("Aylık faiz %50'yi aşamaz; faiz türünü (aylık/yıllık) kontrol edin.");
    if (in.kkdfRate < 0 || in.kkdfRate > 100 || in.bsmvRate < 0 || in.bsmvRate > 100)
        return QStringLiteral("Vergi oranları %0-100 arasında olmalı.");
    if (in.upfrontFees < 0)
        return QStringLiteral("Masraf negatif olamaz.");
    if (!(in.upfrontFees < in.amount))
        return QStringLiteral("Peşin masraflar kredi tutarından küçük olmalı.");
    return {};
}

double monthlyIrr(const QList<double>& payments, double target)
{
    double hi = 1;
    while (presentValue(payments, hi) > target && hi < 1e6)
        hi *= 2;
    double lo = -0.5;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        // A value that is not a number counts as a rate too high.
        if (presentValue(payments, mid) > target)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

LoanResult calculateLoan(const LoanInput& in)
{
    if (const QString problem = checkLoanInput(in); !problem.isEmpty())
        throw ArgumentError(problem);
    const double c = in.rateBasis == LoanRateBasis::monthly ? in.rate : in.rate / 12;
    const double t = (in.kkdfRate + in.bsmvRate) / 100;
    const double r = c / 100 * (1 + t);
    const double p = in.amount;
    const int n = in.termMonths;
    const double annuity = r == 0 ? p / n : p * r / (1 - std::pow(1 + r, -n));

    LoanResult result;
    double balance = p;
    const QDate first = in.firstDueDate.date();
    for (int i = 1; i <= n; ++i) {
        const double interest = balance * r;
        const double principal = i == n                                          ? balance
                                 : in.planType == LoanPlanType::equalInstallment ? annuity - interest
                                                                                 : p / n;
        balance = std::max(0.0, balance - principal);
        LoanInstallment row;
        row.index = i;
        row.dueDate = clampedMonthDay(first.year(), first.month() + i - 1, first.day());
        row.amount = principal + interest;
        row.principalPortion = principal;
        row.interestPortion = interest;
        row.remainingPrincipal = balance;
        result.installments.append(row);
        result.totalInterest += interest;
        result.totalPayment += row.amount;
    }
    result.firstPayment = result.installments.first().amount;
    result.lastPayment = result.installments.last().amount;
    result.taxShare = t == 0 ? 0 : t * result.totalInterest / (1 + t);
    result.fees = in.upfrontFees;
    result.netProceeds = p - in.upfrontFees;
    result.monthlyRate = r;
    result.annualEffectiveRate = std::pow(1 + r, 12) - 1;
    QList<double> payments;
    for (const LoanInstallment& row : result.installments)
        payments.append(row.amount);
    result.annualCostRate = std::pow(1 + monthlyIrr(payments, result.netProceeds), 12) - 1;
    result.totalCost = result.totalPayment + in.upfrontFees - p;
    return result;
}

} // namespace rudo::loancalc
