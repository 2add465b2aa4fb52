#pragma once
// The fixture of the central screens' tests: the boxes they read in the test's
// documents folder, a 1000x720 window holding the navigation stack, a login
// helper and a way to drive a screen's task while a dialog waits for input.
#include "accounts/account_boxes.h"
#include "accounts/auth_controller.h"
#include "accounts/password_hash.h"
#include "central/central_boxes.h"
#include "common/shell_window.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QDialog>
#include <QUuid>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace rudo::test {

class CentralUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        for (const QString& name :
             {kFeedbackBox, kUsersBox, kAccessBox, kSettingsBox, kNetLogBox, kUsageStatsBox, kUserActivityBox})
            BoxStore::openBox(name);
        TrClock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
        shell = window.addShell();
    }
    void TearDown() override
    {
        for (QDialog* d : window.findChildren<QDialog*>())
            d->reject();
        window.closeShell();
        ServiceRegistry::resetForTests();
        BoxStore::closeAll();
    }

    // Shows the page as the root of the stack.
    template <typename Page>
    Page* show(Page* page)
    {
        return window.showPage(page);
    }

    static AppUser logIn(const QString& name = QStringLiteral("eczaci"))
    {
        AppUser u;
        u.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        u.username = name;
        u.passwordSalt = generateSalt();
        u.passwordHash = hashPassword(QStringLiteral("parola123"), u.passwordSalt);
        BoxStore::box(kUsersBox)->put(u.id, u.toMap());
        EXPECT_FALSE(AuthController::instance().login(name, QStringLiteral("parola123")).has_value());
        return u;
    }

    // The text of the snack bar shown now, or empty.
    QString snack() const
    {
        SnackBarHost* host = shell->snackBars();
        return host && host->isShowingMessage() ? host->currentText() : QString();
    }

    // The open dialog of the given type, waited for.
    template <typename D>
    D* dialog() const
    {
        D* found = nullptr;
        waitFor([&] {
            for (D* d : window.findChildren<D*>())
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
};

// Runs a task to its end in the background; *done turns true then.
inline QCoro::Task<> markWhenDone(QCoro::Task<> task, bool* done)
{
    co_await std::move(task);
    *done = true;
}

} // namespace rudo::test
