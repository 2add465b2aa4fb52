/*
 * Writes the thresholds to a map and reads them back; reading passes each value through inRange(),
 * so a missing map, a missing key, a non-number or a number out of range gives the field's
 * default.
 */
#include "pharmacy_import/pharmacy_settings.h"

#include <cmath>

namespace rudo {

namespace {
// The number under the key when it lies in [low, high], else the fallback.
double inRange(const std::optional<Record>& map, const char* key, double low, double high, double fallback)
{
    if (!map || !map->is_object())
        return fallback;
    const auto it = map->find(key);
    if (it == map->end() || !it->is_number())
        return fallback;
    const double v = it->get<double>();
    // Both ends count as inside; NaN fails the comparisons and so gives the fallback too.
    return v >= low && v <= high ? v : fallback;
}
} // namespace

Record PharmacySettings::toMap() const
{
    Record map = Record::object();
    map["overStockMonths"] = overStockMonths;
    map["reconcileGapPct"] = reconcileGapPct;
    map["dueSpikeFactor"] = dueSpikeFactor;
    map["expiryMonths"] = expiryMonths;
    map["abcA"] = abcA;
    map["abcB"] = abcB;
    map["dataReminderDays"] = dataReminderDays;
    return map;
}

PharmacySettings PharmacySettings::fromMap(const std::optional<Record>& map)
{
    const PharmacySettings d;
    PharmacySettings s;
    s.overStockMonths = inRange(map, "overStockMonths", 1, 36, d.overStockMonths);
    s.reconcileGapPct = inRange(map, "reconcileGapPct", 1, 100, d.reconcileGapPct);
    s.dueSpikeFactor = inRange(map, "dueSpikeFactor", 1.1, 10, d.dueSpikeFactor);
    // The range is checked before the rounding: 7.5 becomes 8, while 24.4 is already outside and
    // gives the default 3.
    s.expiryMonths = int(std::round(inRange(map, "expiryMonths", 1, 24, d.expiryMonths)));
    s.abcA = inRange(map, "abcA", 50, 95, d.abcA);
    s.abcB = inRange(map, "abcB", 60, 99, d.abcB);
    // Compared with the abcA settled above: a stored abcA of 90 and abcB of 85 give an abcB of 95.
    if (!(s.abcB > s.abcA))
        s.abcB = d.abcB;
    s.dataReminderDays = int(std::round(inRange(map, "dataReminderDays", 0, 365, d.dataReminderDays)));
    return s;
}

} // namespace rudo
