#pragma once
// Numbers of the calculators: reading a typed number and writing a result's
// digits. Every calculator reads and writes numbers through these, so that all
// of them accept a comma or a point and round alike.
#include <QString>

#include <optional>

namespace rudo {

// The typed text as a finite number: blanks around it are ignored and every ","
// counts as a decimal point; the whole text must read as one decimal number
// (optional sign, digits with at most one point, optional exponent). Anything
// else yields none: the empty text, words, not-a-number and infinity, thousands
// separators ("1.000,5"). Never throws and never depends on the locale.
std::optional<double> parseCalcNumber(const QString& text);

// The typed text as a whole number: blanks around it are ignored and the rest
// must read as an integer ("28.5", "" and words yield none).
std::optional<int> parseWholeNumber(const QString& text);

// The shortest decimal text that reads back as the same double, written with a
// point and always with a fractional part: 90 → "90.0", 0.25 → "0.25".
QString shortestDecimal(double x);

// Exactly k decimals (none when k ≤ 0), halves rounded away from zero, the tie
// decided on the exact value of the double: (11.25, 1) → "11.3", while 2.675,
// which is stored just below 2.675, gives "2.67". A result that rounds to zero
// carries no minus sign.
QString fixedDecimals(double x, int k);

// fixedDecimals(x, maxDecimals) with trailing zeros and then a trailing point
// dropped: (187.5, 2) → "187.5", (15, 2) → "15", (0.125, 2) → "0.13".
QString trimmedDecimals(double x, int maxDecimals);

// The double nearest to fixedDecimals(x, k): the value a calculator classifies
// after rounding it to k decimals.
double roundHalfAway(double x, int k);

} // namespace rudo
