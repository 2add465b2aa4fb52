/*
 * Checks the date arithmetic, the Turkish date texts and the list of official holidays. A whole
 * day is passed around as a QDateTime at local midnight, so results can be compared with == and
 * kept in a set. Functions that depend on today read TrClock, which a test must set before it
 * calls them.
 */
#include "common/utf8_text.h"
#include "core/tr_date.h"
#include "core/tr_holidays.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace rudo;

namespace {
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}
// The expected form of a whole day. startOfDay gives the first moment of the date, which is
// midnight unless a clock change skips it.
QDateTime day(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }

// The fixed clock returns to the real one through the shared test main's reset.
class TrDateTest : public ::testing::Test {};
} // namespace

TEST_F(TrDateTest, DaysBetweenCountsCalendarDays)
{
    // Only the two dates count: two minutes across midnight make one day, and nearly 24 hours
    // within one date make none. The sign is negative when the second date is the earlier one.
    EXPECT_EQ(daysBetween(at(2025, 5, 1, 23, 59), at(2025, 5, 2, 0, 1)), 1);
    EXPECT_EQ(daysBetween(at(2025, 5, 2, 0, 1), at(2025, 5, 1, 23, 59)), -1);
    EXPECT_EQ(daysBetween(at(2025, 5, 1, 0, 0), at(2025, 5, 1, 23, 59)), 0);
    // 1 day to 1 January, 31 to 1 February and 28 to 1 March.
    EXPECT_EQ(daysBetween(at(2024, 12, 31), at(2025, 3, 1)), 60);
    // A spring daylight-saving change: the two midnights are only 23 hours apart.
    const QDateTime before(QDate(2025, 3, 30), QTime(0, 0), QTimeZone(3600));
    // The offset grows from one hour to two, so 23 hours pass. Dividing the seconds by 86400 would
    // give 0 days.
    const QDateTime after(QDate(2025, 3, 31), QTime(0, 0), QTimeZone(7200));
    ASSERT_EQ(before.secsTo(after), 23 * 3600);
    EXPECT_EQ(daysBetween(before, after), 1);
}

TEST_F(TrDateTest, DateOnlyIsLocalMidnight)
{
    const QDateTime d = dateOnly(at(2026, 3, 5, 17, 42, 9));
    EXPECT_EQ(d, at(2026, 3, 5));
    EXPECT_EQ(d.time(), QTime(0, 0));
    // Checked separately because == on QDateTime compares moments, and the same moment in UTC
    // would pass.
    EXPECT_EQ(d.timeSpec(), Qt::LocalTime);
}

TEST_F(TrDateTest, ClampedMonthDayAndAddMonths)
{
    // The month is carried into the year first and the day is then cut to that month's length:
    // month 14 of 2025 is February 2026, so 31 becomes 28.
    EXPECT_EQ(clampedMonthDay(2025, 14, 31), day(2026, 2, 28));
    EXPECT_EQ(clampedMonthDay(2025, 0, 15), day(2024, 12, 15));
    // Months below 1 count back from January, with the year rounded down: -11 lies 12 months
    // before January 2025, and -12 one month further, in December 2023. Rounding toward zero would
    // miss the second case.
    EXPECT_EQ(clampedMonthDay(2025, -11, 15), day(2024, 1, 15));
    EXPECT_EQ(clampedMonthDay(2025, -12, 15), day(2023, 12, 15));
    EXPECT_EQ(clampedMonthDay(2025, 13, 1), day(2026, 1, 1));
    EXPECT_EQ(clampedMonthDay(2024, 2, 30), day(2024, 2, 29));
    EXPECT_EQ(clampedMonthDay(2025, 3, 0), day(2025, 3, 1));
    EXPECT_EQ(clampedMonthDay(2025, 3, -5), day(2025, 3, 1));

    // The time of day is dropped, and a day the target month lacks becomes its last day.
    EXPECT_EQ(addMonths(at(2025, 1, 31, 15, 30), 1), day(2025, 2, 28));
    EXPECT_EQ(addMonths(at(2024, 1, 31), 1), day(2024, 2, 29));
    EXPECT_EQ(addMonths(at(2025, 3, 31), -13), day(2024, 2, 29));
    EXPECT_EQ(addMonths(at(2025, 11, 15), 2), day(2026, 1, 15));
}

