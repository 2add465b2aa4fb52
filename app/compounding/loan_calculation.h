#pragma once
// The bank-loan calculator: the instalment schedule under equal instalments or
// equal principal, KKDF and BSMV charged on the interest, the fees taken at
// disbursement, and the effective and annual cost rates. Not the stored loan of
// the finance records, which has its own schedule; the two share no code.
#include <QDateTime>
#include <QList>

namespace rudo::loancalc {

enum class LoanRateBasis { monthly, annual };
enum class LoanPlanType { equalInstallment, equalPrincipal };

struct LoanInput {
    double amount = 0;
    int termMonths = 0;
    double rate = 0; // percent, per month or per year by rateBasis
    LoanRateBasis rateBasis = LoanRateBasis::monthly;
    LoanPlanType planType = LoanPlanType::equalInstallment;
    double kkdfRate = 0;    // percent of the interest
    double bsmvRate = 0;    // percent of the interest
    double upfrontFees = 0; // lira
    QDateTime firstDueDate{};
};

struct LoanInstallment {
    int index = 0;
    QDateTime dueDate{};
    double amount = 0;
    double principalPortion = 0;
    double interestPortion = 0; // taxes included
    double remainingPrincipal = 0;
};

struct LoanResult {
    QList<LoanInstallment> installments{};
    double firstPayment = 0;
    double lastPayment = 0;
    double totalPayment = 0;
    double totalInterest = 0;
    double taxShare = 0;
    double fees = 0;
    double netProceeds = 0;
    double monthlyRate = 0;         // a fraction, taxes included
    double annualEffectiveRate = 0; // (1 + monthlyRate)^12 − 1
    double annualCostRate = 0;      // from the monthly IRR, fees included
    double totalCost = 0;
};

// The Turkish text of the first check the input fails, or an empty text.
QString checkLoanInput(const LoanInput& input);

// Throws ArgumentError with the text of checkLoanInput for invalid input.
LoanResult calculateLoan(const LoanInput& input);

// The monthly rate at which the payments, discounted monthly, equal target:
// bisection after doubling the upper bound (at most to 10^6), 200 halvings.
double monthlyIrr(const QList<double>& payments, double target);

} // namespace rudo::loancalc
