#pragma once
// The text formats of the pharmacy analytics: ratios, whole lira, box counts,
// changes and month keys (the market uses pct and formatUnits too).
#include <QString>

namespace rudo {

// "%" and the ratio × 100 with one decimal and a decimal comma; the sign after
// the "%" ("%-5,0"), no grouping.
QString pct(double ratio);
// The amount rounded to whole lira (halves away from zero): "1.235 TL".
QString tl(double amount);
// A box count: grouped, with two decimals unless it is whole ("1.234,50", "1.234", "-3").
QString formatUnits(double count);
// The change from previous to current: "+%15,0", "−%20,0" (U+2212); "" when previous is 0.
QString change(double current, double previous);
// "2024-03" -> "Mart 2024"; a key that is not a year and a month number stays as it is.
QString monthLabel(const QString& key);

} // namespace rudo
