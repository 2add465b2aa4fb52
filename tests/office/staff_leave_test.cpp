// Staff and leave records, the leave-day count, whole years, the statutory
// yearly leave and the annual-leave balance.
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/record_fields.h"
#include "core/tr_date.h"
#include "office/leave_balance.h"
#include "office/leave_calculator.h"
#include "office/office_boxes.h"
#include "office/staff_records.h"
#include "office/staff_repository.h"
#include "office/statutory_leave.h"
#include "personal/record_box.h"
#include "staff_test_support.h"
#include "storage/box.h"
#include "storage/safe_decode.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace rudo;

namespace {

using test::day;
using test::leave;

// Opens the staff and leave boxes for the test that goes through the repositories. The leave
// rules, balances and record mappings are tested without it, since they work on values passed in
// and touch no box.
class StaffLeaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        BoxStore::openBox(kStaffBox);
        BoxStore::openBox(kLeaveRecordsBox);
        TrClock::setNow(QDateTime(QDate(2026, 3, 10), QTime(15, 30)));
    }
    void TearDown() override { BoxStore::closeAll(); }
};

} // namespace

TEST(LeaveCalculator, CountsCalendarDaysLeavingOutSundaysAndHolidaysOnRequest)
{
    struct Case {
        QDateTime start, end;
        bool exclude;
        int days;
    };
    // Both end dates count. 6 March 2026 is a Friday, so 6 to 9 March is four dates, and three
    // once Sunday the 8th is left out. 30 December to 2 January is also four dates, less the
    // holiday on 1 January. The last row spans just 14 hours but touches two dates and gives 2, so
    // hours play no part.
    const Case cases[] = {
        {day(2026, 3, 6), day(2026, 3, 9), true, 3}, // Friday to Monday: Sunday out, Saturday in
        {day(2026, 3, 6), day(2026, 3, 9), false, 4},
        {day(2026, 3, 9), day(2026, 3, 6), true, 0},   // end before start
        {day(2026, 3, 10), day(2026, 3, 10), true, 1}, // one working day
        {day(2026, 3, 8), day(2026, 3, 8), true, 0},   // a Sunday alone
        {day(2025, 12, 30), day(2026, 1, 2), true, 3}, // 1 January out, both years walked
        {QDateTime(QDate(2026, 3, 6), QTime(18, 0)), QDateTime(QDate(2026, 3, 7), QTime(8, 0)), true, 2},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the trace prints both dates to tell which one failed.
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " " + c.end.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(calculateLeaveDays(c.start, c.end, c.exclude), c.days);
    }
}

