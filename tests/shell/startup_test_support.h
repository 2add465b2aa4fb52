#pragma once
// Shared set-up of the start-up tests: every singleton the sequence touches is
// fresh before a test and every box is closed after it.
#include "common/test_support.h"
#include "drugs/drug_price_repository.h"
#include "drugs/paid_drug_repository.h"
#include "system/app_settings.h"
#include "system/nav_history.h"
#include "system/personal_boxes.h"
#include "reference/reference_stores.h"
#include "system/usage_service.h"
#include "system/usage_tracker.h"
#include "shell/error_recording.h"
#include "shell/startup.h"
#include "storage/box.h"

#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace rudo::test {

inline void resetStartupSingletons()
{
    resetReferenceStoresForTests(); // the released menu view leaves the registry first
    BoxStore::closeAll();
    PersonalBoxes::discardPlaceholders();
    PersonalBoxes::reset();
    AppSettings::reset();
    UsageService::resetInstance();
    UsageTracker::resetInstance();
    uninstallErrorRecording();
    resetErrorSink();
    resetStartupState();
    NavHistory::setVisitHook({});
    PaidDrugRepository::resetForTests();
    DrugPriceRepository::resetForTests();
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { resetStartupSingletons(); }
    void TearDown() override { resetStartupSingletons(); }
};

// Spins the event loop until start-up has shown its outcome (at most 20 s).
inline StartupState waitForStartup()
{
    for (int i = 0; i < 2000 && startupState() == StartupState::Running; ++i)
        processEventsFor(10);
    return startupState();
}

} // namespace rudo::test

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
