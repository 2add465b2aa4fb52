#pragma once
// Counting the days of one leave, whole years between two dates and the
// statutory yearly leave (14, 20 or 26 days, at least 20 for the young and
// the older staff).
#include <QDateTime>

#include <optional>

namespace rudo {

// The days from start to end inclusive, by calendar date; with the switch,
// Sundays and official holidays (of each day's own year) are left out.
// Saturdays always count; an end before the start gives 0.
int calculateLeaveDays(const QDateTime& start, const QDateTime& end, bool excludeSundaysAndHolidays);

// Whole years from `from` to `to` by year, month and day; 0 or more.
int fullYearsBetween(const QDateTime& from, const QDateTime& to);

// The statutory yearly leave at `asOf` of someone hired on `hireDate`: 0
// below one year, 14 up to and including the fifth anniversary, 20 after it,
// 26 from fifteen years; at least 20 when the age is 18 or less or 50 or more.
int statutoryAnnualLeaveDays(std::optional<int> ageYears, const QDateTime& asOf, const QDateTime& hireDate);

} // namespace rudo
