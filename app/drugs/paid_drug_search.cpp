/*
 * Turns stored dates and rates into display text, working only on the arguments and passing over
 * missing or unsplittable input without an error.
 */
#include "drugs/paid_drug_search.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace rudo {

QString formatIsoDate(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return text;
    return parts[2] + QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[0];
}

QString formatRate(const std::optional<double>& rate)
{
    if (!rate)
        return QStringLiteral("—");
    // std::round rounds halves away from zero.
    const double percent = std::round(*rate * 10000.0) / 100.0;
    QString digits = QString::number(percent, 'f', QLocale::FloatingPointShortest);
    digits.replace(QLatin1Char('.'), QLatin1Char(','));
    if (digits == QLatin1String("-0"))
        digits = QStringLiteral("0");
    return QLatin1Char('%') + digits;
}

} // namespace rudo
