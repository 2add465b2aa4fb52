#include "office/leave_calculator.h"

#include "core/tr_holidays.h"

#include <map>
#include <set>

namespace rudo {

namespace {

// Whether the day lies strictly after the fifth anniversary of the hire (a
// 29 February hire whose fifth anniversary falls in a common year: 1 March).
bool moreThanFiveYears(const QDateTime& hireDate, const QDateTime& day)
{
    const QDate hire = hireDate.date();
    QDate fifth(hire.year() + 5, hire.month(), hire.day());
    if (!fifth.isValid())
        fifth = QDate(hire.year() + 5, 3, 1);
    return day.date() > fifth;
}

} // namespace

int calculateLeaveDays(const QDateTime& start, const QDateTime& end, bool excludeSundaysAndHolidays)
{
    const QDate first = start.date();
    const QDate last = end.date();
    if (!first.isValid() || !last.isValid() || last < first)
        return 0;
    // One holiday set per year walked (calendar-day steps: a daylight-saving
    // change neither repeats nor skips a date).
    std::map<int, std::set<QDate>> holidays;
    int count = 0;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (excludeSundaysAndHolidays) {
            if (day.dayOfWeek() == Qt::Sunday)
                continue;
            auto it = holidays.find(day.year());
            if (it == holidays.end()) {
                std::set<QDate> dates;
                for (const QDateTime& h : officialHolidaysForYear(day.year()))
                    dates.insert(h.date());
                it = holidays.emplace(day.year(), std::move(dates)).first;
            }
            if (it->second.count(day))
                continue;
        }
        ++count;
    }
    return count;
}

int fullYearsBetween(const QDateTime& from, const QDateTime& to)
{
    const QDate a = from.date();
    const QDate b = to.date();
    int years = b.year() - a.year();
    if (b.month() < a.month() || (b.month() == a.month() && b.day() < a.day()))
        --years;
    return years < 0 ? 0 : years;
}

int statutoryAnnualLeaveDays(std::optional<int> ageYears, const QDateTime& asOf, const QDateTime& hireDate)
{
    const int years = fullYearsBetween(hireDate, asOf);
    if (years < 1)
        return 0;
    int days = 14;
    if (years > 5 || moreThanFiveYears(hireDate, asOf))
        days = years >= 15 ? 26 : 20;
    if (ageYears && (*ageYears <= 18 || *ageYears >= 50) && days < 20)
        days = 20;
    return days;
}

} // namespace rudo
