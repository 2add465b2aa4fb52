#pragma once
// The official holidays of Türkiye: seven fixed national days every year and the
// religious holiday days of 2025 to 2028 (eves excluded).
#include <QDateTime>
#include <set>

namespace rudo {

// The holiday dates of the year, each local midnight of its day.
std::set<QDateTime> officialHolidaysForYear(int year);

// Whether the calendar day of `date` is an official holiday, whatever the time of day.
bool isOfficialHoliday(const QDateTime& date);

} // namespace rudo
