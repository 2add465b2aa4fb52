/*
 * Turns local date-times into calendar arithmetic and Turkish display texts. The present moment
 * comes from TrClock::now(), which yields a fixed value while one is set and the real time
 * otherwise. Month arithmetic meets in clampedMonthDay(), on which addMonths() and both
 * next-occurrence searches rely. The format functions give an empty text for an invalid value.
 */
#include "core/tr_date.h"

#include "core/service_registry.h"

#include <QDate>
#include <QTime>

namespace rudo {
namespace {
QDateTime& fixedNow()
{
    static QDateTime t;
    return t;
}

QDateTime today() { return dateOnly(TrClock::now()); }

// Floor division and the matching modulo, for month arithmetic below January.
int floorDiv(int a, int b)
{
    const int q = a / b;
    // C++ division truncates toward zero, so a negative quotient with a remainder needs one less:
    // -1 / 12 is 0 and becomes -1, while -12 / 12 is exact and stays -1.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
} // namespace

QDateTime TrClock::now()
{
    const QDateTime& f = fixedNow();
    // An invalid QDateTime stands for "not fixed", so no separate flag is needed.
    return f.isValid() ? f : QDateTime::currentDateTime();
}

void TrClock::setNow(const QDateTime& fixed)
{
    ServiceRegistry::add(QStringLiteral("TrClock"), [] { fixedNow() = QDateTime(); });
    fixedNow() = fixed;
}

QDateTime dateOnly(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    // startOfDay() is local midnight, or the first valid time of a day that
    // starts inside a daylight-saving gap.
    return dateTime.date().startOfDay();
}

qint64 daysBetween(const QDateTime& from, const QDateTime& to)
{
    // Comparing calendar dates is comparing UTC midnights of the same day numbers.
    return from.date().daysTo(to.date());
}

QString monthKey(const QDateTime& date)
{
    const QDate d = date.date();
    return QString::number(d.year()) + QLatin1Char('-') + pad2(d.month());
}

QDateTime clampedMonthDay(int year, int month, int day)
{
    // Months are counted from zero here so that whole years split off evenly. Month 0 of 2026
    // gives shift -1 and m0 11, December 2025; month 14 gives shift 1 and m0 1, February 2027.
    const int shift = floorDiv(month - 1, 12);
    const int m0 = (month - 1) - shift * 12;
    const int y = year + shift;
    const int length = QDate(y, m0 + 1, 1).daysInMonth();
    // The length is that of the month after rolling over: day 31 in an April becomes 30, and day 0
    // becomes 1.
    const int d = day < 1 ? 1 : (day > length ? length : day);
    return QDate(y, m0 + 1, d).startOfDay();
}

QDateTime addMonths(const QDateTime& date, int months)
{
    const QDate d = date.date();
    // The clamped day is not remembered, so steps do not add up: 31 January 2026 plus two months
    // is 31 March, but adding one month twice passes through 28 February and ends on 28 March.
    return clampedMonthDay(d.year(), d.month() + months, d.day());
}

QDateTime nextOccurrenceOfMonthDay(int month, int day, const std::optional<QDateTime>& start)
{
    const QDateTime t = dateOnly(start ? *start : TrClock::now());
    const QDateTime candidate = clampedMonthDay(t.date().year(), month, day);
    // Both sides are local midnights, so a candidate on the start day itself is kept. The next
    // year is clamped afresh: for 29 February from 1 March 2027, 28 February 2027 has passed and
    // the result is 29 February 2028.
    if (candidate < t)
        return clampedMonthDay(t.date().year() + 1, month, day);
    return candidate;
}

QDateTime nextOccurrenceOfDay(int day)
{
    const QDateTime t = today();
    const QDate td = t.date();
    const QDateTime candidate = clampedMonthDay(td.year(), td.month(), day);
    // In December the month passed on is 13, which clampedMonthDay() turns into January of the
    // next year.
    if (candidate < t)
        return clampedMonthDay(td.year(), td.month() + 1, day);
    return candidate;
}

QString trMonthName(int month)
{
    static const char* const names[12] = {"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                          "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    const int i = month < 1 ? 0 : (month > 12 ? 11 : month - 1);
    return QString::fromUtf8(names[i]);
}

QString trWeekdayName(const QDateTime& date)
{
    static const char* const names[7] = {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"};
    const int w = date.date().dayOfWeek(); // 1 = Monday .. 7 = Sunday; 0 when invalid
    return w >= 1 && w <= 7 ? QString::fromUtf8(names[w - 1]) : QString();
}

// Longer numbers are not cut: 7 gives "07", 123 stays "123".
QString pad2(qint64 number) { return QString::number(number).rightJustified(2, QLatin1Char('0')); }

QString formatDateShort(const QDateTime& date)
{
    const QDate d = date.date();
    if (!d.isValid())
        return {};
    return pad2(d.day()) + QLatin1Char('.') + pad2(d.month()) + QLatin1Char('.') + QString::number(d.year());
}

QString formatDateLong(const QDateTime& date)
{
    const QDate d = date.date();
    if (!d.isValid())
        return {};
    return QString::number(d.day()) + QLatin1Char(' ') + trMonthName(d.month()) + QLatin1Char(' ')
           + QString::number(d.year());
}

QString formatDayMonth(const QDateTime& date)
{
    const QDate d = date.date();
    if (!d.isValid())
        return {};
    return QString::number(d.day()) + QLatin1Char(' ') + trMonthName(d.month());
}

QString formatTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    const QTime t = dateTime.time();
    return pad2(t.hour()) + QLatin1Char(':') + pad2(t.minute());
}

QString formatDateTimeShort(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    return formatDateShort(dateTime) + QLatin1Char(' ') + formatTime(dateTime);
}

QString formatDateTimeLong(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    return formatDateLong(dateTime) + QStringLiteral(" \u00B7 ") + formatTime(dateTime);
}

QString relativeDayLabel(const QDateTime& date)
{
    // Counts calendar days, not elapsed hours: at 23:00, a time two hours ahead is already
    // "Yarın".
    const qint64 n = daysBetween(today(), date);
    if (n == 0)
        return QString::fromUtf8("Bugün");
    if (n == 1)
        return QStringLiteral("Yarın");
    if (n == -1)
        return QString::fromUtf8("Dün");
    if (n <= -2)
        return QString::number(-n) + QString::fromUtf8(" gün önce");
    return QString::number(n) + QString::fromUtf8(" gün sonra");
}

QString forumAgo(const QDateTime& timeStamp)
{
    if (!timeStamp.isValid())
        return {};
    // Elapsed time, unlike relativeDayLabel(): at 10:00, yesterday at 11:00 is "23 sa önce". The
    // divisions below round down, so 119 minutes give "1 sa önce".
    const qint64 ms = TrClock::now().toMSecsSinceEpoch() - timeStamp.toMSecsSinceEpoch();
    constexpr qint64 minute = 60 * 1000;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    if (ms < minute) // the future too
        return QString::fromUtf8("şimdi");
    if (ms / minute < 60)
        return QString::number(ms / minute) + QStringLiteral(" dk önce");
    if (ms / hour < 24)
        return QString::number(ms / hour) + QString::fromUtf8(" sa önce");
    // Six days and 23 hours still divide to 6 and keep the relative form; the date appears from
    // seven full days on.
    if (ms / day > 6)
        return formatDateShort(timeStamp);
    return QString::number(ms / day) + QString::fromUtf8(" gün önce");
}

} // namespace rudo
