#pragma once
// Boxes of the patient records and the password vault opened plain in the
// test's documents folder, a fixed clock, and both sessions locked afterwards.
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/service_registry.h"
#include "core/steady_clock.h"
#include "core/tr_date.h"
#include "patients/patient_boxes.h"
#include "storage/box.h"
#include "system/personal_boxes.h"

#include <gtest/gtest.h>

namespace rudo::test {

inline const QDateTime kVaultNow(QDate(2026, 3, 10), QTime(10, 0));

class VaultFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        TrClock::setNow(kVaultNow);
        for (const QString& name :
             {kPasswordLockBox, kSavedPasswordsBox, kPatientLockBox, kPatientsBox, kPatientVisitsBox})
            BoxStore::openBox(name);
    }
    void TearDown() override
    {
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
        TrClock::setNow(QDateTime());
    }
    // Moves the wall clock and the steady clock forward together.
    static void advance(qint64 seconds)
    {
        TrClock::setNow(TrClock::now().addSecs(seconds));
        SteadyClock::advanceForTests(seconds * 1000);
    }
    static Record stored(const QString& box, const QString& key)
    {
        return BoxStore::box(box)->get(key).value_or(Record());
    }
};

} // namespace rudo::test