TEST_F(TrDateTest, NextOccurrences)
{
    EXPECT_EQ(nextOccurrenceOfMonthDay(5, 19, at(2025, 5, 19, 18, 0)), day(2025, 5, 19)); // same day counts
    EXPECT_EQ(nextOccurrenceOfMonthDay(5, 19, at(2025, 5, 20)), day(2026, 5, 19));
    // 29 February falls on the 28th in a common year. The day is cut for the year finally chosen,
    // so the next line, which moves on to 2028, keeps the 29th.
    EXPECT_EQ(nextOccurrenceOfMonthDay(2, 29, at(2025, 1, 10)), day(2025, 2, 28));
    EXPECT_EQ(nextOccurrenceOfMonthDay(2, 29, at(2027, 3, 1)), day(2028, 2, 29));

    // Without a start date the search begins at the fixed clock's today.
    TrClock::setNow(at(2025, 12, 20, 10, 0));
    EXPECT_EQ(nextOccurrenceOfMonthDay(1, 5), day(2026, 1, 5));
    EXPECT_EQ(nextOccurrenceOfDay(20), day(2025, 12, 20)); // today included
    EXPECT_EQ(nextOccurrenceOfDay(10), day(2026, 1, 10));  // December rolls into January
    // 30 January has passed, so the search moves to February, where day 30 becomes 28.
    TrClock::setNow(at(2025, 1, 31, 8, 0));
    EXPECT_EQ(nextOccurrenceOfDay(30), day(2025, 2, 28)); // clamped to the short month
    TrClock::setNow(at(2025, 2, 10));
    EXPECT_EQ(nextOccurrenceOfDay(31), day(2025, 2, 28));
}

TEST_F(TrDateTest, NamesAndTexts)
{
    EXPECT_EQ(trMonthName(1), q("Ocak"));
    EXPECT_EQ(trMonthName(8), q("Ağustos"));
    // A month number out of range takes the nearest month and does not wrap around as in
    // clampedMonthDay.
    EXPECT_EQ(trMonthName(0), q("Ocak"));
    EXPECT_EQ(trMonthName(13), q("Aralık"));
    EXPECT_EQ(trWeekdayName(at(2026, 3, 2)), q("Pazartesi"));
    EXPECT_EQ(trWeekdayName(at(2026, 3, 4)), q("Çarşamba"));
    EXPECT_EQ(trWeekdayName(at(2026, 3, 8, 23, 59)), q("Pazar"));

    EXPECT_EQ(pad2(0), q("00"));
    EXPECT_EQ(pad2(7), q("07"));
    // Two digits are the least width; longer numbers are not cut.
    EXPECT_EQ(pad2(123), q("123"));

    const QDateTime t = at(2026, 3, 5, 9, 7, 45);
    EXPECT_EQ(formatDateShort(t), q("05.03.2026"));
    EXPECT_EQ(formatDateLong(t), q("5 Mart 2026"));
    EXPECT_EQ(formatDayMonth(t), q("5 Mart"));
    EXPECT_EQ(formatTime(t), q("09:07"));
    EXPECT_EQ(formatTime(at(2026, 3, 5, 23, 0)), q("23:00"));
    EXPECT_EQ(formatDateTimeShort(t), q("05.03.2026 09:07"));
    EXPECT_EQ(formatDateTimeLong(t), q("5 Mart 2026 · 09:07"));
    // The year is written without padding.
    EXPECT_EQ(formatDateShort(at(987, 12, 31)), q("31.12.987"));
}

