/*
 * Builds the net worth as labelled asset and debt lines from lists passed in, then adds the lines
 * up. Each source is summed first and gets a line only if its sum passes a test, so empty groups
 * leave no zero rows. The order in which lines are pushed is their order in the result.
 */
#include "finance/net_worth.h"

#include "finance/credit_card.h"
#include "finance/finance_boxes.h"
#include "finance/investment.h"
#include "finance/loan.h"
#include "office/office_boxes.h"
#include "office/vehicle.h"

#include <array>

namespace rudo {

std::optional<double> NetWorth::debtRatio() const
{
    if (totalAssets == 0)
        return std::nullopt;
    return totalDebts / totalAssets * 100.0;
}

NetWorth computeNetWorth(const std::vector<CreditCard>& cards, const std::vector<Investment>& investments,
                         const std::vector<Loan>& loans, const std::vector<Vehicle>& vehicles, double businessPosition)
{
    NetWorth w;
    // The arrays are indexed by the enum's numeric value, so the values of kInvestmentKinds must
    // run from 0 to kKinds - 1 without gaps.
    constexpr size_t kKinds = std::size(kInvestmentKinds);
    std::array<double, kKinds> sums{};
    std::array<bool, kKinds> kept{};
    for (const Investment& i : investments) {
        if (!i.includeInNetWorth)
            continue;
        const auto k = static_cast<size_t>(i.kind);
        sums[k] += i.value();
        kept[k] = true;
    }
    for (const InvestmentKind kind : kInvestmentKinds) {
        const auto k = static_cast<size_t>(kind);
        // The test is for nonzero, not positive: a kind with a negative sum keeps its line and
        // lowers totalAssets.
        if (kept[k] && sums[k] != 0)
            w.assets.push_back({sums[k], investmentKindLabel(kind)});
    }
    double vehicleSum = 0;
    for (const Vehicle& v : vehicles)
        vehicleSum += v.currentValue.value_or(0.0);
    if (vehicleSum > 0)
        w.assets.push_back({vehicleSum, QStringLiteral("Araçlar")});
    // The sign picks the side: 500 becomes an asset line of 500, -500 a debt line of 500 further
    // down, and 0 gives neither.
    if (businessPosition > 0)
        w.assets.push_back({businessPosition, QStringLiteral("Eczane net pozisyonu")});

    double loanSum = 0;
    for (const Loan& loan : loans)
        if (!loan.isBusiness && !loan.isFullyPaid())
            loanSum += loan.remainingBalance();
    if (loanSum > 0)
        w.debts.push_back({loanSum, QStringLiteral("Banka kredileri")});
    double cardSum = 0;
    for (const CreditCard& card : cards)
        if (!card.isBusiness && card.includeInTotal && card.statementAmount)
            cardSum += *card.statementAmount;
    if (cardSum > 0)
        w.debts.push_back({cardSum, QStringLiteral("Kredi kartları")});
    if (businessPosition < 0)
        w.debts.push_back({-businessPosition, QStringLiteral("Eczane net pozisyonu")});

    // Totals are taken from the finished lines, so they agree with what the lines show.
    for (const NetWorthLine& line : w.assets)
        w.totalAssets += line.amount;
    for (const NetWorthLine& line : w.debts)
        w.totalDebts += line.amount;
    return w;
}

const QStringList& netWorthBoxes()
{
    static const QStringList boxes{kInvestmentsBox, kVehiclesBox, kCreditCardsBox, kLoansBox};
    return boxes;
}

} // namespace rudo
