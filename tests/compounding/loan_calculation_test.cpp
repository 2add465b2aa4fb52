/*
 * Pins the loan calculator to worked figures, to its zero-rate and month-end behaviour, and to the
 * text and order of its input checks. Tests start from the loan built by example() and change
 * single fields, so a figure can be traced back to that base. Money is compared after rounding to
 * two decimals; refusals are compared by message, where an empty string means accepted.
 */
#include "compounding/loan_calculation.h"
#include "core/app_errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rudo;
using namespace rudo::loancalc;

namespace {

LoanInput example(LoanPlanType plan = LoanPlanType::equalInstallment)
{
    return {.amount = 100000,
            .termMonths = 12,
            .rate = 3,
            .planType = plan,
            .kkdfRate = 15,
            .bsmvRate = 15,
            .upfrontFees = 2000,
            .firstDueDate = QDateTime(QDate(2026, 1, 30), QTime(0, 0))};
}

// Rounds only for the comparison; the calculator's own results stay unrounded.
double kurus(double x) { return std::round(x * 100) / 100; }

// Returns the message of an ArgumentError, or an empty string when the loan is calculated; an
// exception of another type passes through and fails the test.
QString refusal(const LoanInput& in)
{
    try {
        calculateLoan(in);
    } catch (const ArgumentError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(LoanCalculation, WorkedExampleUnderBothPlans)
{
    const LoanResult a = calculateLoan(example());
    // The taxes are charged on the interest: 3 % x (1 + 0.15 + 0.15) = 3.9 % a month. The first
    // month's interest is therefore 3900 on 100000.
    EXPECT_DOUBLE_EQ(a.monthlyRate, 0.039);
    ASSERT_EQ(a.installments.size(), 12);
    EXPECT_EQ(kurus(a.firstPayment), 10593.48);
    EXPECT_NEAR(a.lastPayment, a.firstPayment, 0.005);
    EXPECT_EQ(kurus(a.installments[0].interestPortion), 3900.00);
    EXPECT_EQ(kurus(a.installments[0].principalPortion), 6693.48);
    EXPECT_EQ(kurus(a.installments[0].remainingPrincipal), 93306.52);
    // Exactly zero, without floating residue: the last installment takes whatever principal is
    // left, which is why its amount is compared with a tolerance.
    EXPECT_EQ(a.installments.last().remainingPrincipal, 0);
    // Twelve rounded payments of 10593.48 would give 127121.76; the extra 0.06 shows that
    // installments are summed unrounded.
    EXPECT_EQ(kurus(a.totalPayment), 127121.82);
    EXPECT_EQ(kurus(a.totalInterest), 27121.82);
    // The tax part of the interest is 0.30 / 1.30 of 27121.82.
    EXPECT_EQ(kurus(a.taxShare), 6258.88);
    EXPECT_EQ(a.netProceeds, 98000);
    EXPECT_EQ(kurus(a.totalCost), 29121.82);
    EXPECT_EQ(kurus(a.annualEffectiveRate * 100), 58.27);
    // Above the effective rate of 58.27 % because the same payments are set against the 98000
    // received, not against 100000.
    EXPECT_EQ(kurus(a.annualCostRate * 100), 64.76);

    const LoanResult b = calculateLoan(example(LoanPlanType::equalPrincipal));
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ(b.installments[i].principalPortion, 100000.0 / 12) << i;
    EXPECT_NEAR(b.installments.last().principalPortion, 100000.0 / 12, 1e-6);
    // 8333.33 principal + 3900 interest; the last payment bears interest on one remaining share
    // only, 8333.33 x 1.039 = 8658.33.
    EXPECT_EQ(kurus(b.firstPayment), 12233.33);
    EXPECT_EQ(kurus(b.lastPayment), 8658.33);
    EXPECT_EQ(kurus(b.totalInterest), 25350.00);
    EXPECT_EQ(kurus(b.taxShare), 5850.00);
    EXPECT_EQ(kurus(b.totalCost), 27350.00);
    EXPECT_EQ(kurus(b.annualCostRate * 100), 65.19);

    // Yearly 36 % without taxes or fees: 3 % a month, cost rate equal to the effective rate.
    LoanInput yearly = example();
    yearly.rateBasis = LoanRateBasis::annual;
    yearly.rate = 36;
    yearly.kkdfRate = yearly.bsmvRate = 0;
    yearly.upfrontFees = 0;
    const LoanResult c = calculateLoan(yearly);
    EXPECT_DOUBLE_EQ(c.monthlyRate, 0.03);
    EXPECT_EQ(c.taxShare, 0);
    EXPECT_NEAR(c.annualCostRate, c.annualEffectiveRate, 1e-9);
    EXPECT_EQ(kurus(c.annualCostRate * 100), 42.58);
}

TEST(LoanCalculation, ZeroRateAndDueDates)
{
    for (LoanPlanType plan : {LoanPlanType::equalInstallment, LoanPlanType::equalPrincipal}) {
        LoanInput in = example(plan);
        // The usual annuity formula divides zero by zero at this rate, so the equal-installment
        // plan needs its own path here.
        in.rate = 0;
        in.upfrontFees = 0;
        in.termMonths = 3;
        const LoanResult r = calculateLoan(in); // taxes only scale the interest: none here
        for (const LoanInstallment& row : r.installments)
            EXPECT_NEAR(row.amount, 100000.0 / 3, 1e-9);
        EXPECT_EQ(r.totalInterest, 0);
        EXPECT_EQ(r.taxShare, 0);
        EXPECT_NEAR(r.annualCostRate, 0, 1e-9);
        EXPECT_EQ(r.annualEffectiveRate, 0);
        // 30 January, the last day of February, 30 March.
        EXPECT_EQ(r.installments[0].dueDate.date(), QDate(2026, 1, 30));
        EXPECT_EQ(r.installments[1].dueDate.date(), QDate(2026, 2, 28));
        // Back to the 30th after 28 February: each date is counted from the first due date, not
        // from the shortened one before it.
        EXPECT_EQ(r.installments[2].dueDate.date(), QDate(2026, 3, 30));
    }
}

TEST(LoanCalculation, ChecksInOrder)
{
    const auto with = [](auto change) {
        LoanInput in = example();
        change(in);
        return in;
    };
    const QString monthlyCap = QStringLiteral("Aylık faiz %50'yi aşamaz; faiz türünü (aylık/yıllık) kontrol edin.");
    // Limits are tested from both sides where an accepted neighbour is listed, such as 50 and
    // 50.01; an empty error marks an accepted loan.
    const struct {
        LoanInput input;
        QString error;
    } cases[] = {
        {with([](LoanInput& in) { in.amount = 0; }), QStringLiteral("Kredi tutarı 0'dan büyük olmalı.")},
        {with([](LoanInput& in) { in.amount = 1e10 + 1; }), QStringLiteral("Kredi tutarı çok büyük.")},
        {with([](LoanInput& in) { in.termMonths = 0; }), QStringLiteral("Vade 1 ile 360 ay arasında olmalı.")},
        {with([](LoanInput& in) { in.termMonths = 361; }), QStringLiteral("Vade 1 ile 360 ay arasında olmalı.")},
        {with([](LoanInput& in) { in.termMonths = 360; }), {}},
        {with([](LoanInput& in) { in.rate = -1; }), QStringLiteral("Faiz oranı negatif olamaz.")},
        {with([](LoanInput& in) { in.rate = 50.01; }), monthlyCap},
        {with([](LoanInput& in) { in.rate = 50; }), {}},
        {with([](LoanInput& in) {
             in.rateBasis = LoanRateBasis::annual;
             // The cap applies to the monthly rate: 600 / 12 is exactly 50 and passes, while
             // 600.01 / 12 is just above it.
             in.rate = 600;
         }),
         {}},
        {with([](LoanInput& in) {
             in.rateBasis = LoanRateBasis::annual;
             in.rate = 600.01;
         }),
         monthlyCap},
        {with([](LoanInput& in) { in.bsmvRate = 100.5; }), QStringLiteral("Vergi oranları %0-100 arasında olmalı.")},
        {with([](LoanInput& in) { in.kkdfRate = -1; }), QStringLiteral("Vergi oranları %0-100 arasında olmalı.")},
        {with([](LoanInput& in) { in.upfrontFees = -1; }), QStringLiteral("Masraf negatif olamaz.")},
        {with([](LoanInput& in) { in.upfrontFees = 100000; }),
         QStringLiteral("Peşin masraflar kredi tutarından küçük olmalı.")},
        {with([](LoanInput& in) { in.upfrontFees = 99999.99; }), {}},
        // The first failing check is reported.
        {with([](LoanInput& in) {
             in.termMonths = 0;
             in.rate = -5;
         }),
         QStringLiteral("Vade 1 ile 360 ay arasında olmalı.")},
    };
    for (const auto& c : cases) {
        // The check and the calculation must agree: what checkLoanInput reports is what
        // calculateLoan throws, and an accepted input must also calculate to the end.
        EXPECT_EQ(checkLoanInput(c.input), c.error);
        EXPECT_EQ(refusal(c.input), c.error);
    }
    // A fee just below the amount still finds its rate.
    const LoanResult r = calculateLoan(with([](LoanInput& in) { in.upfrontFees = 99999.99; }));
    // Only 0.01 is received against payments of about 10593, so the debt grows roughly a
    // millionfold each month. Compounded over a year that is huge but still fits a double, and the
    // search for the rate must not end in infinity or NaN.
    EXPECT_TRUE(std::isfinite(r.annualCostRate));
    EXPECT_GT(r.annualCostRate, 1000);
}