TEST(LeaveCalculator, ADaylightSavingChangeCountsEveryDateOnce)
{
    // The zone is process-wide, so the old value is kept and put back at the end. A null result
    // means that TZ was not set at all, which differs from set but empty.
    const QByteArray old = qgetenv("TZ");
    // With this zone, midnight on 27 March to midnight on 31 March is 95 hours, not 96. Dividing
    // by 24 would give 3 whole days and, with the first date added, 4 instead of 5. The count has
    // to step through dates.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    // Europe moves its clocks on 29 March 2026 and 25 October 2026.
    EXPECT_EQ(calculateLeaveDays(QDateTime(QDate(2026, 3, 27), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(0, 0)),
                                 false),
              5);
    // The autumn change makes 24 to 27 October 73 hours long, with one date lasting 25 hours. It
    // is still four dates.
    EXPECT_EQ(calculateLeaveDays(QDateTime(QDate(2026, 10, 24), QTime(0, 0)),
                                 QDateTime(QDate(2026, 10, 27), QTime(0, 0)), false),
              4);
    // An unset variable has to be removed again; writing the null value back would leave TZ set to
    // an empty string.
    if (old.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", old);
    ::tzset();
}

TEST(LeaveCalculator, WholeYearsAndTheStatutoryDays)
{
    // A year counts only once its anniversary is reached: 9 March gives 9, 10 March gives 10.
    // Swapped dates give 0, not a negative number.
    EXPECT_EQ(fullYearsBetween(day(2000, 3, 10), day(2010, 3, 9)), 9);
    EXPECT_EQ(fullYearsBetween(day(2000, 3, 10), day(2010, 3, 10)), 10);
    EXPECT_EQ(fullYearsBetween(day(2010, 3, 10), day(2000, 3, 10)), 0);

    struct Case {
        std::optional<int> age;
        QDateTime asOf;
        int days;
    };
    const QDateTime hire = day(2020, 3, 10);
    // Nothing is due before a full year, whatever the age. The steps are not symmetric: exactly
    // five years still gives 14 and the day after gives 20, while exactly fifteen years already
    // gives 26. With one year of service, ages up to 18 and from 50 get 20 in place of 14; 19 and
    // 49 are the nearest ages that do not. An unknown age gets the plain service rule.
    const Case cases[] = {
        {std::nullopt, day(2021, 3, 9), 0},   {std::nullopt, day(2021, 3, 10), 14},
        {std::nullopt, day(2025, 3, 10), 14}, {std::nullopt, day(2025, 3, 11), 20},
        {std::nullopt, day(2035, 3, 10), 26}, {17, day(2021, 3, 10), 20},
        {55, day(2021, 3, 10), 20},           {18, day(2021, 3, 10), 20},
        {50, day(2021, 3, 10), 20},           {19, day(2021, 3, 10), 14},
        {49, day(2021, 3, 10), 14},           {17, day(2021, 3, 9), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asOf.toString(Qt::ISODate).toStdString() + " age " + std::to_string(c.age.value_or(-1)));
        EXPECT_EQ(statutoryAnnualLeaveDays(c.age, c.asOf, hire), c.days);
    }
    // A 29 February hire: the fifth anniversary falls on 1 March in a common year.
    EXPECT_EQ(statutoryAnnualLeaveDays(std::nullopt, day(2025, 3, 1), day(2020, 2, 29)), 14);
    // The day after that anniversary is past five years, so the higher step applies.
    EXPECT_EQ(statutoryAnnualLeaveDays(std::nullopt, day(2025, 3, 2), day(2020, 2, 29)), 20);
}

TEST(LeaveBalance, TheWorkedExample)
{
    // Hired on 15 March 2018 and asked about 1 October 2025, so the current period began on 15
    // March 2025. The 10 and 5 days fall before it, the 6 days inside it, and the 4 days lie after
    // the balance day and are only planned.
    const std::vector<AnnualLeaveEntry> leaves = {
        {10, day(2024, 7, 1)}, {5, day(2025, 3, 10)}, {6, day(2025, 8, 4)}, {4, day(2025, 12, 22)}};
    const AnnualLeaveBalance b = computeAnnualLeaveBalance(leaves, day(2025, 10, 1), day(1972, 6, 1), 14,
                                                           day(2018, 3, 15), std::nullopt);
    ASSERT_EQ(b.serviceYears.size(), 7u);
    std::vector<int> statutory;
    for (const ServiceYearEntitlement& e : b.serviceYears)
        statutory.push_back(e.statutoryDays);
    // The seven anniversaries run from 2019 to 2025. The fifth, in 2023, is exactly five years and
    // would still give 14 by service, but the person turned 50 in June 2022, which lifts it to 20.
    // The later two reach 20 by service as well.
    EXPECT_EQ(statutory, (std::vector<int>{14, 14, 14, 14, 20, 20, 20}));
    // 4 × 14 + 3 × 20 = 116.
    EXPECT_EQ(b.earnedTotal, 116);
    EXPECT_EQ(b.currentEntitlement, 20);
    EXPECT_EQ(b.periodStart(), day(2025, 3, 15));
    EXPECT_EQ(b.usedThisPeriod, 6);
    EXPECT_EQ(b.plannedDays, 4);
    // Earned before the current period less used before it: 116 − 20 = 96, then 96 − (10 + 5) =
    // 81.
    EXPECT_EQ(b.carriedOver, 81);
    EXPECT_EQ(b.usedTotal, 21);
    // 81 carried over + 20 for this period − 6 used = 95, the same as 116 earned − 21 used. The 4
    // planned days are not taken off.
    EXPECT_EQ(b.remaining(), 95);
    EXPECT_EQ(b.daysIntoServiceYear, 200);
    EXPECT_EQ(b.nextAnniversary, day(2026, 3, 15));
    EXPECT_EQ(b.nextEntitlement, 20);
}

TEST(LeaveBalance, EdgesOfTheServiceYears)
{
    // Before the first anniversary: every past leave is advance leave.
    AnnualLeaveBalance b = computeAnnualLeaveBalance({{3, day(2025, 6, 2)}, {2, day(2025, 12, 1)}}, day(2025, 9, 1),
                                                     std::nullopt, 14, day(2025, 3, 1), std::nullopt);
    EXPECT_TRUE(b.serviceYears.empty());
    EXPECT_FALSE(b.periodStart().has_value());
    EXPECT_EQ(b.currentEntitlement + b.earnedTotal + b.carriedOver, 0);
    EXPECT_EQ(b.usedThisPeriod, 3);
    EXPECT_EQ(b.plannedDays, 2);
    EXPECT_EQ(b.remaining(), -3);
    // Without an anniversary yet, the days are counted from the hire date: 1 March to 1 September
    // is 184.
    EXPECT_EQ(b.daysIntoServiceYear, 184);
    EXPECT_EQ(b.nextAnniversary, day(2026, 3, 1));

    // A hire after the balance day.
    b = computeAnnualLeaveBalance({}, day(2025, 9, 1), std::nullopt, 14, day(2025, 10, 1), std::nullopt);
    EXPECT_TRUE(b.serviceYears.empty());
    // The hire is 30 days ahead, and the count stays at 0 instead of going negative.
    EXPECT_EQ(b.daysIntoServiceYear, 0);

    // The day before an anniversary counts before the new period, the anniversary in it.
    b = computeAnnualLeaveBalance({{4, day(2024, 3, 14)}, {2, day(2024, 3, 15)}}, day(2024, 6, 1), std::nullopt, 14,
                                  day(2022, 3, 15), std::nullopt);
    // Only the 2023 anniversary was earned before the period that began on 15 March 2024, so 14 −
    // 4 = 10. The leave on the 15th itself belongs to the new period.
    EXPECT_EQ(b.carriedOver, 14 - 4);
    EXPECT_EQ(b.usedThisPeriod, 2);

    // Used beyond what was earned before the period: negative carry-over.
    b = computeAnnualLeaveBalance({{30, day(2023, 6, 1)}}, day(2024, 6, 1), std::nullopt, 14, day(2022, 3, 15),
                                  std::nullopt);
    // 14 earned before the period less 30 used is −16. The debt is carried into the new period,
    // not cut off at zero.
    EXPECT_EQ(b.carriedOver, -16);

    // A termination before the balance day stops the years; later leaves are planned.
    b = computeAnnualLeaveBalance({{5, day(2024, 8, 1)}}, day(2025, 1, 1), std::nullopt, 14, day(2020, 3, 15),
                                  day(2024, 6, 30));
    EXPECT_EQ(b.serviceYears.size(), 4u);
    // 1 August 2024 is before the balance day but after the exit on 30 June, so it counts as
    // planned: the balance is taken as of the exit.
    EXPECT_EQ(b.plannedDays, 5);
    EXPECT_FALSE(b.nextAnniversary.has_value());
    EXPECT_EQ(b.nextEntitlement, 0);
    // One after the balance day keeps the day but still empties the next year.
    b = computeAnnualLeaveBalance({}, day(2025, 1, 1), std::nullopt, 14, day(2020, 3, 15), day(2026, 1, 1));
    EXPECT_EQ(b.serviceYears.size(), 4u);
    EXPECT_FALSE(b.nextAnniversary.has_value());

    // A 29 February hire; a contract above and below the statutory days.
    b = computeAnnualLeaveBalance({}, day(2025, 3, 1), std::nullopt, 30, day(2020, 2, 29), std::nullopt);
    // The fifth anniversary is placed on 28 February 2025, one day before the balance day. This
    // differs from statutoryAnnualLeaveDays, which still treats 1 March as exactly five years for
    // the same hire date.
    ASSERT_EQ(b.serviceYears.size(), 5u);
    EXPECT_EQ(b.serviceYears[0].anniversary, day(2021, 2, 28));
    // Each anniversary is worked out from the hire date, so the leap year gets 29 February back.
    // Adding a year to the previous anniversary would have stayed on the 28th.
    EXPECT_EQ(b.serviceYears[3].anniversary, day(2024, 2, 29));
    // The entitlement is the larger of contract and statute, and the statutory figure is kept
    // beside it. Here that is 30 against 14; below, a contract of 10 is raised to 14.
    EXPECT_EQ(b.serviceYears[0].entitledDays, 30);
    EXPECT_EQ(b.serviceYears[0].statutoryDays, 14);
    b = computeAnnualLeaveBalance({}, day(2025, 3, 1), std::nullopt, 10, day(2020, 2, 29), std::nullopt);
    EXPECT_EQ(b.serviceYears[0].entitledDays, 14);
}

TEST(StaffRecords, MapsDefaultsAndSeverance)
{
    // The id alone is enough to read a member. The other fields take defaults, including 14 days
    // of contract leave.
    StaffMember m = StaffMember::fromMap(Record{{"id", "s1"}});
    EXPECT_EQ(m.fullName, QString());
    EXPECT_EQ(m.annualLeaveEntitlementDays, 14);
    m.hireDate = day(2020, 1, 1);
    m.terminationDate = day(2021, 1, 1);
    m.grossSalary = 36500.0;
    // 2020 is a leap year, so the span is 366 days, with the exit day itself not counted.
    EXPECT_EQ(m.serviceDays(), 366);
    // One month's gross pay per 365 days of service: 36500 × 366 / 365 = 36600.
    EXPECT_DOUBLE_EQ(m.severanceAmount().value_or(-1), 36600.0);

    const Record map = m.toMap();
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "fullName", "annualLeaveEntitlementDays", "phone", "sgkNo", "note",
                                              "hireDate", "terminationDate", "birthDate", "grossSalary", "createdAt"}));
    // An unset date keeps its key with a null value, so the stored form has the same keys for
    // every member.
    EXPECT_TRUE(map["birthDate"].is_null());
    const StaffMember back = StaffMember::fromMap(map);
    EXPECT_EQ(back.hireDate, m.hireDate);
    EXPECT_EQ(back.grossSalary, m.grossSalary);

    // No severance: still employed, exit before hire, no salary, under a full year.
    StaffMember none = m;
    none.terminationDate.reset();
    // Both results are optionals, so the expression asks whether either holds a value, not whether
    // it is zero.
    EXPECT_FALSE(none.serviceDays() || none.severanceAmount());
    none = m;
    none.terminationDate = day(2019, 12, 1);
    // serviceDays reports the negative span as it is, so a caller has to check the sign.
    // severanceAmount does so and gives nothing.
    EXPECT_LT(*none.serviceDays(), 0);
    EXPECT_FALSE(none.severanceAmount());
    none = m;
    none.grossSalary = 0.0;
    // A zero salary gives no amount at all, not an amount of 0.
    EXPECT_FALSE(none.severanceAmount());
    none = m;
    // 182 days of service, short of a full year.
    none.terminationDate = day(2020, 7, 1);
    EXPECT_FALSE(none.severanceAmount());

    // Values of the wrong kind fail the record; an unparsable date reads as none.
    for (const Record& bad :
         {Record{{"fullName", "x"}}, Record{{"id", "a"}, {"fullName", 5}},
          Record{{"id", "a"}, {"annualLeaveEntitlementDays", 14.5}}, Record{{"id", "a"}, {"grossSalary", "100"}}})
        EXPECT_THROW(StaffMember::fromMap(bad), RecordTypeError) << bad.dump();
    EXPECT_FALSE(StaffMember::fromMap(Record{{"id", "a"}, {"hireDate", "dün"}}).hireDate.has_value());
}

