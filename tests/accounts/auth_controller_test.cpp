/*
 * Checks login, remembered login, feature switches and the acceptance of terms against the boxes
 * of the account fixture. A test adds users or writes records, calls the shared controller or
 * access object, then reads the boxes back to see what was stored. Time is moved with
 * advanceSeconds instead of waited for, and the day keys and lock times expected here follow that
 * clock. A new program start is imitated by resetting the AuthController service and calling
 * tryAutoLogin, and tasks are run to their end with runTask.
 */
#include "common/account_test_support.h"

#include "accounts/account_backend.h"
#include "accounts/account_boxes.h"
#include "accounts/user_access.h"
#include "core/service_registry.h"
#include "system/disclaimer.h"
#include "system/system_boxes.h"

#include <QSignalSpy>

using namespace rudo;
using rudo::test::AccountFixture;
using rudo::test::runTask;

namespace {
const QString kPassword = QStringLiteral("parola123");
const QString kInvalid = QStringLiteral("E-posta/kullanıcı adı veya şifre hatalı.");
} // namespace

// An unknown name and a wrong password must give the same text, so that the answer does not tell
// which names exist. A passive account gets its own message, here with the right password.
TEST_F(AccountFixture, LoginMessagesTellNoUnknownUserFromAWrongPassword)
{
    addUser(QStringLiteral("ali"), kPassword);
    // The third argument makes the account passive.
    addUser(QStringLiteral("pasif"), kPassword, true);
    AuthController& auth = AuthController::instance();
    EXPECT_EQ(auth.login(QStringLiteral("kimse"), kPassword), kInvalid);
    EXPECT_EQ(auth.login(QStringLiteral("ali"), QStringLiteral("yanlis123")), kInvalid);
    EXPECT_EQ(auth.login(QStringLiteral("pasif"), kPassword),
              QStringLiteral("Hesabınız yönetici tarafından pasife alındı. Yönetici ile iletişime geçin."));
    EXPECT_FALSE(auth.currentUser());
}

// checkCredentials shares the failure count and the lock with login, but sets no current user,
// sends no changed signal and records no usage.
TEST_F(AccountFixture, ACheckOfCredentialsCountsLikeALoginButLogsNobodyIn)
{
    const AppUser ali = addUser(QStringLiteral("ali"), kPassword);
    AuthController& auth = AuthController::instance();
    QSignalSpy changed(&auth, &AuthController::changed);
    // The name is stored as ali, so this needs the spaces trimmed and the case ignored.
    const CredentialCheck right = auth.checkCredentials(QStringLiteral(" ALI "), kPassword);
    ASSERT_TRUE(right.user);
    EXPECT_EQ(right.user->id, ali.id);
    EXPECT_FALSE(right.error);
    // The fifth wrong try still gets the ordinary message; the lock shows from the sixth try on,
    // even with the right password.
    for (int i = 0; i < 5; ++i) {
        const CredentialCheck wrong = auth.checkCredentials(QStringLiteral("ali"), QStringLiteral("yanlis123"));
        EXPECT_EQ(wrong.error, kInvalid);
        EXPECT_FALSE(wrong.user);
    }
    EXPECT_EQ(auth.checkCredentials(QStringLiteral("ali"), kPassword).error,
              QStringLiteral("Çok fazla hatalı deneme. 1 dakika sonra yeniden deneyin."));
    // Still 5 after six tries in a row: one refused by the lock is not counted.
    EXPECT_EQ(stored(ali.id).loginFailed, 5);
    EXPECT_FALSE(auth.currentUser());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(usage->isEmpty()); // no login counted
}

