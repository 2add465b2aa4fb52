/*
 * Turns analytics numbers and month keys into Turkish display text, leaving digit grouping and
 * month names to the core helpers.
 */
#include "pharmacy_import/pharmacy_format.h"

#include "core/money_format.h"
#include "core/tr_date.h"

#include <QStringList>

#include <cmath>

namespace rudo {

namespace {
// One decimal with a decimal comma.
QString oneDecimal(double value) { return QString::number(value, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')); }
} // namespace

QString pct(double ratio) { return QLatin1Char('%') + oneDecimal(ratio * 100); }

// Rounding first makes the decimals ",00", so removing that text leaves whole lira.
QString tl(double amount) { return formatMoneyDisplay(std::round(amount)).remove(QStringLiteral(",00")); }

QString formatUnits(double count)
{
    const double hundredths = std::round(std::abs(count) * 100);
    // The bound keeps the cast within qint64; NaN, infinite or larger counts become 0.
    QString text = formatMoneyFromCents(std::isfinite(hundredths) && hundredths < 9.2e18 ? qint64(hundredths) : 0);
    if (count == std::floor(count))
        text.chop(3);
    if (count < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString change(double current, double previous)
{
    if (previous == 0)
        return {};
    const double r = (current - previous) / previous;
    // The sign goes before "%", so the magnitude is formatted apart: 80 after 100 gives r = -0.2,
    // "−%20,0".
    const QString sign = r >= 0 ? QStringLiteral("+") : QString(QChar(0x2212));
    return sign + QLatin1Char('%') + oneDecimal(std::abs(r) * 100);
}

QString monthLabel(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    // A full date such as "2024-03-01" has three parts and stays unchanged.
    if (parts.size() != 2)
        return key;
    bool ok = false;
    const int month = parts[1].toInt(&ok);
    if (!ok)
        return key;
    return trMonthName(month) + QLatin1Char(' ') + parts[0];
}

} // namespace rudo
