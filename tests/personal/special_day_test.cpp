// Special days and birthdays: next occurrences, the stored form with its legacy
// rule, ages, and the combined order.
#include "locked_box.h"

#include "core/storage_error.h"
#include "core/tr_date.h"
#include "personal/personal_record_boxes.h"
#include "personal/special_day.h"
#include "storage/safe_decode.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace Qt::Literals::StringLiterals;

namespace {

// The default hour is 10, away from midnight, so a calculation that forgets to drop the time of
// day shows up in the comparisons.
QDateTime at(int y, int m, int d, int h = 10) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }
QDate dateOf(const QDateTime& t) { return t.date(); }

// Sets no repeat mode and relies on the default of SpecialDay, which has to be yearly for these
// tests to hold.
SpecialDay yearly(int day, int month)
{
    SpecialDay s;
    s.id = u"y"_s;
    s.day = day;
    s.month = month;
    return s;
}

// An invalid start date leaves the optional empty, which is how the cases below describe a period
// without a start.
SpecialDay periodic(QDate start, PeriodUnit unit, int interval)
{
    SpecialDay s;
    s.id = u"p"_s;
    s.repeatMode = SpecialDayRepeatMode::periodic;
    if (start.isValid())
        s.periodStartDate = start.startOfDay();
    s.periodUnit = unit;
    s.periodInterval = interval;
    return s;
}

class SpecialDayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        // Every "today" in these tests is 15 April 2026 unless a test moves the clock.
        TrClock::setNow(at(2026, 4, 15));
    }
    void TearDown() override
    {
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
        // The pinned time is cleared so that it does not carry over into tests that run later.
        TrClock::setNow({});
    }
};

} // namespace