TEST_F(TrDateTest, RelativeDayLabel)
{
    // Half past midnight separates calendar days from hours: 23:59 is still today although over 23
    // hours away, while 23:00 on the day before is yesterday after only 90 minutes.
    TrClock::setNow(at(2026, 3, 1, 0, 30));
    EXPECT_EQ(relativeDayLabel(at(2026, 3, 1, 23, 59)), q("Bugün"));
    EXPECT_EQ(relativeDayLabel(at(2026, 3, 2)), q("Yarın"));
    EXPECT_EQ(relativeDayLabel(at(2026, 2, 28, 23, 0)), q("Dün"));
    EXPECT_EQ(relativeDayLabel(at(2026, 2, 26)), q("3 gün önce"));
    EXPECT_EQ(relativeDayLabel(at(2026, 3, 3)), q("2 gün sonra"));
    EXPECT_EQ(relativeDayLabel(at(2027, 3, 1)), q("365 gün sonra"));
}

TEST_F(TrDateTest, ForumAgo)
{
    // Unlike relativeDayLabel, this goes by elapsed time, rounded down to the largest full unit:
    // 59 minutes 59 seconds is still 59 minutes. From seven full days on, the date is shown.
    const QDateTime now = at(2026, 3, 10, 12, 0);
    TrClock::setNow(now);
    EXPECT_EQ(forumAgo(now), q("şimdi"));
    EXPECT_EQ(forumAgo(now.addSecs(-59)), q("şimdi"));
    EXPECT_EQ(forumAgo(now.addSecs(3600)), q("şimdi")); // the future
    EXPECT_EQ(forumAgo(now.addSecs(-60)), q("1 dk önce"));
    EXPECT_EQ(forumAgo(now.addSecs(-59 * 60 - 59)), q("59 dk önce"));
    EXPECT_EQ(forumAgo(now.addSecs(-61 * 60)), q("1 sa önce"));
    EXPECT_EQ(forumAgo(now.addSecs(-(23 * 3600 + 3599))), q("23 sa önce"));
    EXPECT_EQ(forumAgo(now.addSecs(-24 * 3600)), q("1 gün önce"));
    EXPECT_EQ(forumAgo(now.addSecs(-(6 * 86400 + 23 * 3600))), q("6 gün önce"));
    EXPECT_EQ(forumAgo(now.addSecs(-7 * 86400)), q("03.03.2026"));
}

TEST(TrHolidaysTest, FixedAndReligiousDays)
{
    EXPECT_TRUE(isOfficialHoliday(at(2025, 3, 30, 14, 20)));
    EXPECT_FALSE(isOfficialHoliday(at(2025, 3, 29))); // the eve
    EXPECT_TRUE(isOfficialHoliday(at(2025, 4, 1)));
    EXPECT_TRUE(isOfficialHoliday(at(2028, 5, 8)));
    EXPECT_FALSE(isOfficialHoliday(at(2025, 6, 5)));
    EXPECT_FALSE(isOfficialHoliday(at(2025, 5, 2)));
    // Fixed days hold in any of these years, including those outside the table, and up to the last
    // second of the day.
    for (int y : {1999, 2025, 2031})
        EXPECT_TRUE(isOfficialHoliday(at(y, 10, 29, 23, 59, 59))) << y;
    // The table ends in 2028: the same days later on are ordinary.
    EXPECT_FALSE(isOfficialHoliday(at(2029, 2, 26)));
    // 30 March is a holiday in 2025 but not in 2024: religious days belong to one year.
    EXPECT_FALSE(isOfficialHoliday(at(2024, 3, 30)));

    const std::set<QDateTime> y2026 = officialHolidaysForYear(2026);
    // Seven fixed days and seven religious ones. A date in both groups would be held once and make
    // the set smaller.
    EXPECT_EQ(y2026.size(), 14u);
    EXPECT_TRUE(y2026.count(day(2026, 3, 20)));
    EXPECT_TRUE(y2026.count(day(2026, 5, 30)));
    EXPECT_FALSE(y2026.count(day(2026, 3, 19)));
    // Past the end of the table only the seven fixed days are left.
    const std::set<QDateTime> y2030 = officialHolidaysForYear(2030);
    const std::set<QDateTime> fixed = {day(2030, 1, 1),  day(2030, 4, 23), day(2030, 5, 1),  day(2030, 5, 19),
                                       day(2030, 7, 15), day(2030, 8, 30), day(2030, 10, 29)};
    EXPECT_EQ(y2030, fixed);
}
