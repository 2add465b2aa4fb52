#include "core/money_format.h"

#include <cmath>
#include <limits>

namespace rudo {

QString formatMoneyFromCents(qint64 kurus)
{
    // The magnitude as unsigned, so that the most negative value has one too.
    const quint64 m = kurus < 0 ? quint64(0) - quint64(kurus) : quint64(kurus);
    const QString digits = QString::number(m / 100);
    QString lira;
    lira.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const qsizetype fromRight = digits.size() - i;
        if (i > 0 && fromRight % 3 == 0)
            lira.append(QLatin1Char('.'));
        lira.append(digits.at(i));
    }
    QString out;
    if (kurus < 0)
        out.append(QLatin1Char('-'));
    out.append(lira);
    out.append(QLatin1Char(','));
    out.append(QString::number(m % 100).rightJustified(2, QLatin1Char('0')));
    return out;
}

QString formatMoneyDisplay(double lira, const QString& suffix)
{
    const double scaled = lira * 100.0;
    qint64 kurus = 0;
    // A non-finite amount shows as zero and an out-of-range one at the limit,
    // rather than rounding into undefined behaviour.
    if (std::isfinite(scaled)) {
        constexpr double limit = 9.2e18;
        kurus = scaled >= limit ? qint64(limit) : scaled <= -limit ? -qint64(limit) : std::llround(scaled);
    }
    return formatMoneyFromCents(kurus) + suffix;
}

std::optional<double> parseTurkishMoney(const QString& text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    s.remove(QLatin1Char('.'));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace rudo
