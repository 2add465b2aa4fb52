/*
 * Sets the expenses of an analysed period against its gross profit and works out margin,
 * break-even turnover and safety margin. computeNetProfit fills the plain figures once; the ratio
 * methods read those fields alone, and safetyMargin builds on breakEvenMonthlySales, so it is
 * empty whenever that one is.
 */
#include "analytics/pharmacy_profit.h"

#include "analytics/pharmacy_analysis.h"

#include <QHash>
#include <QTime>

#include <algorithm>

namespace rudo {

double NetProfit::netMargin() const { return netSales == 0 ? 0 : (grossProfit - expenses) / netSales; }

std::optional<double> NetProfit::breakEvenMonthlySales() const
{
    if (netSales == 0)
        return std::nullopt;
    const double m = grossProfit / netSales;
    if (m <= 0 || expenses <= 0 || months <= 0)
        return std::nullopt;
    // Gross profit 300 on sales of 1000 gives m = 0.3; expenses of 600 over 2 months are 300 a
    // month, so 1000 a month breaks even.
    return (expenses / months) / m;
}

std::optional<double> NetProfit::safetyMargin() const
{
    const std::optional<double> breakEven = breakEvenMonthlySales();
    if (!breakEven)
        return std::nullopt;
    const double monthly = netSales / months;
    if (monthly == 0)
        return std::nullopt;
    return (monthly - *breakEven) / monthly;
}

NetProfit computeNetProfit(const PharmacyAnalysis& analysis, const std::vector<ExpenseEntry>& entries,
                           std::optional<double> sgkReceivable)
{
    NetProfit result;
    result.netSales = analysis.netSales();
    result.grossProfit = analysis.grossProfit();
    result.months = analysis.months().value_or(0);
    result.sgkReceivable = sgkReceivable;

    const std::optional<QDateTime>& from = analysis.data().periodFrom;
    const std::optional<QDateTime>& to = analysis.data().periodTo;
    const bool bounded = from && to;
    const QDateTime end = to ? QDateTime(to->date(), QTime(23, 59, 59)) : QDateTime();
    QHash<QString, int> index;
    for (const ExpenseEntry& e : entries) {
        if (bounded && (e.date < *from || e.date > end))
            continue;
        result.expenses += e.amount;
        const QString category = e.category.isEmpty() ? QStringLiteral("Kategorisiz") : e.category;
        // The index holds positions, not pointers, because expenseLines may reallocate as it
        // grows.
        auto it = index.constFind(category);
        if (it == index.constEnd()) {
            it = index.insert(category, int(result.expenseLines.size()));
            result.expenseLines.emplace_back(category, 0);
        }
        result.expenseLines[size_t(*it)].second += e.amount;
    }
    // Stable, so categories with equal sums stay in the order they were first met.
    std::stable_sort(result.expenseLines.begin(), result.expenseLines.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return result;
}

} // namespace rudo
