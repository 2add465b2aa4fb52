#pragma once
// Reminder boxes plus a shown window with the app shell, for the hub screens'
// tests; the personal records are switched on for a visitor without a login.
#include "../reminder_test_support.h"

#include "accounts/account_boxes.h"
#include "accounts/user_access.h"
#include "common/shell_window.h"
#include "common/themed_look.h"
#include "widgets/app_shell.h"

#include <QVBoxLayout>
#include <QWidget>

namespace rudo::test {

class HubScreenFixture : public ReminderBoxes {
protected:
    void SetUp() override
    {
        ReminderBoxes::SetUp();
        BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::personal), Record(true));
        applyTheme(1.0);
        shell = window.addShell();
        window.show();
    }
    void TearDown() override
    {
        window.closeShell();
        ReminderBoxes::TearDown();
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
};

} // namespace rudo::test
