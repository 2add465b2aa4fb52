#pragma once
// The net profit of an analysed period against its expenses, with the
// break-even turnover and the safety margin.
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace rudo {

class PharmacyAnalysis;

struct ExpenseEntry {
    double amount = 0;
    QString category; // may be empty
    QDateTime date;
};

struct NetProfit {
    double netSales = 0;
    double grossProfit = 0;
    double expenses = 0;
    double months = 0;                                    // the analysis's, 0 without a period
    std::vector<std::pair<QString, double>> expenseLines; // by category, largest first
    std::optional<double> sgkReceivable;                  // information only

    // (gross profit − expenses) / net sales, 0 without sales.
    double netMargin() const;
    // The monthly turnover that covers the expenses at the period's gross
    // margin; only with a positive margin, expenses and a period.
    std::optional<double> breakEvenMonthlySales() const;
    // How far the monthly turnover may fall before the break-even (negative
    // below it); only with a break-even and turnover.
    std::optional<double> safetyMargin() const;
};

// The period runs from its start to 23:59:59 of its end day; entries outside it
// are skipped (without both dates every entry counts). Empty categories sum
// under "Kategorisiz".
NetProfit computeNetProfit(const PharmacyAnalysis& analysis, const std::vector<ExpenseEntry>& entries,
                           std::optional<double> sgkReceivable = std::nullopt);

} // namespace rudo