TEST_F(AccountFixture, LockedLoginSaysTheMinutesLeftRoundedUp)
{
    const AppUser ali = addUser(QStringLiteral("ali"), kPassword);
    AuthController& auth = AuthController::instance();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(auth.login(QStringLiteral("ali"), QStringLiteral("yanlis123")), kInvalid);
    EXPECT_EQ(auth.login(QStringLiteral("ali"), kPassword),
              QStringLiteral("Çok fazla hatalı deneme. 1 dakika sonra yeniden deneyin."));

    // The lock end is written straight into the stored user, so that the waiting time can be
    // chosen freely.
    AppUser u = stored(ali.id);
    // Part minutes count as whole ones: 20 s gives 1 and 61 s gives 2, while 3600 s is exactly 60.
    for (const auto& [seconds, minutes] : std::vector<std::pair<int, int>>{{20, 1}, {61, 2}, {3600, 60}}) {
        u.loginLockUntil = UserRepository::timeStamp(TrClock::now().addSecs(seconds));
        users->put(u.id, u.toMap());
        EXPECT_EQ(auth.login(QStringLiteral("ali"), kPassword),
                  QStringLiteral("Çok fazla hatalı deneme. %1 dakika sonra yeniden deneyin.").arg(minutes));
    }
    // After the lock the right password logs in and resets the count.
    advanceSeconds(3601);
    // The last lock was set 3600 s ahead, so the clock now stands one second past its end.
    EXPECT_EQ(auth.login(QStringLiteral("ali"), kPassword), std::nullopt);
    EXPECT_EQ(stored(ali.id).loginFailed, 0);
}