TEST_F(SpecialDayTest, NextOccurrences)
{
    // April has 30 days, so this one-time date has to be pulled back to the 30th.
    SpecialDay oneTime = yearly(31, 4);
    oneTime.repeatMode = SpecialDayRepeatMode::oneTime;
    oneTime.year = 2026;
    struct Case {
        const char* what;
        SpecialDay day;
        QDateTime from;
        QDate expected;
    };
    // Two results deserve working out. Every two weeks from 10 January gives 10 and 24 January,
    // then 7 February, the first on or after 1 February. Monthly from 31 January is cut to 28
    // February and goes on from there through 28 March to 28 April; it does not return to the end
    // of the month.
    const std::vector<Case> cases{
        {"yearly 29 Feb, common year", yearly(29, 2), at(2027, 1, 5), QDate(2027, 2, 28)},
        {"yearly 29 Feb, leap year", yearly(29, 2), at(2028, 1, 5), QDate(2028, 2, 29)},
        {"yearly today", yearly(15, 4), at(2026, 4, 15, 23), QDate(2026, 4, 15)},
        {"yearly passed", yearly(14, 4), at(2026, 4, 15), QDate(2027, 4, 14)},
        {"one-time 31 April", oneTime, at(2026, 1, 1), QDate(2026, 4, 30)},
        {"every 2 weeks from 10 Jan", periodic(QDate(2026, 1, 10), PeriodUnit::hafta, 2), at(2026, 2, 1),
         QDate(2026, 2, 7)},
        {"monthly from 31 Jan", periodic(QDate(2026, 1, 31), PeriodUnit::ay, 1), at(2026, 4, 15), QDate(2026, 4, 28)},
        {"start next week", periodic(QDate(2026, 4, 22), PeriodUnit::gun, 3), at(2026, 4, 15), QDate(2026, 4, 22)},
        {"every 3 days, lands today", periodic(QDate(2026, 4, 9), PeriodUnit::gun, 3), at(2026, 4, 15, 22),
         QDate(2026, 4, 15)},
        {"no start: today", periodic(QDate(), PeriodUnit::ay, 1), at(2026, 4, 15), QDate(2026, 4, 15)},
        {"interval 0 reads as 1", periodic(QDate(2026, 4, 1), PeriodUnit::gun, 0), at(2026, 4, 15), QDate(2026, 4, 15)},
        // Across the spring daylight-saving change (Europe) the step is still a calendar day.
        {"daily across a clock change", periodic(QDate(2026, 3, 28), PeriodUnit::gun, 1), at(2026, 3, 30, 0),
         QDate(2026, 3, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QDateTime next = c.day.nextOccurrenceFrom(c.from);
        EXPECT_EQ(dateOf(next), c.expected);
        // The result is always the start of the day, even when the search begins at 22:00 or
        // 23:00. An occurrence today therefore still counts late in the evening.
        EXPECT_EQ(next.time(), QTime(0, 0));
    }
}

TEST_F(SpecialDayTest, OneTimePastnessAndTheLegacyModeRule)
{
    SpecialDay day = yearly(14, 4);
    day.repeatMode = SpecialDayRepeatMode::oneTime;
    day.year = 2026;
    EXPECT_TRUE(day.isOneTimePast()); // yesterday
    day.day = 15;
    EXPECT_FALSE(day.isOneTimePast()); // today
    // The day and month have passed, but a yearly entry simply comes round again, so it is never
    // past.
    EXPECT_FALSE(yearly(14, 4).isOneTimePast());

    // Carries neither repeatMode nor the old isRecurringYearly flag, so each variation below shows
    // the effect of the one key it adds.
    const Record base{{"id", "x"}, {"day", 3}, {"month", 5}};
    auto modeOf = [&](Record map) { return SpecialDay::fromMap(map).repeatMode; };
    Record legacyFalse = base;
    legacyFalse["isRecurringYearly"] = false;
    // The old flag decides only when it is present and false. A record without either key is
    // yearly.
    EXPECT_EQ(modeOf(legacyFalse), SpecialDayRepeatMode::oneTime);
    EXPECT_EQ(modeOf(base), SpecialDayRepeatMode::yearly);
    Record unknown = base;
    unknown["repeatMode"] = "weekly";
    unknown["isRecurringYearly"] = false; // only read without repeatMode
    EXPECT_EQ(modeOf(unknown), SpecialDayRepeatMode::yearly);
    Record oddUnit = base;
    oddUnit["repeatMode"] = "periodic";
    oddUnit["periodUnit"] = "yil";
    // An unknown unit falls back to days rather than making the record unreadable, and the absent
    // start date stays empty.
    EXPECT_EQ(SpecialDay::fromMap(oddUnit).periodUnit, PeriodUnit::gun);
    EXPECT_FALSE(SpecialDay::fromMap(oddUnit).periodStartDate.has_value());
    EXPECT_EQ(dateOf(SpecialDay::fromMap(oddUnit).nextOccurrenceFrom()), QDate(2026, 4, 15)); // due today
}

TEST_F(SpecialDayTest, RepositoriesStoreTwelveKeysSkipBadRecordsAndSortByNextOccurrence)
{
    auto box = BoxStore::openBox(kSpecialDaysBox);
    BoxStore::openBox(kBirthdaysBox);
    const SpecialDayRepository repo;
    // A yearly entry is deliberately given a year, a start date and a unit, none of which apply to
    // that mode. They must be stored as null, while the interval of 4 is kept.
    const SpecialDay s = repo.add(u"  Evlilik Yıldönümü "_s, std::nullopt, u"t1"_s, SpecialDayRepeatMode::yearly, 20, 6,
                                  2030, at(2026, 1, 1), PeriodUnit::ay, 4);
    const Record map = *box->get(s.id);
    // Fields that do not apply are written as null instead of being left out, so the key count is
    // the same for each mode.
    EXPECT_EQ(map.size(), 12u);
    EXPECT_EQ(map["title"], "Evlilik Yıldönümü");
    EXPECT_TRUE(map["year"].is_null());
    EXPECT_TRUE(map["periodStartDate"].is_null());
    EXPECT_TRUE(map["periodUnit"].is_null());
    EXPECT_EQ(map["periodInterval"], 4);
    EXPECT_EQ(map["repeatMode"], "yearly");
    EXPECT_FALSE(map.contains("isRecurringYearly"));
    // The object returned by add() equals the one read back, so it has already lost the unused
    // fields and the blanks around the title.
    EXPECT_EQ(SpecialDay::fromMap(map), s);

    // The day is text instead of a number, so the record is skipped and counted as corrupt while
    // the others stay readable.
    box->put(u"bad"_s, Record{{"id", "bad"}, {"day", "3"}});
    repo.add(u"Geçen hafta"_s, {}, {}, SpecialDayRepeatMode::oneTime, 8, 4, 2026, {}, {}, 1);
    repo.add(u"Yarın"_s, {}, {}, SpecialDayRepeatMode::yearly, 16, 4, {}, {}, {}, 1);
    QStringList order;
    for (const SpecialDay& d : repo.all())
        order << d.title;
    // With today at 15 April the dates are 8 April, 16 April and 20 June. The past one-time entry
    // keeps its own date and so comes first.
    EXPECT_EQ(order, (QStringList{u"Geçen hafta"_s, u"Yarın"_s, u"Evlilik Yıldönümü"_s}));
    EXPECT_EQ(CorruptRecords::counts().value(kSpecialDaysBox), 1);

    const BirthdayRepository birthdays;
    // The next birthday falls on 20 April 2026, between the 16 April and 20 June entries, which
    // puts it at index 2 of the combined list.
    const Birthday b = birthdays.add(u" Ayşe "_s, at(1990, 4, 20), std::nullopt);
    EXPECT_EQ(b.fullName, u"Ayşe"_s);
    const std::vector<OzelGunKaydi> rows = CombinedSpecialDays().all();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].specialDay->title, u"Geçen hafta"_s);
    EXPECT_EQ(rows[2].tur(), OzelGunTuru::dogumGunu);
    EXPECT_EQ(rows[2].reminderId(), u"dogumgunu_"_s + b.id);
    // The combined list passes the removal on to the repository the row came from; the birthday
    // box is empty afterwards.
    CombinedSpecialDays().remove(rows[2]);
    EXPECT_TRUE(birthdays.all().empty());

    // The same repository object meets a locked box here, and adding must raise instead of
    // dropping the birthday.
    test::openWithLockedBox(kBirthdaysBox);
    EXPECT_THROW(birthdays.add(u"Ali"_s, at(1980, 1, 1), {}), StorageError);
}

