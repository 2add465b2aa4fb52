#pragma once
// Shared pieces of the usage and badge tests: the boxes opened in the test's
// documents folder, a fixed clock and an activity tracker made at that time
// (the services are fresh through the shared test main's reset).
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "storage/box.h"
#include "system/badge_service.h"
#include "system/system_boxes.h"
#include "system/usage_service.h"
#include "system/usage_tracker.h"

#include <gtest/gtest.h>

namespace rudo::test {

class UsageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        usageBox = BoxStore::openBox(kUsageStatsBox);
        activityBox = BoxStore::openBox(kUserActivityBox);
        settingsBox = BoxStore::openBox(kSettingsBox);
        setNow(QDate(2026, 10, 6), QTime(12, 0));
        UsageTracker::instance(); // its last tick is the fixed time
    }
    void TearDown() override { BoxStore::closeAll(); }

    static void setNow(const QDate& date, const QTime& time) { TrClock::setNow(QDateTime(date, time)); }
    static void advanceMs(qint64 ms) { TrClock::setNow(TrClock::now().addMSecs(ms)); }
    static void logIn(const std::optional<QString>& userId)
    {
        UsageService::instance().setCurrentUserProvider([userId] { return userId; });
    }
    Record day(const QString& dayKey) const { return usageBox->get(QStringLiteral("d:") + dayKey).value_or(Record()); }
    Record errors() const { return usageBox->get(QStringLiteral("errors")).value_or(Record::array()); }

    std::shared_ptr<Box> usageBox;
    std::shared_ptr<Box> activityBox;
    std::shared_ptr<Box> settingsBox;
};

} // namespace rudo::test
