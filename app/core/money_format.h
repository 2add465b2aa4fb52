#pragma once
// Turkish money text: "." between groups of three digits, "," before the two
// kuruş digits, a minus sign in front. Amounts are floating lira; kuruş appear
// only in display and entry.
#include <QString>
#include <optional>

namespace rudo {

// 123456 -> "1.234,56"; 5 -> "0,05"; -1500 -> "-15,00"; no currency sign.
QString formatMoneyFromCents(qint64 kurus);

// The amount rounded to whole kuruş (halves away from zero) and formatted, then
// the suffix: formatMoneyDisplay(0.125) == "0,13 TL".
QString formatMoneyDisplay(double lira, const QString& suffix = QStringLiteral(" TL"));

// Reads Turkish money text: "1.234,56" -> 1234.56, "12,5" -> 12.5. Every "." is a
// group separator ("12.5" -> 125). Empty, non-numeric or non-finite text gives nothing.
std::optional<double> parseTurkishMoney(const QString& text);

} // namespace rudo
