#pragma once
// What the investment analysis computes over every recorded investment
// (includeInNetWorth plays no part): the return of each bought asset, the
// spread of the value over the kinds, the portfolio's return and the
// market-priced assets whose value is more than a week old. Pure.
#include "finance/investment.h"

#include <optional>
#include <vector>

namespace rudo {

struct InvestmentReturn {
    Investment investment;
    double cost = 0;  // the purchase amount
    double value = 0; // the current amount, else the purchase amount

    double gain() const { return value - cost; }
    // gain / cost × 100; none when the cost is not above 0.
    std::optional<double> percent() const;
};

struct AllocationSlice {
    InvestmentKind kind = InvestmentKind::diger;
    double value = 0; // the summed value of the kind's investments
    int count = 0;
    double share = 0; // of the total value, 0..1
};

struct PortfolioReturn {
    double totalCost = 0;
    double totalValue = 0;
    std::optional<double> percent; // none when the total cost is not above 0
    double gain() const { return totalValue - totalCost; }
};

// The investments with a purchase amount above 0, by gain, largest first.
std::vector<InvestmentReturn> investmentReturns(const std::vector<Investment>& investments);
// One slice per kind that has investments of a value above 0, by value,
// largest first; empty when nothing has a positive value.
std::vector<AllocationSlice> investmentAllocation(const std::vector<Investment>& investments);
PortfolioReturn portfolioReturn(const std::vector<Investment>& investments);
// Whether a kind's value can be refreshed from market prices (doviz, altin, hisse, fon).
bool isMarketPriced(InvestmentKind kind);
// The market-priced investments of a value above 0 never valued, or valued
// more than 7 days before now; oldest valuation first, never valued before all.
std::vector<Investment> staleValuations(const std::vector<Investment>& investments, const QDateTime& now);

} // namespace rudo