TEST(StaffRecords, LeaveMapsAndDaysByKind)
{
    // A leave without a start date takes the current moment, so the clock has to be fixed before
    // the record is read.
    TrClock::setNow(QDateTime(QDate(2026, 3, 10), QTime(15, 30)));
    const LeaveRecord r = LeaveRecord::fromMap(Record{{"id", "l1"}, {"leaveType", "hastalik"}});
    // An unknown leave type falls back to annual leave. A flag of the wrong type, tested below,
    // throws instead.
    EXPECT_EQ(r.leaveType, LeaveType::yillik);
    EXPECT_TRUE(r.excludeSundaysAndHolidays);
    EXPECT_EQ(r.startDate, TrClock::now());
    EXPECT_EQ(leaveTypeFromString(QStringLiteral("rapor")), LeaveType::rapor);
    EXPECT_EQ(leaveTypeFromString(std::nullopt), LeaveType::yillik);
    EXPECT_THROW(LeaveRecord::fromMap(Record{{"id", "l1"}, {"excludeSundaysAndHolidays", "evet"}}), RecordTypeError);

    LeaveRecord a;
    a.leaveType = LeaveType::rapor;
    a.startDate = day(2026, 3, 10);
    a.endDate = day(2026, 3, 12);
    LeaveRecord b = a;
    b.leaveType = LeaveType::yillik;
    b.startDate = day(2026, 3, 2);
    b.endDate = day(2026, 3, 3);
    const auto days = leaveDaysByType({a, b}, QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    // The map holds an entry for each of the five leave types, with 0 where there was no leave, so
    // at can be called for any type.
    EXPECT_EQ(days.size(), 5u);
    EXPECT_EQ(days.at(LeaveType::rapor), 3); // starts on asOf: counts whole
    EXPECT_EQ(days.at(LeaveType::yillik), 2);
    // b runs on 2 and 3 March, between the two dates passed, and still counts 0. The first date is
    // the as-of day, as in the call above, and a leave starting after it is left out.
    const auto none = leaveDaysByType({a, b}, day(2026, 3, 1), day(2026, 3, 5));
    for (const auto& [type, count] : none)
        EXPECT_EQ(count, 0);
}

TEST_F(StaffLeaveTest, RepositoriesSortKeepLeavesAndSkipBadRecords)
{
    StaffMember draft;
    draft.fullName = QStringLiteral("  Berk Kaya ");
    const StaffMember berk = StaffRepository::add(draft);
    EXPECT_EQ(berk.fullName, QStringLiteral("Berk Kaya"));
    // The draft is reused. The dates and salary are set only now, so Berk stays without an exit
    // and adds nothing to the severance total.
    draft.fullName = QStringLiteral("ayşe demir");
    draft.hireDate = day(2020, 1, 1);
    draft.terminationDate = day(2022, 1, 1);
    draft.grossSalary = 36500.0;
    const StaffMember ayse = StaffRepository::add(draft);
    // Written straight into the box, since the repository takes a typed member and could not
    // produce a numeric name.
    BoxStore::box(kStaffBox)->put(QStringLiteral("bozuk"), Record{{"id", "bozuk"}, {"fullName", 7}});

    const std::vector<StaffMember> staff = StaffRepository::all();
    ASSERT_EQ(staff.size(), 2u);
    // "ayşe demir" comes before "Berk Kaya" although a plain comparison puts capitals first, so
    // the sort ignores case.
    EXPECT_EQ(staff[0].id, ayse.id);
    EXPECT_EQ(CorruptRecords::counts().value(kStaffBox), 1);
    // Looking up an unreadable record by id gives nothing and does not throw, the same as for an
    // id that is not there.
    EXPECT_FALSE(StaffRepository::byId(QStringLiteral("bozuk")).has_value());
    // 1 January 2020 to 1 January 2022 is 731 days because of the leap year, and 36500 × 731 / 365
    // = 73100.
    EXPECT_NEAR(StaffRepository::totalSeveranceAmount(), 36500.0 * 731 / 365, 1e-6);

    LeaveRecord l = leave(berk.id, LeaveType::yillik, day(2025, 12, 30), day(2026, 1, 3));
    LeaveRecordRepository::add(l);
    LeaveRecordRepository::add(leave(berk.id, LeaveType::yillik, day(2026, 2, 2), day(2026, 2, 3)));
    LeaveRecordRepository::add(leave(berk.id, LeaveType::rapor, day(2026, 2, 9), day(2026, 2, 9)));
    LeaveRecordRepository::add(leave(ayse.id, LeaveType::yillik, day(2026, 2, 10), day(2026, 2, 10)));
    const std::vector<LeaveRecord> mine = LeaveRecordRepository::byStaff(berk.id);
    ASSERT_EQ(mine.size(), 3u);
    // The latest start comes first, whatever the leave type. Ayşe's later leave on 10 February is
    // filtered out.
    EXPECT_EQ(mine[0].startDate, day(2026, 2, 9));
    // 30, 31 December, 2 and 3 January (1 January is a holiday): all in the start year.
    EXPECT_EQ(LeaveRecordRepository::usedDaysInYear(berk.id, 2025), 4);
    // Only 2 and 3 February count. The January days of the first leave belong to 2025, and the
    // sick-report day is not annual leave.
    EXPECT_EQ(LeaveRecordRepository::usedDaysInYear(berk.id, 2026), 2);

    StaffRepository::remove(berk.id);
    EXPECT_FALSE(StaffRepository::byId(berk.id).has_value());
    // Removing a member leaves the leave records in place; they can still be read by the old id.
    EXPECT_EQ(LeaveRecordRepository::byStaff(berk.id).size(), 3u);
}

TEST(StatutoryLeave, TwentyRowsInOrder)
{
    const auto& rules = statutoryLeaveRules();
    // Asserted, not just expected: the checks below index into the list and would read past its
    // end if it were short.
    ASSERT_EQ(rules.size(), 20u);
    EXPECT_EQ(rules.front().title, QStringLiteral("Yıllık ücretli izin"));
    // The position is part of the check, so inserting or moving a row above this one fails the
    // test even when its content is right.
    EXPECT_EQ(rules[4].pay, StatutoryLeavePay::ucretsiz);
    EXPECT_EQ(rules.back().reference, QStringLiteral("2429 sayılı Kanun m.1–2"));
    EXPECT_FALSE(rules.back().note.has_value());
}