// Follows one login and logout through all they touch: the signal, the current user, the owner
// flag, the activity and usage boxes and the user that the usage service sees.
TEST_F(AccountFixture, LoginNotifiesRecordsTheLoginAndFeedsTheUsageUser)
{
    AuthController& auth = AuthController::instance();
    EXPECT_TRUE(auth.registrationOpen()); // a fresh device
    const AppUser ali = addUser(QStringLiteral("ali"), kPassword);
    // The usage service asks this function for the user instead of keeping one, so its answer
    // changes with login and logout.
    UsageService::instance().setCurrentUserProvider([] { return AuthController::instance().currentUserId(); });
    QSignalSpy changed(&auth, &AuthController::changed);
    EXPECT_EQ(UsageService::instance().currentUserId(), std::nullopt);
    // The first account closes registration at once, before anyone has logged in; ownership, in
    // contrast, needs the login.
    EXPECT_FALSE(auth.registrationOpen());
    EXPECT_FALSE(auth.isDeviceOwner());

    EXPECT_EQ(auth.login(QStringLiteral(" Ali "), kPassword), std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(auth.currentUser()->id, ali.id);
    EXPECT_EQ(auth.currentUserName(), QStringLiteral("ali"));
    EXPECT_TRUE(auth.isDeviceOwner());
    EXPECT_FALSE(auth.registrationOpen());
    // Owning the device does not by itself give the right to publish.
    EXPECT_FALSE(auth.canPublish());
    EXPECT_EQ(UsageService::instance().currentUserId(), ali.id);
    // The login is counted in two places: in the activity box under the user and then the day, and
    // in the usage box under the day and then the user.
    const Record activity = this->activity->get(ali.id).value();
    EXPECT_EQ(activity["days"]["2026-10-06"]["login"], 1);
    const Record day = usage->get(QStringLiteral("d:2026-10-06")).value();
    EXPECT_EQ(day["u"][ali.id.toStdString()]["n"], 1);

    auth.logout();
    // The spy adds up, so this is one signal for the login and one for the logout.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(auth.currentUser());
    EXPECT_EQ(UsageService::instance().currentUserId(), std::nullopt);
    EXPECT_FALSE(auth.registrationOpen()); // accounts exist, logged in or not
    // The usage service is shared beyond this test, so the provider is taken out again.
    UsageService::instance().setCurrentUserProvider({});
}

TEST_F(AccountFixture, AFailingBadgeRecordDoesNotStopTheLogin)
{
    addUser(QStringLiteral("ali"), kPassword);
    // The text among the numbers makes the list of thresholds malformed; the login must still
    // succeed and leave the user logged in.
    settings->put(BadgeService::kThresholdsKey, Record::parse(R"([0, "on", 20])"));
    EXPECT_EQ(AuthController::instance().login(QStringLiteral("ali"), kPassword), std::nullopt);
    EXPECT_TRUE(AuthController::instance().currentUser());
}

TEST_F(AccountFixture, RememberedUserIsLoggedInAtTheNextStartUntilLogout)
{
    const AppUser ali = addUser(QStringLiteral("ali"), kPassword);
    AuthController& auth = AuthController::instance();
    // No remember mark has been stored yet, so there is nobody to log in.
    EXPECT_FALSE(runTask(auth.tryAutoLogin()));
    ASSERT_EQ(auth.login(QStringLiteral("ali"), kPassword), std::nullopt);
    // Takes no user, so it has to follow a successful login; it stores the mark read back on the
    // next line.
    auth.applyRemember(true);
    const QString firstMark = stored(ali.id).rememberUntil.value();

    // The next start, a day later.
    ServiceRegistry::reset(QStringLiteral("AuthController"));
    advanceSeconds(86400);
    // Created after the reset, so that it counts only what the automatic login sends.
    QSignalSpy changed(&auth, &AuthController::changed);
    EXPECT_TRUE(runTask(auth.tryAutoLogin()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(auth.currentUser()->id, ali.id);
    const QString renewed = stored(ali.id).rememberUntil.value();
    EXPECT_GT(UserRepository::parseTimeStamp(renewed), UserRepository::parseTimeStamp(firstMark));
    // The mark is renewed at each automatic login: it now ends 30 days after this start, one day
    // later than the first mark, not 30 days after the password was typed.
    EXPECT_EQ(renewed, UserRepository::timeStamp(TrClock::now().addSecs(30 * 86400)));
    // An automatic login counts as a login too, under the new day.
    EXPECT_EQ(this->activity->get(ali.id).value()["days"]["2026-10-07"]["login"], 1);

    auth.logout();
    // Logout removes the stored mark as well, which is why the next start finds nobody.
    EXPECT_FALSE(stored(ali.id).rememberUntil);
    ServiceRegistry::reset(QStringLiteral("AuthController"));
    EXPECT_FALSE(runTask(auth.tryAutoLogin()));
    EXPECT_FALSE(auth.currentUser());
}

TEST_F(AccountFixture, AutoLoginRaisesBoxErrors)
{
    // With the users box closed, the error must reach the caller and not pass for "nobody
    // remembered", which returns false.
    BoxStore::closeBox(kUsersBox);
    EXPECT_THROW(runTask(AuthController::instance().tryAutoLogin()), StorageError);
    // Without a user, logout only notifies.
    QSignalSpy changed(&AuthController::instance(), &AuthController::changed);
    AuthController::instance().logout();
    EXPECT_EQ(changed.count(), 1);
}

// A switch is decided in this order: true as the second argument opens the feature, then a stored
// yes or no counts, then the default.
TEST_F(AccountFixture, FeatureSwitchesFollowTheDefaultsTheBoxAndTheLogin)
{
    UserAccess& ua = UserAccess::instance();
    for (AppFeature f : kAllAppFeatures) {
        // Only these two features are off by default.
        const bool expected = f != AppFeature::personal && f != AppFeature::patientTracking;
        EXPECT_EQ(ua.isEnabledFor(f, false), expected) << appFeatureKey(f).toStdString();
        EXPECT_TRUE(ua.isEnabledFor(f, true));
        EXPECT_EQ(appFeatureDefault(f), expected);
    }
    EXPECT_EQ(UserAccess::featureKey(AppFeature::drugDb), QStringLiteral("access_feature_drugdb"));
    EXPECT_EQ(appFeatureLabel(AppFeature::announcements), QStringLiteral("TİTCK Duyuruları"));
    EXPECT_FALSE(ua.requireMembership());

    // The stored values turn both defaults round: market is on by default and personal is off.
    access->put(UserAccess::featureKey(AppFeature::market), Record(false));
    access->put(UserAccess::featureKey(AppFeature::personal), Record(true));
    access->put(UserAccess::featureKey(AppFeature::news), Record("hayır")); // not a yes/no: absent
    access->put(UserAccess::featureKey(AppFeature::events), Record());      // null: absent
    access->put(UserAccess::kRequireMembershipKey, Record(true));
    EXPECT_FALSE(ua.isEnabledFor(AppFeature::market, false));
    EXPECT_TRUE(ua.isEnabledFor(AppFeature::market, true));
    EXPECT_TRUE(ua.isEnabledFor(AppFeature::personal, false));
    EXPECT_TRUE(ua.isEnabledFor(AppFeature::news, false));
    EXPECT_TRUE(ua.isEnabledFor(AppFeature::events, false));
    EXPECT_TRUE(ua.requireMembership());

    // With the box closed the stored values no longer count, so market is on again, personal is
    // off and membership is not required.
    BoxStore::closeBox(kAccessBox);
    EXPECT_TRUE(ua.isEnabledFor(AppFeature::market, false));
    EXPECT_FALSE(ua.isEnabledFor(AppFeature::personal, false));
    EXPECT_FALSE(ua.requireMembership());
}

TEST_F(AccountFixture, OldAccessKeysMoveOutOfTheSettingsOnce)
{
    // The keys cover each case of the move: only in the settings (market, membership), in both
    // boxes (news), null in the access box (events), and a key that must stay (the theme).
    settings->put(QStringLiteral("access_feature_market"), Record(false));
    settings->put(QStringLiteral("access_require_membership"), Record(true));
    settings->put(QStringLiteral("access_feature_news"), Record(false));
    settings->put(QStringLiteral("app_theme_mode"), Record("dark"));
    access->put(QStringLiteral("access_feature_news"), Record(true));
    access->put(QStringLiteral("access_feature_events"), Record());
    settings->put(QStringLiteral("access_feature_events"), Record(false));

    runTask(UserAccess::migrateFromSettings());
    // The old news key must go too, although its value was not taken over.
    for (const BoxKey& key : settings->keys())
        EXPECT_FALSE(key.text().startsWith(QStringLiteral("access_"))) << key.text().toStdString();
    EXPECT_EQ(settings->get(QStringLiteral("app_theme_mode")), Record("dark"));
    EXPECT_EQ(access->get(QStringLiteral("access_feature_market")), Record(false));
    EXPECT_EQ(access->get(QStringLiteral("access_require_membership")), Record(true));
    EXPECT_EQ(access->get(QStringLiteral("access_feature_news")), Record(true));    // be_access wins
    EXPECT_EQ(access->get(QStringLiteral("access_feature_events")), Record(false)); // null counts as absent

    // A second run finds nothing to move and must leave the values as they are.
    const auto before = access->values();
    runTask(UserAccess::migrateFromSettings());
    EXPECT_EQ(access->values(), before);
}

TEST_F(AccountFixture, TermsCountAsAcceptedFromVersionOneOn)
{
    // Only a whole number from 1 up counts: the text "1", the floating-point 1.0 and null are all
    // refused.
    const std::vector<std::pair<std::optional<Record>, bool>> cases = {
        {std::nullopt, false}, {Record(0), false}, {Record("1"), false}, {Record(1.0), false},
        {Record(1), true},     {Record(2), true},  {Record(), false},
    };
    for (const auto& [value, accepted] : cases) {
        if (value)
            settings->put(kDisclaimerAcceptedKey, *value);
        else
            settings->remove(kDisclaimerAcceptedKey);
        EXPECT_EQ(disclaimerAccepted(), accepted) << (value ? value->dump() : "absent");
    }
    settings->remove(kDisclaimerAcceptedKey);
    markDisclaimerAccepted();
    EXPECT_EQ(settings->get(kDisclaimerAcceptedKey), Record(1));

    BoxStore::closeBox(kSettingsBox);
    // With the settings box closed the terms count as accepted, and marking them does not throw.
    EXPECT_TRUE(disclaimerAccepted());
    EXPECT_NO_THROW(markDisclaimerAccepted());
}

TEST(AccountBackendTest, TheOnlyBackEndIsTheLocalOne)
{
    // qobject_cast gives null for an object of another class, so this checks the actual type of
    // the shared back end.
    EXPECT_NE(qobject_cast<LocalAccountBackend*>(&AccountBackend::instance()), nullptr);
}
