#pragma once
// Small pieces shared by the builders of the analysis tables.
#include "analytics/analysis_table.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

namespace rudo::tables {

inline const QChar kMinus(0x2212);

// a / b, 0 when b is 0.
inline double ratio(double a, double b) { return b == 0 ? 0 : a / b; }

// A count as a whole number, rounded half away from zero.
inline QString whole(double count) { return QString::number(std::llround(count)); }

// value / top, none when top is 0.
inline std::optional<double> share(double value, double top)
{
    return top == 0 ? std::nullopt : std::optional<double>(value / top);
}

// The largest |measure| over items.
template <typename List, typename Measure>
double largestAbs(const List& items, Measure measure)
{
    double top = 0;
    for (const auto& item : items)
        top = std::max(top, std::abs(measure(item)));
    return top;
}

// A number with one decimal and a decimal comma ("2,5").
inline QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

inline AnalysisRow row(const QString& title, const QString& subtitle, const QString& value,
                       std::optional<double> bar = std::nullopt, bool warn = false)
{
    return AnalysisRow{title, subtitle, value, bar, warn};
}

} // namespace rudo::tables
