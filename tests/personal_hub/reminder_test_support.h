#pragma once
// The boxes the reminder collector reads, opened plain for a test, with the
// clock fixed and the collector installed as the reminder source.
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "personal_hub/reminder_collection.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

namespace rudo::test {

// A Tuesday afternoon.
inline const QDateTime kReminderNow{QDate(2026, 3, 10), QTime(15, 30)};

class ReminderBoxes : public ::testing::Test {
protected:
    static inline const QDateTime kNow = kReminderNow;

    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        BoxStore::openBox(kSettingsBox);
        for (const QString& name : encryptedBoxNames())
            BoxStore::openBox(name);
        TrClock::setNow(kNow);
        installReminderSource();
    }
    void TearDown() override
    {
        BoxStore::closeAll();
        TrClock::setNow({});
    }
};

} // namespace rudo::test