TEST_F(SpecialDayTest, BirthdayAges)
{
    const Birthday leap{u"b"_s, u"Ali"_s, at(2000, 2, 29), {}, at(2020, 1, 1)};
    TrClock::setNow(at(2027, 2, 28));
    EXPECT_EQ(dateOf(leap.nextOccurrenceFrom()), QDate(2027, 2, 28));
    // On 28 February 2027 the birthday is celebrated that day in place of the 29th, so the coming
    // age is 2027 - 2000 = 27. The completed age still compares with the 29th and stays 26 until 1
    // March.
    EXPECT_EQ(leap.ageAtNextOccurrence(), 27);
    EXPECT_EQ(leap.age(), 26);
    TrClock::setNow(at(2027, 3, 1));
    EXPECT_EQ(leap.age(), 27);

    const Birthday june{u"c"_s, u"Can"_s, at(1990, 6, 15), {}, at(2020, 1, 1)};
    TrClock::setNow(at(2026, 6, 14));
    // The day before the birthday the completed age is 35 and the coming one 36. On the day itself
    // the completed age catches up.
    EXPECT_EQ(june.age(), 35);
    EXPECT_EQ(june.ageAtNextOccurrence(), 36);
    TrClock::setNow(at(2026, 6, 15));
    EXPECT_EQ(june.age(), 36);

    // No usable date: born now, so the next birthday is today.
    const Birthday bare = Birthday::fromMap(Record{{"id", "d"}, {"birthDate", "dün"}});
    EXPECT_EQ(dateOf(bare.nextOccurrenceFrom()), QDate(2026, 6, 15));
}
