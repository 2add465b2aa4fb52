#pragma once
// The SGK-code and EK-4/A conditions of the drug filter, and the two text
// helpers of the drug list and the drug card.
#include <QString>
#include <optional>

namespace rudo {

enum class SgkFilter {
    any,       // no condition
    matched,   // at least one SGK code
    unmatched, // no SGK code
};

enum class Ek4aFilter {
    any,     // no condition
    only,    // on the EK-4/A list
    outside, // outside the EK-4/A list
};

// "2024-03-05" -> "05.03.2024"; a text that does not split into exactly three
// parts at "-" is returned unchanged.
QString formatIsoDate(const QString& text);

// A fraction as a percentage rounded to two decimals: 0.11 -> "%11",
// 0.125 -> "%12,5"; nothing -> "—".
QString formatRate(const std::optional<double>& rate);

} // namespace rudo
