/*
 * Builds a year's holidays from a fixed table and a per-year table, and answers both the listing
 * and the single-day question from that same list. A year without a row in the second table gets
 * the fixed days only.
 */
#include "core/tr_holidays.h"

#include <QDate>
#include <vector>

namespace rudo {
namespace {
struct MonthDay {
    int month;
    int day;
};

constexpr MonthDay kFixedDays[] = {{1, 1}, {4, 23}, {5, 1}, {5, 19}, {7, 15}, {8, 30}, {10, 29}};

// Per year: three days of Ramazan Bayramı, then four of Kurban Bayramı.
struct ReligiousYear {
    int year;
    MonthDay days[7];
};
constexpr ReligiousYear kReligiousDays[] = {
    {2025, {{3, 30}, {3, 31}, {4, 1}, {6, 6}, {6, 7}, {6, 8}, {6, 9}}},
    {2026, {{3, 20}, {3, 21}, {3, 22}, {5, 27}, {5, 28}, {5, 29}, {5, 30}}},
    {2027, {{3, 9}, {3, 10}, {3, 11}, {5, 16}, {5, 17}, {5, 18}, {5, 19}}},
    {2028, {{2, 26}, {2, 27}, {2, 28}, {5, 5}, {5, 6}, {5, 7}, {5, 8}}},
};

std::vector<QDate> holidayDates(int year)
{
    std::vector<QDate> out;
    for (const MonthDay& md : kFixedDays)
        out.emplace_back(year, md.month, md.day);
    for (const ReligiousYear& ry : kReligiousDays) {
        if (ry.year != year)
            continue;
        for (const MonthDay& md : ry.days)
            out.emplace_back(year, md.month, md.day);
    }
    return out;
}
} // namespace

std::set<QDateTime> officialHolidaysForYear(int year)
{
    // The set merges days found in both tables: 19 May 2027 is a fixed day and also a religious
    // one, so 14 entries become 13.
    std::set<QDateTime> out;
    for (const QDate& d : holidayDates(year))
        if (d.isValid())
            out.insert(d.startOfDay());
    return out;
}

bool isOfficialHoliday(const QDateTime& date)
{
    const QDate d = date.date();
    if (!d.isValid())
        return false;
    // Plain dates are compared, so neither the time of day nor a day's first valid time matters.
    for (const QDate& h : holidayDates(d.year()))
        if (h == d)
            return true;
    return false;
}

} // namespace rudo
