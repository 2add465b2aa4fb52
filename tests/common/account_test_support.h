#pragma once
// Shared pieces of the account tests: the account, access and settings boxes in
// the test's documents folder and a fixed clock. The account state is fresh
// through the shared test main's reset of the ServiceRegistry.
#include "accounts/account_boxes.h"
#include "accounts/auth_controller.h"
#include "accounts/password_hash.h"
#include "accounts/user_repository.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/secure_store.h"
#include "core/tr_date.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/badge_service.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"
#include "system/usage_service.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace rudo::test {

class AccountFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        users = BoxStore::openBox(kUsersBox);
        access = BoxStore::openBox(kAccessBox);
        settings = BoxStore::openBox(kSettingsBox);
        usage = BoxStore::openBox(kUsageStatsBox);
        activity = BoxStore::openBox(kUserActivityBox);
        TrClock::setNow(QDateTime(QDate(2026, 10, 6), QTime(12, 0)));
    }
    void TearDown() override { BoxStore::closeAll(); }

    static void advanceSeconds(qint64 s) { TrClock::setNow(TrClock::now().addSecs(s)); }

    // An account made directly in the box (no marker, no login).
    AppUser addUser(const QString& name, const QString& password, bool disabled = false)
    {
        AppUser u;
        u.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        u.username = name;
        u.passwordSalt = generateSalt();
        u.passwordHash = hashPassword(password, u.passwordSalt);
        u.disabled = disabled;
        users->put(u.id, u.toMap());
        return u;
    }
    AppUser stored(const QString& id) const { return AppUser::fromMap(users->get(id).value()); }

    std::shared_ptr<Box> users;
    std::shared_ptr<Box> access;
    std::shared_ptr<Box> settings;
    std::shared_ptr<Box> usage;
    std::shared_ptr<Box> activity;
};

} // namespace rudo::test
