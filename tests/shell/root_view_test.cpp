/*
 * Drives a whole RudoApp window through the states that decide its root screen: stored accounts,
 * the setup marker in the keychain, the accepted terms, the membership requirement and the current
 * login. A test puts what it needs into the fixture's boxes or the fake keychain, calls start(),
 * which loads the marker and builds the window, and then checks shownScreen() after clicks or
 * direct controller calls. Pages pushed over the root are counted by depth(), where 1 is the root
 * alone. Settings, keychain and login are process-wide, so state is stored before start() and the
 * window goes before the base fixture's TearDown.
 */
#include "common/account_test_support.h"

#include "accounts/account_boxes.h"
#include "accounts/ui/first_run_screen.h"
#include "accounts/ui/login_screen.h"
#include "accounts/ui/membership_gate_screen.h"
#include "accounts/ui/setup_tampered_screen.h"
#include "accounts/user_access.h"
#include "core/background_tasks.h"
#include "home/menu_screen.h"
#include "shell/rudo_app.h"
#include "system/app_settings.h"
#include "system/disclaimer.h"
#include "system/system_boxes.h"
#include "system/ui/disclaimer_screen.h"
#include "widgets/app_bar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::runTask;
using rudo::test::waitFor;

namespace {
// The first test types the first eight of these nine characters as the repeated password to
// provoke the mismatch.
const QString kRootPassword = QStringLiteral("parola123");

// The picture is always taken (past a theme cross-fade), so a screen that
// cannot be drawn fails the test.
void screenshot(QWidget* widget, const QString& name) { EXPECT_TRUE(test::saveScreenshot(widget, name, 300)); }

// The boxes users, settings and access and addUser() come from the base fixture; this class adds
// the window and short ways to ask which root screen it shows.
class RootViewTest : public test::AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        // AppSettings is one instance for the whole process, so its values are loaded again for
        // each test, once the base fixture has set up.
        AppSettings::instance().load();
    }
    void TearDown() override
    {
        // The window is destroyed and queued events get a moment to run while the base fixture's
        // storage still stands.
        app.reset();
        processEventsFor(5);
        AccountFixture::TearDown();
    }
    // Loads the setup marker before building the window, because the first choice of screen
    // depends on it. Call it after storing the state a test starts from.
    RudoApp& start()
    {
        runTask(UserRepository().loadSetupMarker());
        app = std::make_unique<RudoApp>();
        app->resize(1000, 720);
        app->show();
        processEventsFor(10);
        return *app;
    }
    AppRoot::Screen shown() const { return app->root()->shownScreen(); }
    // Null when the screen on show is of another type, so the tests assert on the result before
    // using it.
    template <typename T>
    T* screen() const
    {
        return qobject_cast<T*>(app->root()->currentScreen());
    }

    // Empty until start() runs, so shown() and screen() must not be called earlier.
    std::unique_ptr<RudoApp> app;
};
} // namespace

// No account and no setup marker are stored, which together select the owner form.
TEST_F(RootViewTest, AFreshDeviceGoesFromTheOwnerFormThroughTheTermsToTheHome)
{
    start();
    EXPECT_EQ(QLocale().name(), QStringLiteral("tr_TR"));
    // QPlatformTheme is the context of Qt's own standard button texts, so this checks more than
    // the program's strings.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("İptal"));
    ASSERT_EQ(shown(), AppRoot::Screen::firstRun);
    auto* form = screen<FirstRunScreen>();
    ASSERT_NE(form, nullptr);
    screenshot(app.get(), QStringLiteral("first_run"));
    // Dark colours, large text and a narrow window are combined for one picture, then replaced
    // before the form is used.
    AppSettings::instance().setThemeMode(ThemeMode::Dark);
    AppSettings::instance().setTextScale(1.3);
    app->resize(520, 640);
    screenshot(app.get(), QStringLiteral("first_run_dark_narrow"));
    AppSettings::instance().setThemeMode(ThemeMode::Light);
    AppSettings::instance().setTextScale(1.0);
    app->resize(1000, 720);

    form->usernameField()->setText(QStringLiteral("eczaci"));
    form->passwordField()->setText(kRootPassword);
    // One character short: the form must report the mismatch and store no account.
    form->repeatField()->setText(QStringLiteral("parola12"));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    EXPECT_EQ(form->errorText(), QStringLiteral("Şifreler eşleşmiyor."));
    EXPECT_TRUE(users->isEmpty());

    form->repeatField()->setText(kRootPassword);
    // Return in the last field submits like the button.
    QTest::keyClick(form->repeatField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return shown() == AppRoot::Screen::terms; }));
    EXPECT_EQ(users->length(), 1);
    // The first account is stored with the role "user". Creating it also writes the setup marker
    // and logs it in, as the next two checks show.
    EXPECT_EQ(users->values().front()["role"], "user");
    EXPECT_EQ(test::keychain().entries.value(QStringLiteral("rudo_setup_done_v1")), QStringLiteral("1"));
    EXPECT_TRUE(AuthController::instance().currentUser());
    auto* terms = screen<DisclaimerScreen>();
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(terms->appBar()->title(), QStringLiteral("Kullanım Koşulları"));
    // The terms are the root here, with no page below to go back to.
    EXPECT_FALSE(terms->appBar()->backButton()->isVisible());
    screenshot(app.get(), QStringLiteral("terms"));

    QTest::mouseClick(terms->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shown() == AppRoot::Screen::home; }));
    EXPECT_EQ(settings->get(kDisclaimerAcceptedKey), Record(1));
    auto* home = screen<MenuScreen>();
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->menuId());
    EXPECT_EQ(home->title(), QStringLiteral("RUDO"));
}

