#pragma once
// Day arithmetic, Turkish month and weekday names, and the date and time texts
// shown across the system. Dates are local date-times; a date-only value is
// local midnight of its day.
#include <QDateTime>
#include <QString>
#include <optional>

namespace rudo {

// The clock behind "today" and "now" of these helpers; tests may fix it (the
// ServiceRegistry's reset returns it to the real clock).
class TrClock {
public:
    static QDateTime now();
    static void setNow(const QDateTime& fixed); // an invalid value returns to the real clock
};

// Local midnight of the same calendar day.
QDateTime dateOnly(const QDateTime& dateTime);

// Calendar days from `from` to `to` (positive when `to` is later); the time of
// day and daylight-saving changes do not shift the count.
qint64 daysBetween(const QDateTime& from, const QDateTime& to);

// The same day `months` months later (earlier when negative), the day clamped
// to the target month; the time of day is dropped.
QDateTime addMonths(const QDateTime& date, int months);

// Local midnight of (year, month, day) where the month may lie outside 1..12
// (rolling into other years) and the day is clamped into the month.
QDateTime clampedMonthDay(int year, int month, int day);

// The next date on or after `start` (today when absent) with the given month and
// day (clamped: 29 February falls on 28 February in common years).
QDateTime nextOccurrenceOfMonthDay(int month, int day, const std::optional<QDateTime>& start = std::nullopt);

// The next date, today included, on the given day of the month (clamped to short months).
QDateTime nextOccurrenceOfDay(int day);

// The month key: the year unpadded, "-", the month in two digits (2024-03).
QString monthKey(const QDateTime& date);

// "Ocak" .. "Aralık"; below 1 gives "Ocak", above 12 "Aralık".
QString trMonthName(int month);
// "Pazartesi" .. "Pazar".
QString trWeekdayName(const QDateTime& date);

// The number in decimal, left-padded with "0" to two characters.
QString pad2(qint64 number);

QString formatDateShort(const QDateTime& date);         // 05.03.2026
QString formatDateLong(const QDateTime& date);          // 5 Mart 2026
QString formatDayMonth(const QDateTime& date);          // 5 Mart
QString formatTime(const QDateTime& dateTime);          // 09:07
QString formatDateTimeShort(const QDateTime& dateTime); // 05.03.2026 09:07
QString formatDateTimeLong(const QDateTime& dateTime);  // 5 Mart 2026 · 09:07

// "Bugün", "Yarın", "Dün", "3 gün önce", "2 gün sonra" from today to `date`.
QString relativeDayLabel(const QDateTime& date);

// A short age of a past time stamp: "şimdi", "5 dk önce", "3 sa önce",
// "2 gün önce", or the short date when older than 6 days.
QString forumAgo(const QDateTime& timeStamp);

} // namespace rudo
