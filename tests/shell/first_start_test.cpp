// The account screens and the remembered login through real start-ups of the
// application, each on the same documents folder and keychain.
#include "startup_test_support.h"

#include "accounts/account_boxes.h"
#include "accounts/auth_controller.h"
#include "accounts/ui/first_run_screen.h"
#include "accounts/ui/setup_tampered_screen.h"
#include "accounts/user_access.h"
#include "accounts/user_repository.h"
#include "core/asset_store.h"
#include "core/tr_date.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/ui/data_pack_install_app.h"
#include "shell/app_database.h"
#include "shell/rudo_app.h"
#include "system/disclaimer.h"
#include "system/ui/disclaimer_screen.h"

#include "pack_writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace rudo;

namespace {
// The owner form in createOwner and the later login in the membership test share this password, so
// the two must stay the same.
const QString kPassword = QStringLiteral("parola123");

// Holds one window at a time and plays successive runs of the application in it. Each RudoApp
// reference handed out by start() or restart() points into that window, so it is dead after the
// next restart() or window.reset().
class FirstStartTest : public test::StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        // A fixed clock lets the remembered-login test compute an exact expiry.
        TrClock::setNow(QDateTime(QDate(2026, 10, 6), QTime(9, 0)));
    }
    void TearDown() override
    {
        // The window goes first, so that no screen outlives what the base class tears down.
        window.reset();
        StartupTest::TearDown();
    }

    // Quits the running application and starts it again.
    RudoApp& restart()
    {
        // Screens are destroyed before the singletons are reset, the order in which a real quit
        // would leave nothing using them.
        window.reset();
        test::resetStartupSingletons();
        return start();
    }
    RudoApp& start()
    {
        window = std::make_unique<QMainWindow>();
        window->resize(1000, 720);
        // Shown first: a first start installs the built-in pack in this window.
        window->show();
        // Blocks until the start has ended, so it suits only starts that need no click on the way;
        // the failed-install test drives runApplication itself for that reason.
        test::runTask(runApplication(window.get()));
        EXPECT_EQ(startupState(), StartupState::Succeeded);
        // ASSERT macros need a void function, so a missing root view is reported by throwing.
        auto* app = qobject_cast<RudoApp*>(window->centralWidget());
        if (!app)
            throw std::runtime_error("no root view");
        return *app;
    }
    static bool waitFor(const std::function<bool()>& condition) { return test::waitFor(condition); }
    // Fills and sends the owner form; yields once the terms are shown.
    static void createOwner(RudoApp& app)
    {
        auto* form = qobject_cast<FirstRunScreen*>(app.root()->currentScreen());
        ASSERT_NE(form, nullptr);
        form->usernameField()->setText(QStringLiteral("eczaci"));
        form->passwordField()->setText(kPassword);
        form->repeatField()->setText(kPassword);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // The account is not necessarily made by the time the click returns, hence the wait.
        ASSERT_TRUE(waitFor([&] { return app.root()->shownScreen() == AppRoot::Screen::terms; }));
    }
    static void acceptTerms(RudoApp& app)
    {
        auto* terms = qobject_cast<DisclaimerScreen*>(app.root()->currentScreen());
        ASSERT_NE(terms, nullptr);
        QTest::mouseClick(terms->acceptButton(), Qt::LeftButton);
        // Checked without waiting: home has to be on show as soon as the click returns.
        ASSERT_EQ(app.root()->shownScreen(), AppRoot::Screen::home);
    }

    std::unique_ptr<QMainWindow> window;
};
} // namespace

TEST_F(FirstStartTest, AnEmptiedAccountBoxSendsTheNextStartToRestoreInsteadOfANewOwner)
{
    RudoApp& first = start();
    ASSERT_EQ(first.root()->shownScreen(), AppRoot::Screen::firstRun);
    createOwner(first);
    acceptTerms(first);
    EXPECT_EQ(BoxStore::box(kUsersBox)->length(), 1);

    // The next start of a set-up device goes straight home.
    RudoApp& second = restart();
    EXPECT_EQ(second.root()->shownScreen(), AppRoot::Screen::home);

    // The account box file vanishes while the application is closed.
    window.reset();
    test::resetStartupSingletons();
    // The file can only go between shutdown and the next start, which is why restart() is not used
    // here.
    ASSERT_TRUE(QFile::remove(QDir(test::documentsDir()).filePath(QStringLiteral("app_users.hive"))));
    RudoApp& third = start();
    // An empty account box alone would look like a new device and offer the owner form, as the
    // first start did; the guard shows that the earlier set-up is still known.
    EXPECT_EQ(third.root()->shownScreen(), AppRoot::Screen::setupGuard);
    EXPECT_NE(qobject_cast<SetupTamperedScreen*>(third.root()->currentScreen()), nullptr);
    test::saveScreenshot(window.get(), QStringLiteral("setup_guard_after_start"));
}

