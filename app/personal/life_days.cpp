#include "personal/life_days.h"

namespace rudo {

namespace {

// The date moved by whole months, its day held to the end of a shorter month.
QDate moveMonths(const QDate& date, int months)
{
    return date.addMonths(months); // QDate clamps the day to the target month
}

} // namespace

std::optional<LifeSpan> lifeSpanSince(const QDate& start, const QDate& today)
{
    if (!start.isValid() || !today.isValid() || today < start)
        return std::nullopt;
    int m = (today.year() - start.year()) * 12 + (today.month() - start.month());
    QDate anchor = moveMonths(start, m);
    if (anchor > today) {
        --m;
        anchor = moveMonths(start, m);
    }
    LifeSpan span;
    span.totalDays = start.daysTo(today) + 1;
    span.years = m / 12;
    span.months = m % 12;
    span.days = int(anchor.daysTo(today));
    return span;
}

bool isAnniversary(const QDate& date, const QDate& today)
{
    if (!date.isValid() || !today.isValid() || today.year() <= date.year())
        return false;
    if (date.month() == 2 && date.day() == 29 && !QDate::isLeapYear(today.year()))
        return today.month() == 2 && today.day() == 28;
    return today.month() == date.month() && today.day() == date.day();
}

QString groupThousands(qint64 number)
{
    // The magnitude as unsigned, so the smallest qint64 has one too.
    quint64 magnitude = number < 0 ? quint64(0) - quint64(number) : quint64(number);
    const QString digits = QString::number(magnitude);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(QLatin1Char('.'));
        out.append(digits.at(i));
    }
    return number < 0 ? QLatin1Char('-') + out : out;
}

} // namespace rudo
