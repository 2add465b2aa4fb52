// When the stale-data reminder is due, and its snooze.
#include "accounts/user_access.h"
#include "common/account_test_support.h"
#include "pharmacy_import/pharmacy_data_reminder.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/pharmacy_import_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Noon unless a test gives a time, which it does where the hour matters.
QDateTime at(int y, int m, int d, int h = 12, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

class PharmacyDataReminderTest : public test::AccountFixture {
protected:
    // The base SetUp comes first, since the access box used below is prepared there. Without the
    // access record a visitor would get no reminder, and the date tests would fail for that
    // reason.
    void SetUp() override
    {
        AccountFixture::SetUp();
        pharmacy = BoxStore::openBox(kPharmacyDataBox);
        // The personal records are available to visitors on this device.
        access->put(UserAccess::featureKey(AppFeature::personal), Record(true));
    }

    // An import at that time.
    void importAt(const QDateTime& time)
    {
        // save() stamps the data with the TrClock time, so setting the clock first is what dates
        // the import. The clock then stays there until it is set again.
        TrClock::setNow(time);
        ParsedPharmacyFile file;
        file.kind = PharmacyDataKind::expiry;
        file.facts = {{"2025-06", "", "869", 1, 0, 0, 0}};
        repository.save(file, QStringLiteral("miad.csv"), std::nullopt, std::nullopt);
    }

    std::shared_ptr<Box> pharmacy;
    PharmacyDataRepository repository;
};

} // namespace

TEST_F(PharmacyDataReminderTest, DueAfterTheThresholdInCalendarDays)
{
    importAt(at(2025, 1, 10, 18));
    // From 10 January to 14 February are 21 + 14 = 35 days, which is still within the threshold;
    // the reminder starts on day 36.
    EXPECT_FALSE(PharmacyDataReminder::current(at(2025, 2, 14, 23, 59)).has_value()); // 35 days
    const auto due = PharmacyDataReminder::current(at(2025, 2, 15, 0, 1));
    ASSERT_TRUE(due.has_value());
    EXPECT_EQ(*due, (PharmacyDataStale{at(2025, 1, 10, 18), 36, 35}));
    EXPECT_EQ(due->message(),
              QStringLiteral("Eczane verisi 36 gün önce yüklendi — eczane programının yeni yedeğiyle güncelleyin."));

    // Times of day do not count.
    importAt(at(2025, 3, 1, 23, 59));
    // From 1 March 23:59 to 3 March 00:01 only a little over 24 hours pass, but two dates change.
    // The result is 2 days, which exceeds the threshold of 1.
    PharmacySettings one;
    one.dataReminderDays = 1;
    repository.saveSettings(one);
    EXPECT_EQ(PharmacyDataReminder::current(at(2025, 3, 3, 0, 1))->days, 2);

    PharmacySettings off;
    // Zero turns the reminder off, however old the data is.
    off.dataReminderDays = 0;
    repository.saveSettings(off);
    EXPECT_FALSE(PharmacyDataReminder::current(at(2030, 1, 1)).has_value());
}

TEST_F(PharmacyDataReminderTest, NothingWithoutDataBoxOrAccess)
{
    EXPECT_FALSE(PharmacyDataReminder::current(at(2030, 1, 1)).has_value()); // nothing imported
    importAt(at(2025, 1, 1));
    const QDateTime late = at(2025, 6, 1);
    ASSERT_TRUE(PharmacyDataReminder::current(late).has_value());

    // Switched off on the device: nobody logged in sees nothing; a logged-in user does.
    access->put(UserAccess::featureKey(AppFeature::personal), Record(false));
    // The same data and time gave a reminder a moment ago, so the access record alone makes the
    // difference.
    EXPECT_FALSE(PharmacyDataReminder::current(late).has_value());
    addUser(QStringLiteral("ayse"), QStringLiteral("parola123"));
    // login() returns an error if it fails, so nullopt means success.
    ASSERT_EQ(AuthController::instance().login(QStringLiteral("ayse"), QStringLiteral("parola123")), std::nullopt);
    EXPECT_TRUE(PharmacyDataReminder::current(late).has_value());

    // A closed box yields no reminder, not an exception.
    BoxStore::closeBox(kPharmacyDataBox);
    EXPECT_FALSE(PharmacyDataReminder::current(late).has_value());
}

TEST_F(PharmacyDataReminderTest, SnoozedUntilTheFirstOfNextMonth)
{
    importAt(at(2025, 1, 1));
    // Snoozing reads TrClock, while current() judges the time it is given; the two are set
    // separately here.
    TrClock::setNow(at(2025, 3, 15, 16));
    PharmacyDataReminder::snoozeThisMonth();
    // The end itself is no longer snoozed: 31 March 23:59 is quiet, 1 April 00:00 is due again.
    EXPECT_EQ(repository.reminderSnoozedUntil(), QDate(2025, 4, 1).startOfDay());
    EXPECT_FALSE(PharmacyDataReminder::current(at(2025, 3, 31, 23, 59)).has_value());
    EXPECT_TRUE(PharmacyDataReminder::current(QDate(2025, 4, 1).startOfDay()).has_value());

    // December has to roll over into January of the next year.
    TrClock::setNow(at(2025, 12, 20));
    PharmacyDataReminder::snoozeThisMonth();
    EXPECT_EQ(repository.reminderSnoozedUntil(), QDate(2026, 1, 1).startOfDay());

    // A snooze end in the past has no effect.
    repository.snoozeReminderUntil(at(2024, 1, 1));
    EXPECT_TRUE(PharmacyDataReminder::current(at(2025, 12, 20)).has_value());
}