TEST_F(RootViewTest, ADeviceSetUpBeforeWithAnEmptyAccountBoxShowsOnlyTheGuard)
{
    // The account box is as empty as in the test above; the marker alone turns the owner form into
    // the guard.
    test::keychain().entries.insert(QStringLiteral("rudo_setup_done_v1"), QStringLiteral("1"));
    start();
    ASSERT_EQ(shown(), AppRoot::Screen::setupGuard);
    auto* guard = screen<SetupTamperedScreen>();
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->restoreButton()->text(), QStringLiteral("Yedekten geri yükle"));
    // Searches the whole widget tree, so a form merely hidden behind the guard would fail too.
    EXPECT_TRUE(app->findChildren<FirstRunScreen*>().isEmpty());
    screenshot(app.get(), QStringLiteral("setup_guard"));

    // The backup screen closed after a restore that brought the accounts back.
    QTest::mouseClick(guard->restoreButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return app->depth() == 2; }));
    // Adding an account directly plays the part of the restore. The terms were not accepted in
    // this test, so they follow the guard.
    addUser(QStringLiteral("geri"), kRootPassword);
    app->pop();
    ASSERT_TRUE(waitFor([&] { return shown() == AppRoot::Screen::terms; }));
}

// Accounts that cannot be read must not be taken for no accounts: neither the owner form nor the
// guard may appear.
TEST_F(RootViewTest, ALockedAccountBoxIsNeitherGuardedNorSetUpAgain)
{
    // The account box is marked encrypted but no key can be read: it becomes a placeholder.
    BoxStore::closeAll();
    BoxStore::init(test::documentsDir());
    auto meta = BoxStore::openBox(kSecureMetaBox);
    meta->put(kUsersBox, Record("enc"));
    // Closed so that PersonalBoxes::open() starts from the files, with the mark already stored.
    BoxStore::closeAll();
    test::keychain().failing = true;
    const PersonalBoxesReport report = runTask(PersonalBoxes::open(test::documentsDir()));
    ASSERT_TRUE(report.locked.contains(kUsersBox));
    // closeAll() also closed the fixture's settings box, so the handle is opened anew before the
    // window uses it.
    settings = BoxStore::openBox(kSettingsBox);
    start();
    EXPECT_EQ(shown(), AppRoot::Screen::terms);
    PersonalBoxes::discardPlaceholders();
}

TEST_F(RootViewTest, TheMembershipGateComesFirstAndGivesWayToALogin)
{
    addUser(QStringLiteral("ali"), kRootPassword);
    settings->put(kDisclaimerAcceptedKey, Record(1));
    access->put(UserAccess::kRequireMembershipKey, Record(true));
    start();
    ASSERT_EQ(shown(), AppRoot::Screen::membershipGate);
    EXPECT_NE(screen<MembershipGateScreen>(), nullptr);

    // login() returns an empty optional on success. The root has switched by the time it returns,
    // as no events run before the next check.
    ASSERT_EQ(AuthController::instance().login(QStringLiteral("ali"), kRootPassword), std::nullopt);
    EXPECT_EQ(shown(), AppRoot::Screen::home);

    // A page pushed over the home is popped when the logout gates the device.
    startDetached(app->push(new QWidget));
    processEventsFor(10);
    ASSERT_EQ(app->depth(), 2);
    AuthController::instance().logout();
    // The gate shows at once, while the pushed page needs the event loop to leave; hence the wait
    // for the depth.
    EXPECT_EQ(shown(), AppRoot::Screen::membershipGate);
    ASSERT_TRUE(waitFor([&] { return app->depth() == 1; }));
}

TEST_F(RootViewTest, ALoginFromTheGateShowsTheHomeWithNoFurtherStep)
{
    const AppUser ali = addUser(QStringLiteral("ali"), kRootPassword);
    UserRepository().createRecoveryCode(ali.id);
    settings->put(kDisclaimerAcceptedKey, Record(1));
    access->put(UserAccess::kRequireMembershipKey, Record(true));
    start();
    auto* gate = screen<MembershipGateScreen>();
    ASSERT_NE(gate, nullptr);

    // Backing out of the login page returns to the gate unchanged.
    QTest::mouseClick(gate->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return app->depth() == 2; }));
    auto* login = qobject_cast<LoginScreen*>(app->currentPage());
    ASSERT_NE(login, nullptr);
    QTest::mouseClick(login->findChild<AppBar*>()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return app->depth() == 1; }));
    // Compares pointers: the gate must be the same object, which is also why it can be clicked
    // again below.
    EXPECT_EQ(screen<MembershipGateScreen>(), gate);

    QTest::mouseClick(gate->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return app->depth() == 2; }));
    // The second click opened a new login page, so the earlier pointer must not be reused.
    login = qobject_cast<LoginScreen*>(app->currentPage());
    ASSERT_NE(login, nullptr);
    login->usernameField()->setText(QStringLiteral("ali"));
    login->passwordField()->setText(kRootPassword);
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return app->depth() == 1 && shown() == AppRoot::Screen::home; }));
    EXPECT_EQ(AuthController::instance().currentUserId(), ali.id);
    screenshot(app.get(), QStringLiteral("gate_login_home"));
}

