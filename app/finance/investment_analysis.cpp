/*
 * Computes returns, allocation and stale valuations from a list of investments passed in, without
 * changing it. portfolioReturn sums the rows of investmentReturns, so an asset without a positive
 * cost is missing from both its totals, whereas investmentAllocation goes by value() and can
 * include such an asset.
 */
#include "finance/investment_analysis.h"

#include <algorithm>

namespace rudo {

std::optional<double> InvestmentReturn::percent() const
{
    // The negated comparison also turns away NaN, which a test for cost <= 0 would let through.
    if (!(cost > 0))
        return std::nullopt;
    return gain() / cost * 100.0;
}

std::vector<InvestmentReturn> investmentReturns(const std::vector<Investment>& investments)
{
    std::vector<InvestmentReturn> out;
    for (const Investment& i : investments) {
        if (!i.purchaseAmount || !(*i.purchaseAmount > 0))
            continue;
        out.push_back({i, *i.purchaseAmount, i.currentAmount.value_or(*i.purchaseAmount)});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const InvestmentReturn& a, const InvestmentReturn& b) { return a.gain() > b.gain(); });
    return out;
}

std::vector<AllocationSlice> investmentAllocation(const std::vector<Investment>& investments)
{
    std::vector<AllocationSlice> slices; // in the order each kind first occurs
    double total = 0;
    for (const Investment& i : investments) {
        const double value = i.value();
        if (!(value > 0))
            continue;
        auto it = std::find_if(slices.begin(), slices.end(),
                               [&](const AllocationSlice& s) { return s.kind == i.kind; });
        // insert may move the vector's storage, so the iterator must be the one insert returns.
        if (it == slices.end())
            it = slices.insert(slices.end(), AllocationSlice{i.kind, 0, 0, 0});
        it->value += value;
        ++it->count;
        total += value;
    }
    if (!(total > 0))
        return {};
    // Shares need the finished total: kinds worth 300 and 100 get 0.75 and 0.25.
    for (AllocationSlice& s : slices)
        s.share = s.value / total;
    std::stable_sort(slices.begin(), slices.end(),
                     [](const AllocationSlice& a, const AllocationSlice& b) { return a.value > b.value; });
    return slices;
}

PortfolioReturn portfolioReturn(const std::vector<Investment>& investments)
{
    PortfolioReturn p;
    for (const InvestmentReturn& r : investmentReturns(investments)) {
        p.totalCost += r.cost;
        p.totalValue += r.value;
    }
    // The percentage is weighted by cost: costs of 100 and 300 with values of 150 and 300 give 50
    // / 400, or 12.5, not the 25 that averaging 50 and 0 would give.
    if (p.totalCost > 0)
        p.percent = p.gain() / p.totalCost * 100.0;
    return p;
}

bool isMarketPriced(InvestmentKind kind)
{
    return kind == InvestmentKind::doviz || kind == InvestmentKind::altin || kind == InvestmentKind::hisse
           || kind == InvestmentKind::fon;
}

std::vector<Investment> staleValuations(const std::vector<Investment>& investments, const QDateTime& now)
{
    // Counted as 168 full hours, not calendar days; a valuation exactly at the cutoff is not yet
    // stale.
    const QDateTime cutoff = now.addSecs(-7 * 24 * 3600);
    std::vector<Investment> out;
    for (const Investment& i : investments)
        if (isMarketPriced(i.kind) && i.value() > 0 && (!i.valuedAt || *i.valuedAt < cutoff))
            out.push_back(i);
    // Stands in for a missing valuation date in the sort, so those assets come before any valued
    // since 1900.
    const QDateTime never(QDate(1900, 1, 1), QTime(0, 0));
    std::stable_sort(out.begin(), out.end(), [&never](const Investment& a, const Investment& b) {
        return a.valuedAt.value_or(never) < b.valuedAt.value_or(never);
    });
    return out;
}

} // namespace rudo
