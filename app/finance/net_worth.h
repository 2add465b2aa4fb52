#pragma once
// The personal net worth: asset and debt lines with their totals, the net
// value and the debt ratio, from record lists the caller has read. Pure.
// Business loans and business cards never appear here: only the pharmacy's
// net position enters, through businessPosition.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rudo {

struct CreditCard;
struct Investment;
struct Loan;
struct Vehicle;

struct NetWorthLine {
    double amount = 0;
    QString label;
};

struct NetWorth {
    std::vector<NetWorthLine> assets;
    std::vector<NetWorthLine> debts;
    double totalAssets = 0;
    double totalDebts = 0;

    double net() const { return totalAssets - totalDebts; }
    // totalDebts / totalAssets × 100; none when totalAssets is exactly 0.
    std::optional<double> debtRatio() const;
    // No asset line and no debt line.
    bool isEmpty() const { return assets.empty() && debts.empty(); }
};

// Assets: one line per investment kind counted in the net worth, in kind
// order, whose summed value is not 0 ("Taşınmaz" … "Diğer"); "Araçlar" for
// the vehicles' current values above 0; "Eczane net pozisyonu" for a positive
// business position. Debts: "Banka kredileri" (the remaining balance of the
// personal loans not fully paid), "Kredi kartları" (the statement amounts of
// the personal cards counted in the total), "Eczane net pozisyonu" for a
// negative business position (its absolute value).
NetWorth computeNetWorth(const std::vector<CreditCard>& cards, const std::vector<Investment>& investments,
                         const std::vector<Loan>& loans, const std::vector<Vehicle>& vehicles,
                         double businessPosition = 0);
// The boxes whose records computeNetWorth takes (investments, vehicles,
// credit cards, loans): what a table built on it lacks while one is locked.
const QStringList& netWorthBoxes();

} // namespace rudo