TEST_F(RootViewTest, WithoutTheRequirementVisitorsReachTheHomeAndTheDefaultSwitches)
{
    addUser(QStringLiteral("ali"), kRootPassword);
    // Stored as 2 here and as 1 elsewhere; both count as accepted.
    settings->put(kDisclaimerAcceptedKey, Record(2));
    start();
    EXPECT_EQ(shown(), AppRoot::Screen::home);
    EXPECT_FALSE(AuthController::instance().currentUser());
    EXPECT_TRUE(UserAccess::instance().isEnabledFor(AppFeature::market, false));
    EXPECT_FALSE(UserAccess::instance().isEnabledFor(AppFeature::personal, false));
    // A pushed page stays when nobody is gated.
    startDetached(app->push(new QWidget));
    processEventsFor(10);
    AuthController::instance().login(QStringLiteral("ali"), kRootPassword);
    AuthController::instance().logout();
    // Gives a wrongly scheduled pop time to happen before the depth is checked.
    processEventsFor(10);
    EXPECT_EQ(app->depth(), 2);
}

// The checks follow the setters without running events, so a change that waited for the event loop
// would fail.
TEST_F(RootViewTest, ThemeAndTextScaleFollowTheSettingsAtOnce)
{
    addUser(QStringLiteral("ali"), kRootPassword);
    settings->put(kDisclaimerAcceptedKey, Record(1));
    start();

    AppSettings::instance().setThemeMode(ThemeMode::Dark);
    EXPECT_TRUE(AppTheme::current().isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), buildAppTheme(Brightness::dark).scheme.surface);
    AppSettings::instance().setThemeMode(ThemeMode::Light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), buildAppTheme(Brightness::light).scheme.surface);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), buildAppTheme(Brightness::light).scheme.primary);

    // An open screen's texts grow with the factor, own sizes included.
    auto* label = new QLabel(QStringLiteral("metin"), app->root()->currentScreen());
    // Twice the usual size shows that the factor multiplies each font: with a 10 pt base the label
    // has 20 pt and must reach 30 at 1.5, not 15.
    QFont own = label->font();
    own.setPointSizeF(own.pointSizeF() * 2);
    label->setFont(own);
    const double appBefore = QApplication::font().pointSizeF();
    const double ownBefore = label->font().pointSizeF();
    // The home header draws its field through a scaled view, outside the screen's children.
    auto* home = qobject_cast<MenuScreen*>(app->root()->currentScreen());
    if (!home)
        home = app->root()->currentScreen()->findChild<MenuScreen*>();
    ASSERT_NE(home, nullptr);
    QLineEdit* searchField = home->searchField();
    ASSERT_NE(searchField, nullptr);
    const double themedBefore = searchField->font().pointSizeF();
    auto* bar = new AppBar(QStringLiteral("Başlık"), app->root()->currentScreen());
    bar->show();
    auto* barTitle = bar->findChild<QLabel*>();
    // Applies the pending style first, so the size noted is the one the title is really drawn
    // with.
    barTitle->ensurePolished();
    const double titleBefore = barTitle->font().pointSizeF();
    AppSettings::instance().setTextScale(1.5);
    EXPECT_NEAR(barTitle->font().pointSizeF(), titleBefore * 1.5, 0.1);
    EXPECT_NEAR(QApplication::font().pointSizeF(), appBefore * 1.5, 0.05);
    EXPECT_NEAR(label->font().pointSizeF(), ownBefore * 1.5, 0.05);
    EXPECT_NEAR(searchField->font().pointSizeF(), themedBefore * 1.5, 0.05);
    // A theme change must not apply the factor again: a label grown from 20 to 30 pt stays at 30
    // and does not go to 45.
    AppSettings::instance().setThemeMode(ThemeMode::Dark);
    EXPECT_NEAR(label->font().pointSizeF(), ownBefore * 1.5, 0.05);
    EXPECT_NEAR(barTitle->font().pointSizeF(), titleBefore * 1.5, 0.1);
    screenshot(app.get(), QStringLiteral("home_dark_large"));
    AppSettings::instance().setTextScale(1.0);
    AppSettings::instance().setThemeMode(ThemeMode::Light);
    EXPECT_NEAR(label->font().pointSizeF(), ownBefore, 0.05);
    EXPECT_NEAR(QApplication::font().pointSizeF(), appBefore, 0.05);
}
