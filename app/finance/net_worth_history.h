#pragma once
// The monthly net-worth snapshots and the liquidity cushion: how many months of
// the usual expenses the quickly sellable assets cover. Pure helpers; the
// snapshots are stored by NetWorthHistoryRepository.
#include "core/record.h"
#include "finance/investment.h"
#include "finance/month_key.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace rudo {

struct Expense;

struct NetWorthSnapshot {
    QDateTime month; // the first day of the month, local midnight
    double assets = 0;
    double debts = 0;

    double net() const { return assets - debts; }

    // {"month": monthKey, "assets", "debts"}.
    Record toMap() const;
    // "month" through parseMonthKey; absent amounts read as 0. A month that is
    // not a month key, or a value of the wrong kind, raises FormatError or
    // RecordTypeError.
    static NetWorthSnapshot fromMap(const Record& map);
};

// The first day of the month at local midnight of a key "2025-3" / "2025-03":
// two whole decimal numbers joined by "-" (a month outside 1..12 rolls into
// the neighbouring years). Anything else raises FormatError.
QDateTime parseMonthKey(const QString& key);

// Every snapshot of another month, plus the new one moved to the first day of
// its month, by month ascending.
std::vector<NetWorthSnapshot> upsertSnapshot(const std::vector<NetWorthSnapshot>& snapshots,
                                             const NetWorthSnapshot& snapshot);

struct NetWorthChange {
    double change = 0;             // last net − first net
    std::optional<double> percent; // of the first net; none when it is 0 or below
    QDateTime fromMonth;
    QDateTime toMonth;
};

// Between the first and the last snapshot (oldest first); none for fewer than two.
std::optional<NetWorthChange> overallChange(const std::vector<NetWorthSnapshot>& snapshots);

// How fast an asset turns into cash: within the day, within a few working
// days, or in months.
enum class Liquidity { immediate, shortTerm, illiquid };

// mevduat, doviz, altin: immediate; hisse, fon: shortTerm; the rest illiquid.
Liquidity liquidityOf(InvestmentKind kind);

struct LiquidityCushion {
    static constexpr double kThinMonths = 3;

    double immediateAmount = 0;
    double shortTermAmount = 0;
    double monthlyExpense = 0;    // never negative
    std::optional<double> months; // none without a positive monthly expense
    bool isThin = false;          // months below kThinMonths
};

// Over the investments counted in the net worth, by value.
LiquidityCushion computeLiquidityCushion(const std::vector<Investment>& investments, double monthlyExpense);

// The included expenses of the current month (TrClock) and the five before it,
// later dates included, summed per month and divided by the number of months
// that have one; 0 when none.
double averageMonthlyExpense(const std::vector<Expense>& expenses);

} // namespace rudo