TEST_F(FirstStartTest, ARememberedUserIsLoggedInAtTheNextStartsUntilLogout)
{
    RudoApp& first = start();
    createOwner(first);
    ASSERT_TRUE(AuthController::instance().currentUser());
    AuthController::instance().applyRemember(true);
    acceptTerms(first);
    // Copied now, because the restart below resets the controller.
    const QString ownerId = AuthController::instance().currentUserId().value();

    TrClock::setNow(TrClock::now().addDays(3));
    RudoApp& second = restart();
    EXPECT_EQ(AuthController::instance().currentUserId(), ownerId);
    EXPECT_EQ(second.root()->shownScreen(), AppRoot::Screen::home);
    const AppUser stored = UserRepository().allUsers().front();
    // The start itself renews the term: it is now 9 October, so the expiry is 8 November, not the
    // 5 November that counting from the first login would give.
    EXPECT_EQ(stored.rememberUntil, UserRepository::timeStamp(TrClock::now().addDays(30)));

    // Logging out has to end the remembered login too, or the next start would log the owner in
    // again.
    AuthController::instance().logout();
    restart();
    EXPECT_FALSE(AuthController::instance().currentUser());
}

TEST_F(FirstStartTest, WithMembershipRequiredTheGateComesBeforeTheHome)
{
    RudoApp& first = start();
    createOwner(first);
    acceptTerms(first);
    // Written straight to the box, so the setting is in place when the next start reads it.
    BoxStore::box(kAccessBox)->put(UserAccess::kRequireMembershipKey, Record(true));
    RudoApp& second = restart();
    // Nobody asked to be remembered in this test, so the restart leaves no user logged in.
    EXPECT_FALSE(AuthController::instance().currentUser());
    EXPECT_EQ(second.root()->shownScreen(), AppRoot::Screen::membershipGate);
    // An empty result means the login succeeded; the gate then gives way to home without another
    // start.
    ASSERT_EQ(AuthController::instance().login(QStringLiteral("eczaci"), kPassword), std::nullopt);
    EXPECT_EQ(second.root()->shownScreen(), AppRoot::Screen::home);
}

TEST_F(FirstStartTest, AFailedBuiltInInstallGoesOnEmptyOnceAndTheApplicationOpens)
{
    // A built-in pack cut short.
    const QString root = test::tempDir() + QStringLiteral("/assets");
    QDir().mkpath(root + QStringLiteral("/data"));
    PackWriter::Options cut;
    cut.cutShort = true;
    PackWriter pack(root + QStringLiteral("/data/rudo_data_pack.ndjson.gz"), cut);
    pack.header({{"format", "rudo-data-pack"}, {"version", "2000.01.02-deneme"}, {"counts", {{"menus", 1}}}});
    pack.finish();
    QFile manifest(root + QStringLiteral("/data/manifest.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // This digest is too short to match any file, yet the error expected below is about the gzip
    // data: the cut stream is what gets reported.
    manifest.write(R"({"format":"rudo-data-pack-manifest","version":"2000.01.02-deneme",)"
                   R"("file":"rudo_data_pack.ndjson.gz","sha256":"00"})");
    manifest.close();
    AssetStore::setRootOverride(root);

    window = std::make_unique<QMainWindow>();
    window->resize(1000, 720);
    window->show();
    // The task is kept rather than run to its end, because the start waits on the failed install
    // until a button is clicked.
    auto run = runApplication(window.get());
    DataPackInstallScreen* screen = nullptr;
    // The central widget may not be the installer yet, so the screen is looked up afresh on each
    // try.
    ASSERT_TRUE(waitFor([&] {
        auto* host = qobject_cast<DataPackInstallApp*>(window->centralWidget());
        screen = host ? host->screen() : nullptr;
        return screen && screen->isFailed();
    }));
    EXPECT_EQ(screen->errorText(), QStringLiteral("Gzip verisi eksik: dosya yarıda kesilmiş."));
    test::saveScreenshot(window.get(), QStringLiteral("first_start_install_failed"));

    QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
    // A second click must not continue the start twice.
    QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
    test::runTask(std::move(run));
    // Going on without the pack still counts as a successful start.
    ASSERT_EQ(startupState(), StartupState::Succeeded);
    auto* app = qobject_cast<RudoApp*>(window->centralWidget());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->root()->shownScreen(), AppRoot::Screen::firstRun);
    // With no version recorded, the broken pack does not pass for an installed one.
    EXPECT_FALSE(DataPackService::instance().installedVersion());
    // The boxes held nothing: start-up wrote the first menus itself.
    EXPECT_EQ(MainBoxes::menu()->length(), 21);
}
