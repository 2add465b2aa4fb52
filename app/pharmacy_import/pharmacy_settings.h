#pragma once
// The seven warning thresholds of the pharmacy analysis ("Uyarı eşikleri"),
// with their defaults, ranges and stored map form (key "ayarlar" of
// be_pharmacy_data).
#include "core/record.h"

#include <optional>

namespace rudo {

struct PharmacySettings {
    double overStockMonths = 6;  // [1, 36]: stock above this many months of sales is over-stock
    double reconcileGapPct = 10; // [1, 100]: a stock-reconciliation gap above this percentage
    double dueSpikeFactor = 1.5; // [1.1, 10]: a month of dues above this multiple of the average purchase
    int expiryMonths = 3;        // [1, 24]: how far ahead the expiry finding looks
    double abcA = 80;            // [50, 95]: cumulative turnover percentage closing class A
    double abcB = 95;            // [60, 99] and above abcA: closing class B
    int dataReminderDays = 35;   // [0, 365]: days before the stale-data reminder; 0 turns it off

    // The seven keys in field order; the whole ones as integers, the others as floats.
    Record toMap() const;
    // Never fails: a value counts only when it is a JSON number inside its range
    // (ends included), else the default; the whole ones are rounded half away
    // from zero; abcB stands only when above the settled abcA, else 95.
    static PharmacySettings fromMap(const std::optional<Record>& map);

    bool operator==(const PharmacySettings&) const = default;
};

} // namespace rudo
