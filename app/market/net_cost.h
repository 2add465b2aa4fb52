#pragma once
// Purchase conditions reduced to one net cost per box received: the unit
// price less the discount, spread over the paid and free boxes ("a+b"), then
// brought to today's value for the payment term at a monthly financing rate
// (simple interest, 30-day months). Plain functions; nothing is stored.
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace rudo {

struct PurchaseCondition {
    double price = 0;    // unit price in lira, above 0
    qint64 paid = 1;     // a of "a+b", at least 1
    qint64 free = 0;     // b of "a+b", 0 or more
    double discount = 0; // percent, 0 up to (not including) 100
    qint64 termDays = 0; // payment term, 0 or more
};

struct NetCostResult {
    double discountedPrice = 0;
    double afterFreeGoods = 0;
    double netCost = 0;
};

struct NetCostComparison {
    std::vector<NetCostResult> results; // in the order of the conditions
    int cheapestIndex = 0;              // the first of the lowest net costs
    // (net of i − net of the cheapest) ÷ net of the cheapest.
    double differenceRatio(int i) const;
};

// The free goods "a+b" (spaces anywhere are ignored): (a, b); the empty text
// is (1, 0). None for any other text, and for a group too long for 64 bits.
std::optional<std::pair<qint64, qint64>> parseMf(const QString& text);

// The first rule the condition breaks, as its message; none when it is valid.
std::optional<QString> validatePurchaseCondition(const PurchaseCondition& condition);

// The condition's costs; the rate (monthly percent) counts only when finite and
// above 0. Throws ArgumentError with the validation message.
NetCostResult netUnitCost(const PurchaseCondition& condition, std::optional<double> monthlyRate);

// Every condition's costs and the cheapest; throws ArgumentError for no
// condition ("En az bir koşul gerekli.") and for the first invalid one.
NetCostComparison compareNetCosts(const std::vector<PurchaseCondition>& conditions, std::optional<double> monthlyRate);

} // namespace rudo
