/*
 * Drives the screens that stand before normal use: creating the first account, accepting the
 * terms, and the guard shown when the setup marker is set but the users box is empty. Screens
 * report success through a callback and failures as text, so the tests press real buttons, let the
 * event loop run where work is asynchronous, then look at the callback count, the message and the
 * stored data. UserRepository objects are temporary here, so the marker state read by
 * loadSetupMarker outlives them.
 */
#include "common/account_test_support.h"
#include "common/failing_box.h"

#include "accounts/account_boxes.h"
#include "accounts/ui/first_run_screen.h"
#include "accounts/ui/setup_tampered_screen.h"
#include "backup/ui/backup_settings_screen.h"
#include "core/background_tasks.h"
#include "system/disclaimer.h"
#include "system/system_boxes.h"
#include "system/ui/disclaimer_screen.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace rudo;
using rudo::test::AccountFixture;
using rudo::test::processEventsFor;
using rudo::test::runTask;
using rudo::test::waitFor;

namespace {
const QString kFirstPassword = QStringLiteral("parola123");

struct Form {
    FirstRunScreen* screen;
    int done = 0;
};

void fill(FirstRunScreen& s, const QString& name, const QString& password, const QString& repeat)
{
    s.usernameField()->setText(name);
    s.passwordField()->setText(password);
    s.repeatField()->setText(repeat);
}

QStringList labelTexts(QWidget* w)
{
    QStringList out;
    for (auto* l : w->findChildren<QLabel*>())
        out << l->text();
    return out;
}
} // namespace

TEST_F(AccountFixture, FirstRunRefusesADifferentRepeatAndShowsTheRepositoryRules)
{
    runTask(UserRepository().loadSetupMarker());
    int done = 0;
    FirstRunScreen screen([&done] { ++done; });
    screen.resize(800, 700);
    screen.show();
    EXPECT_TRUE(labelTexts(&screen).contains(QStringLiteral("RUDO'ye Hoş Geldiniz")));
    EXPECT_TRUE(waitFor([&] { return screen.usernameField()->hasFocus(); }));

    fill(screen, QStringLiteral("eczaci"), kFirstPassword, QStringLiteral("parola124"));
    // Return in the repeat field submits. The message is read at once, without waiting, so the
    // mismatch must be found before any asynchronous work starts.
    QTest::keyClick(screen.repeatField(), Qt::Key_Return);
    EXPECT_EQ(screen.errorText(), QStringLiteral("Şifreler eşleşmiyor."));
    EXPECT_TRUE(users->isEmpty());

    // Four characters long but two after trimming, so the minimum of three fails. This answer may
    // come later, hence the wait for the busy state to end.
    fill(screen, QStringLiteral(" ab "), kFirstPassword, kFirstPassword);
    QTest::mouseClick(screen.submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !screen.isBusy(); }));
    EXPECT_EQ(screen.errorText(), QStringLiteral("Kullanıcı adı en az 3 karakter olmalı."));
    EXPECT_TRUE(screen.submitButton()->isEnabled());
    EXPECT_EQ(screen.submitButton()->text(), QStringLiteral("Hesabı Oluştur"));
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(users->isEmpty());
}

TEST_F(AccountFixture, FirstRunCreatesOneOwnerLogsInAndHandsOver)
{
    runTask(UserRepository().loadSetupMarker());
    int done = 0;
    FirstRunScreen screen([&done] { ++done; });
    screen.show();
    fill(screen, QStringLiteral("  eczaci "), kFirstPassword, kFirstPassword);
    // Two quick presses make one account.
    QTest::mouseClick(screen.submitButton(), Qt::LeftButton);
    EXPECT_TRUE(screen.isBusy());
    EXPECT_EQ(screen.submitButton()->text(), QStringLiteral("Oluşturuluyor…"));
    EXPECT_FALSE(screen.submitButton()->isEnabled());
    // Calls submit() directly, because a second click on the disabled button would do nothing. The
    // guard against a double run must therefore sit in submit() itself, not only in the button
    // state.
    startDetached(screen.submit());
    ASSERT_TRUE(waitFor([&] { return done > 0; }));
    // Gives the second call time to finish; without this pause a late second account or callback
    // would go unnoticed.
    processEventsFor(50);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(users->length(), 1);
    const AppUser owner = UserRepository().allUsers().front();
    EXPECT_EQ(owner.username, QStringLiteral("eczaci"));
    EXPECT_EQ(users->get(owner.id).value()["role"], "user");
    EXPECT_EQ(test::keychain().entries.value(QStringLiteral("rudo_setup_done_v1")), QStringLiteral("1"));
    EXPECT_EQ(AuthController::instance().currentUserId(), owner.id);
    EXPECT_TRUE(screen.isBusy()); // until the root replaces it
}

TEST_F(AccountFixture, FirstRunShowsAStorageFailureAndCanBeUsedAgain)
{
    runTask(UserRepository().loadSetupMarker());
    FirstRunScreen screen([] {});
    screen.show();
    // Installed after the marker is loaded, so the failure comes while saving the account. The
    // form must leave its busy state even then, or the user could not try again.
    test::FailingBox::install(kUsersBox);
    fill(screen, QStringLiteral("eczaci"), kFirstPassword, kFirstPassword);
    QTest::mouseClick(screen.submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !screen.isBusy(); }));
    EXPECT_EQ(screen.errorText(), QStringLiteral("Kaydedilemedi: Disk dolu."));
    EXPECT_TRUE(screen.submitButton()->isEnabled());
}

