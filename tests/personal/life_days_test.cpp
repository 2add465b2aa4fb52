// The calendar arithmetic of the life-day banner.
#include "personal/life_days.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rudo;

// Runs tables of dates and numbers through three functions that depend only on their arguments;
// today is passed in, so no clock has to be set. A span holds the days counted with both ends,
// then full years, months and remaining days, and a missing or future start gives none. A failing
// row does not stop the loop, and its message names the date or number.
TEST(LifeDaysTest, SpansCountCalendarDaysMonthsAndYears)
{
    // Total days include the first day, so the same day gives 1. Forty years are 40 * 365 + 10 + 1
    // = 14611. One day earlier, 39 years and 11 months reach 6 September, and 29 days remain to 5
    // October.
    const struct {
        QDate start, today;
        std::optional<LifeSpan> span;
    } cases[] = {
        // A month end: 31 January plus one month is 29 February.
        {QDate(2020, 1, 31), QDate(2020, 3, 1), LifeSpan{31, 0, 1, 1}},
        {QDate(2026, 10, 6), QDate(2026, 10, 6), LifeSpan{1, 0, 0, 0}},
        // Forty years with ten leap days between.
        {QDate(1986, 10, 6), QDate(2026, 10, 6), LifeSpan{14611, 40, 0, 0}},
        {QDate(1986, 10, 6), QDate(2026, 10, 5), LifeSpan{14610, 39, 11, 29}},
        {QDate(2026, 10, 7), QDate(2026, 10, 6), std::nullopt},
        {QDate(), QDate(2026, 10, 6), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lifeSpanSince(c.start, c.today), c.span) << c.start.toString(Qt::ISODate).toStdString();
}

TEST(LifeDaysTest, AnniversariesComeInLaterYearsAndLeapDaysFallBack)
{
    // 29 February moves to the 28th only in years without a leap day. In 2028 the 28th must not
    // count, or the day would be marked twice.
    const struct {
        QDate date, today;
        bool anniversary;
    } cases[] = {
        {QDate(2000, 2, 29), QDate(2027, 2, 28), true},
        {QDate(2000, 2, 29), QDate(2028, 2, 28), false},
        {QDate(2000, 2, 29), QDate(2028, 2, 29), true},
        {QDate(2000, 2, 29), QDate(2100, 2, 28), true}, // 2100 is not a leap year
        {QDate(2011, 6, 15), QDate(2026, 6, 15), true},
        {QDate(2026, 6, 15), QDate(2026, 6, 15), false}, // the same year is no anniversary
        {QDate(2011, 6, 15), QDate(2026, 6, 16), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAnniversary(c.date, c.today), c.anniversary) << c.today.toString(Qt::ISODate).toStdString();
}

TEST(LifeDaysTest, GroupsThousands)
{
    // 999 and 1000 sit on either side of the first separator. The lowest qint64 has no positive
    // counterpart in the type, so negating it before grouping would overflow.
    const std::pair<qint64, const char*> cases[] = {
        {1234567, "1.234.567"}, {999, "999"},
        {-1234, "-1.234"},      {0, "0"},
        {1000, "1.000"},        {std::numeric_limits<qint64>::min(), "-9.223.372.036.854.775.808"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(groupThousands(n), QString::fromUtf8(text)) << n;
}