TEST_F(AccountFixture, FirstRunPasswordEyeShowsAndHidesBothFields)
{
    FirstRunScreen screen([] {});
    EXPECT_EQ(screen.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(screen.repeatField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(screen.revealAction()->toolTip(), QStringLiteral("Şifreyi göster"));
    screen.revealAction()->trigger();
    EXPECT_EQ(screen.passwordField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(screen.repeatField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(screen.revealAction()->toolTip(), QStringLiteral("Şifreyi gizle"));
    screen.revealAction()->trigger();
    EXPECT_EQ(screen.passwordField()->echoMode(), QLineEdit::Password);
}

TEST_F(AccountFixture, TermsAcceptedInTheFlowAreStoredAndReadOnlyTermsHaveABackButton)
{
    int accepted = 0;
    // The constructor with a callback builds the version with an accept button; the default one
    // used further down is read-only and its acceptButton() is null.
    DisclaimerScreen flow(std::function<void()>([&accepted] { ++accepted; }));
    EXPECT_EQ(flow.appBar()->title(), QStringLiteral("Kullanım Koşulları"));
    const QStringList texts = labelTexts(&flow);
    EXPECT_TRUE(texts.contains(QStringLiteral("Sorumluluk bildirimi")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Metin sürümü 1")));
    ASSERT_NE(flow.acceptButton(), nullptr);
    EXPECT_EQ(flow.acceptButton()->text(), QStringLiteral("Okudum, kabul ediyorum"));
    EXPECT_TRUE(DisclaimerScreen::paragraphs().last().endsWith(
        QStringLiteral("lütfen içerik kartındaki \"Geri bildirim\" ile bildiriniz.")));
    EXPECT_FALSE(disclaimerAccepted());
    QTest::mouseClick(flow.acceptButton(), Qt::LeftButton);
    // Checked right after the click with no waiting: the acceptance is stored and the callback run
    // before mouseClick returns.
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(settings->get(kDisclaimerAcceptedKey), Record(1));

    // Opened for reading from a page: back arrow, no accept button.
    AppShell shell;
    shell.setRoot(new QWidget);
    shell.show();
    auto* reading = new DisclaimerScreen;
    // Detached, because the test itself must press the back arrow to end the page. The root counts
    // as depth 1, so the pushed page makes 2 and going back gives 1 again.
    startDetached(shell.push(reading));
    processEventsFor(20);
    EXPECT_EQ(reading->acceptButton(), nullptr);
    EXPECT_TRUE(reading->appBar()->backButton()->isVisible());
    QTest::mouseClick(reading->appBar()->backButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return shell.depth() == 1; }));
}

TEST_F(AccountFixture, TermsThatCannotBeStoredStayOnScreenWithTheError)
{
    int accepted = 0;
    // A shell is needed here because the error appears in its snack bar, not on the page.
    AppShell shell;
    auto* flow = new DisclaimerScreen(std::function<void()>([&accepted] { ++accepted; }));
    shell.setRoot(flow);
    shell.show();
    test::FailingBox::install(kSettingsBox);
    QTest::mouseClick(flow->acceptButton(), Qt::LeftButton);
    // The callback must not run unless the acceptance was stored; otherwise the flow would move on
    // with nothing recorded.
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(shell.snackBars()->currentText(), QStringLiteral("Kaydedilemedi: Disk dolu."));
}

TEST_F(AccountFixture, SetupGuardWaitsForTheBackupScreenAndEndsOnlyWithAccountsBack)
{
    // A marker in the keychain together with an empty users box makes setupTampered() true. It has
    // to be there before loadSetupMarker() reads it.
    test::keychain().entries.insert(QStringLiteral("rudo_setup_done_v1"), QStringLiteral("1"));
    runTask(UserRepository().loadSetupMarker());
    ASSERT_TRUE(UserRepository().setupTampered());
    int resolved = 0;
    AppShell shell;
    auto* guard = new SetupTamperedScreen([&resolved] { ++resolved; });
    shell.setRoot(guard);
    shell.show();
    EXPECT_TRUE(labelTexts(guard).contains(QStringLiteral("Hesap kutusu bozulmuş ya da silinmiş görünüyor.")));
    EXPECT_EQ(guard->restoreButton()->text(), QStringLiteral("Yedekten geri yükle"));
    EXPECT_EQ(guard->findChild<AppBar*>()->title(), QStringLiteral("Hesap kutusu bulunamadı"));

    // Closing the backup screen without a restore: the guard stays.
    QTest::mouseClick(guard->restoreButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<BackupSettingsScreen*>(shell.currentPage()) != nullptr; }));
    // Closes the backup page with no account added. Closing alone must not end the guard; what
    // counts is whether accounts exist on return, so the callback count stays 0.
    shell.pop();
    processEventsFor(20);
    EXPECT_EQ(resolved, 0);

    // A restore that brings the accounts back ends it.
    QTest::mouseClick(guard->restoreButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell.depth() == 2; }));
    // Stands in for the restore. The account is added before pop(), since the guard decides once
    // the backup page has closed.
    addUser(QStringLiteral("geri"), kFirstPassword);
    shell.pop();
    ASSERT_TRUE(waitFor([&] { return resolved == 1; }));
}
