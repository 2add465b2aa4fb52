/*
 * Drives the login page inside a real AppShell and checks three things: what the page shows, what
 * the caller awaiting the page receives, and what the users box holds afterwards. open() pushes a
 * fresh page over a blank root, submit() fills it in and clicks, and the awaited outcome lands in
 * `result`, which is set once the page has closed. Dialogs that the page raises are found by
 * object name or by type and operated with mouse and key events. Most steps continue in the event
 * loop, so a check follows either processEventsFor() or a waitFor() on the state it needs. Tests
 * about storage errors swap the registered users box for a failing one after the page or dialog is
 * up.
 */
#include "ui/account_ui_support.h"

#include "accounts/member_validation.h"
#include "accounts/recovery_code.h"
#include "accounts/ui/login_screen.h"
#include "accounts/ui/recovery_dialogs.h"
#include "accounts/ui/register_screen.h"
#include "common/failing_box.h"
#include "widgets/snack_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace rudo;
using rudo::test::AccountFixture;
using rudo::test::buttonNamed;
using rudo::test::openDialog;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {
// Nine characters with letters and digits, and different from the default password, so a login
// with it meets no forced change and goes on to the recovery offer or the result.
const QString kLoginPassword = QStringLiteral("parola123");
// The same text answers empty fields, an unknown name and a wrong password, so the page does not
// tell which names have an account.
const QString kWrong = QStringLiteral("E-posta/kullanıcı adı veya şifre hatalı.");
// Shown after the forced change is cancelled. Tests also wait for this text as the sign that the
// cancelled login has come to its end.
const QString kRefused = QStringLiteral("Varsayılan şifreyle devam edilemez. Yeni şifre belirlemeden giriş yapılmadı.");
const QString kOffer = QStringLiteral("recoveryOfferDialog");

// A box view whose writes fail with a message naming a file in the home folder.
class HomePathFailingBox : public test::FailingBox {
public:
    using FailingBox::FailingBox;
    // Throws before anything reaches the wrapped box, so the stored record stays as it was. The
    // path starts with the real home folder, which lets a test see that the page shows it as "~".
    void put(const BoxKey&, const Record&) override
    {
        throw StorageError(QDir::homePath() + QStringLiteral("/RUDO/app_users.hive yazılamadı."));
    }
};

// A box view whose reads fail the same way.
class HomePathUnreadableBox : public test::FailingBox {
public:
    using FailingBox::FailingBox;
    // Both ways of reading are overridden, so a lookup fails whether it goes through the whole
    // list or through one key.
    std::vector<Record> values() const override { fail(); }
    std::optional<Record> get(const BoxKey&) const override { fail(); }

private:
    // Being noreturn, it lets the two readers above do without a return value of their own.
    [[noreturn]] static void fail()
    {
        throw StorageError(QDir::homePath() + QStringLiteral("/RUDO/app_users.hive okunamadı."));
    }
};

class LoginScreenTest : public AccountFixture {
protected:
    // Dialogs go first and the shell after them. The event run then handles what those closings
    // have posted while this fixture's members still exist, since the coroutine started by open()
    // writes into `result`. The base is torn down last because the pages work on its accounts.
    void TearDown() override
    {
        test::closeDialogs();
        shell.reset();
        processEventsFor(5);
        AccountFixture::TearDown();
    }

    // Builds a new shell on each call, which destroys the one before together with its pages. A
    // test may therefore call it again to get a fresh login page over the same accounts, but must
    // not use widget pointers from the earlier page.
    LoginScreen* open(QSize size = QSize(1000, 720))
    {
        shell = std::make_unique<AppShell>();
        // The blank root gives the login page something to be popped back to: the page sits at
        // depth 2, and closing it leaves depth 1.
        shell->setRoot(new QWidget);
        shell->resize(size);
        shell->show();
        screen = new LoginScreen;
        // Started without waiting, because the push completes only when the page closes, and that
        // takes actions the test has yet to perform.
        startDetached(test::awaitPush(shell.get(), screen, &result));
        processEventsFor(5);
        return screen;
    }
    // Sets the remember box on each call, so leaving out the last argument unticks it. The short
    // event run at the end lets the login proceed far enough for callers to read the error text
    // directly.
    void submit(const QString& name, const QString& password, bool remember = false)
    {
        screen->usernameField()->setText(name);
        screen->passwordField()->setText(password);
        screen->rememberBox()->setChecked(remember);
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        processEventsFor(5);
    }
    // Declines the recovery-code offer that follows an owner's login.
    void declineOffer()
    {
        QDialog* offer = openDialog(kOffer);
        // A fatal assertion returns from this helper only, not from the calling test. Callers go
        // on to check the result or the stored record themselves.
        ASSERT_NE(offer, nullptr);
        QTest::mouseClick(buttonNamed(offer, QStringLiteral("Daha sonra")), Qt::LeftButton);
        processEventsFor(5);
    }

    std::unique_ptr<AppShell> shell;
    // Points into the current shell's page and is replaced by each open(). It is not deleted here.
    LoginScreen* screen = nullptr;
    // Empty as long as the awaited page has not delivered a value, so tests use it both to wait
    // for the page to close and to show that it is still open.
    std::optional<QVariant> result;
};
} // namespace

// Follows one page through empty fields, a wrong password, an unknown name and the lock. The
// attempts build on each other, so adding or removing one shifts the point at which the account
// locks.
TEST_F(LoginScreenTest, RefusedLoginsShowTheMessageAndKeepBothFields)
{
    const AppUser ali = addUser(QStringLiteral("ali"), kLoginPassword);
    open();
    EXPECT_TRUE(waitFor([&] { return screen->usernameField()->hasFocus(); }));
    // isHidden() asks whether the button itself was hidden, whatever the state of its parents.
    // With an account present it must be.
    EXPECT_TRUE(screen->registerButton()->isHidden());

    submit({}, {});
    EXPECT_EQ(screen->errorText(), kWrong);
    submit(QStringLiteral("ali"), QStringLiteral("yanlis123"));
    EXPECT_EQ(screen->errorText(), kWrong);
    // A refusal keeps the password as well as the name, so that a typing slip can be corrected.
    // Cancelling the forced change, by contrast, empties the password.
    EXPECT_EQ(screen->usernameField()->text(), QStringLiteral("ali"));
    EXPECT_EQ(screen->passwordField()->text(), QStringLiteral("yanlis123"));
    submit(QStringLiteral("kimse"), kLoginPassword);
    EXPECT_EQ(screen->errorText(), kWrong);

    // Four more wrong passwords make five: the fifth is refused as wrong and
    // locks the account for a minute, during which even the right one is refused.
    for (int i = 0; i < 4; ++i)
        submit(QStringLiteral("ali"), QStringLiteral("yanlis123"));
    EXPECT_EQ(screen->errorText(), kWrong);
    submit(QStringLiteral("ali"), kLoginPassword);
    EXPECT_EQ(screen->errorText(), QStringLiteral("Çok fazla hatalı deneme. 1 dakika sonra yeniden deneyin."));
    EXPECT_FALSE(AuthController::instance().currentUser());
    EXPECT_FALSE(result.has_value());
    // One wrong password at first and four in the loop make 5. The empty submit, the unknown name
    // and the right password tried during the lock added nothing to this account's count.
    EXPECT_EQ(stored(ali.id).loginFailed, 5);
}

TEST_F(LoginScreenTest, TheErrorGoesWhenEitherFieldIsChangedOrTheLoginSucceeds)
{
    addUser(QStringLiteral("ali"), kLoginPassword);
    open();
    // Each round submits again, which brings the error back and also restores the full texts after
    // the previous round's Backspace.
    for (QLineEdit* field : {screen->usernameField(), screen->passwordField()}) {
        submit(QStringLiteral("ali"), QStringLiteral("yanlis123"));
        ASSERT_EQ(screen->errorText(), kWrong);
        // A key event is used because it changes the text as a user would, and the error has to go
        // on that edit without another submit.
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_TRUE(screen->errorText().isEmpty()) << field->objectName().toStdString();
    }

    // A right login after a wrong one: the page shows no error while the
    // recovery-code offer is up.
    submit(QStringLiteral("ali"), QStringLiteral("yanlis123"));
    ASSERT_EQ(screen->errorText(), kWrong);
    // Three wrong passwords have been submitted by now, two in the loop and one after it. That is
    // below the five that lock the account, so the right one is still accepted.
    submit(QStringLiteral("ali"), kLoginPassword);
    ASSERT_NE(openDialog(kOffer), nullptr);
    EXPECT_TRUE(screen->errorText().isEmpty());
    declineOffer();
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
}

// Logs in three times with the same account: with the box ticked, with it unticked, and once a
// recovery code exists. Between them the stored mark and the presence of the offer change.
TEST_F(LoginScreenTest, ARightPasswordWithTheRememberBoxClosesWithTrueAndRemembers30Days)
{
    const AppUser ali = addUser(QStringLiteral("Ali"), kLoginPassword);
    open();
    // Enter in the password field submits; the name is trimmed and compared in any case.
    screen->usernameField()->setText(QStringLiteral("  aLI "));
    screen->passwordField()->setText(kLoginPassword);
    screen->rememberBox()->setChecked(true);
    QTest::keyClick(screen->passwordField(), Qt::Key_Return);
    // An owner without a recovery code is offered one; declining creates nothing.
    declineOffer();
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(*result, QVariant(true));
    EXPECT_EQ(AuthController::instance().currentUserId(), ali.id);
    // The expected stamp is computed after the login with the same formatting function. Exact
    // equality therefore needs TrClock to give the same stamp at both moments.
    EXPECT_EQ(stored(ali.id).rememberUntil,
              UserRepository::timeStamp(TrClock::now().addSecs(UserRepository::kRememberSeconds)));
    EXPECT_FALSE(stored(ali.id).recoveryHash);

    // The offer comes again after the next login, until the account has a code.
    open();
    submit(QStringLiteral("ali"), kLoginPassword);
    declineOffer();
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_FALSE(stored(ali.id).rememberUntil); // not ticked this time
    // Created directly in the repository, without the dialog. The next login then has to finish
    // without an offer, so no declineOffer() follows it.
    UserRepository().createRecoveryCode(ali.id);
    open();
    submit(QStringLiteral("ali"), kLoginPassword);
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(test::noDialog(kOffer));
}

// Takes the default password through each outcome of the forced change: dismissal attempts,
// cancel, refused new passwords and finally a saved one. Until the save there must be no current
// user and no change signal.
TEST_F(LoginScreenTest, TheDefaultPasswordLogsNobodyInUntilANewOneIsSaved)
{
    const AppUser ali = addUser(QStringLiteral("ali"), defaultPassword());
    // With a code already in place no recovery offer follows the login, so the page closes right
    // after the new password is saved.
    UserRepository().createRecoveryCode(ali.id);
    open();
    // Counts the controller's change signals over the whole test: 0 through both dialogs and the
    // cancel, then 1 once the new password is stored.
    QSignalSpy changed(&AuthController::instance(), &AuthController::changed);

    // The default followed by a space is another password, and a wrong one.
    submit(QStringLiteral("ali"), defaultPassword() + QLatin1Char(' '));
    EXPECT_EQ(screen->errorText(), kWrong);

    // The remember box is ticked here and again in the later submit, to show at the end that the
    // choice outlives the forced change.
    submit(QStringLiteral("ali"), defaultPassword(), true);
    auto* dialog = openDialog<ForcePasswordChangeDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(AuthController::instance().currentUser());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(dialog->passwordField()->hasFocus());
    // Neither Escape nor the window's close button dismisses it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    processEventsFor(5);
    // Fatal, as the steps below go on using this dialog through the same pointer.
    ASSERT_TRUE(dialog->isVisible());

    // Unlike Escape and close(), the cancel button does end the dialog, and it also ends the login
    // attempt.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen->errorText() == kRefused; }));
    EXPECT_TRUE(screen->passwordField()->text().isEmpty());
    EXPECT_EQ(screen->usernameField()->text(), QStringLiteral("ali"));
    EXPECT_FALSE(AuthController::instance().currentUser());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(result.has_value());

    // The page stayed open, so the login can be tried again on it. A second dialog appears, and
    // the pointer has to be fetched anew because the first one was cancelled.
    submit(QStringLiteral("ali"), defaultPassword(), true);
    dialog = openDialog<ForcePasswordChangeDialog>();
    ASSERT_NE(dialog, nullptr);
    // Each row breaks one rule to bring out its message: "kisa1" has 5 characters, "sadeceharf"
    // has 10 letters but no digit, and "yeniparola9" differs from "yeniparola8" in the last
    // character only.
    const struct {
        QString password;
        QString repeat;
        QString message;
    } refusals[] = {
        {QStringLiteral("kisa1"), QStringLiteral("kisa1"), QStringLiteral("Şifre en az 8 karakter olmalı.")},
        {defaultPassword(), defaultPassword(),
         QStringLiteral("Bu şifre herkesçe bilinen varsayılan şifredir; başka bir şifre seçin.")},
        {QStringLiteral("sadeceharf"), QStringLiteral("sadeceharf"),
         QStringLiteral("Şifre en az bir harf ve bir rakam içermeli.")},
        {QStringLiteral("yeniparola9"), QStringLiteral("yeniparola8"), QStringLiteral("Şifreler eşleşmiyor.")},
    };
    for (const auto& r : refusals) {
        dialog->passwordField()->setText(r.password);
        dialog->repeatField()->setText(r.repeat);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Read straight after the click, without an event run, so these refusals have to be
        // decided within the click itself.
        EXPECT_EQ(dialog->errorText(), r.message);
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(AuthController::instance().currentUser());

    // Only the repeat needs correcting, because the last refused row left "yeniparola9" in the
    // password field.
    dialog->repeatField()->setText(QStringLiteral("yeniparola9"));
    QTest::keyClick(dialog->repeatField(), Qt::Key_Return); // Enter in the repeat saves
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(*result, QVariant(true));
    EXPECT_EQ(AuthController::instance().currentUserId(), ali.id);
    EXPECT_EQ(changed.count(), 1);
    const AppUser after = stored(ali.id);
    // Checked against the salt and hash read back from the box, so it is the stored record that
    // has to know the new password.
    EXPECT_TRUE(verifyPassword(QStringLiteral("yeniparola9"), after.passwordSalt, after.passwordHash));
    // The change cleared the remember mark; the ticked box set it again.
    EXPECT_EQ(after.rememberUntil, UserRepository::timeStamp(TrClock::now().addSecs(UserRepository::kRememberSeconds)));
}

TEST_F(LoginScreenTest, AForcedChangeThatCannotBeStoredStaysUsableAndChangesNothing)
{
    const AppUser ali = addUser(QStringLiteral("ali"), defaultPassword());
    open();
    submit(QStringLiteral("ali"), defaultPassword());
    auto* dialog = openDialog<ForcePasswordChangeDialog>();
    ASSERT_NE(dialog, nullptr);
    // Swapped once the dialog is open, so the login itself ran on the working box and the save is
    // what meets the failing put().
    BoxStore::registerBox(kUsersBox, std::make_shared<HomePathFailingBox>(BoxStore::box(kUsersBox)));
    dialog->passwordField()->setText(QStringLiteral("yeniparola9"));
    dialog->repeatField()->setText(QStringLiteral("yeniparola9"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // Waits for the save attempt to finish. The dialog stays open in this case, so its closing
    // could not serve as the signal.
    ASSERT_TRUE(waitFor([&] { return !dialog->isSaving(); }));
    // The thrown message begins with the home folder's full path. The dialog shows that part as
    // "~" and puts its own prefix in front.
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Kaydedilemedi: ~/RUDO/app_users.hive yazılamadı."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    EXPECT_EQ(dialog->passwordField()->text(), QStringLiteral("yeniparola9"));
    EXPECT_EQ(stored(ali.id).passwordHash, ali.passwordHash);
    // An absent "errors" entry becomes an empty record, so the check below fails and prints what
    // was found instead of reading from an empty optional.
    const std::string errors = usage->get(QStringLiteral("errors")).value_or(Record()).dump();
    EXPECT_NE(errors.find("ForcePasswordChangeDialog.save"), std::string::npos) << errors;

    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen->errorText() == kRefused; }));
    EXPECT_FALSE(AuthController::instance().currentUser());
}

TEST_F(LoginScreenTest, AFailingAccountBoxShowsTheMaskedErrorOnThePage)
{
    addUser(QStringLiteral("ali"), kLoginPassword);
    open();
    // Replaced after open(), so the page was built on readable accounts and the login is the step
    // that fails.
    BoxStore::registerBox(kUsersBox, std::make_shared<HomePathUnreadableBox>(BoxStore::box(kUsersBox)));
    submit(QStringLiteral("ali"), kLoginPassword);
    // The page shows the masked message alone, without the "Kaydedilemedi" prefix that the forced
    // change dialog adds when a save fails.
    EXPECT_EQ(screen->errorText(), QStringLiteral("~/RUDO/app_users.hive okunamadı."));
    EXPECT_FALSE(AuthController::instance().currentUser());
    EXPECT_FALSE(result.has_value());
}

// No account is added, so the choice of dialog and its prefilled text come from what was typed
// alone.
TEST_F(LoginScreenTest, ForgotPasswordOpensTheMemberDialogOnlyForTextWithAnAtSign)
{
    open();
    // The address need not be a valid one: "ayse@ornek" has no dot, and " @ " is nothing but the
    // sign, yet both lead to the member dialog. Surrounding spaces are dropped before the text is
    // passed on.
    const struct {
        QString typed;
        QString dialog;
        QString prefilled;
    } cases[] = {
        {QStringLiteral("  ayse@ornek "), QStringLiteral("memberForgotDialog"), QStringLiteral("ayse@ornek")},
        {QStringLiteral(" @ "), QStringLiteral("memberForgotDialog"), QStringLiteral("@")},
        {QStringLiteral(" eczaci "), QStringLiteral("forgotPasswordDialog"), QStringLiteral("eczaci")},
        {QString(), QStringLiteral("forgotPasswordDialog"), QString()},
    };
    for (const auto& c : cases) {
        screen->usernameField()->setText(c.typed);
        QTest::mouseClick(screen->forgotButton(), Qt::LeftButton);
        QDialog* dialog = openDialog(c.dialog);
        ASSERT_NE(dialog, nullptr) << c.typed.toStdString();
        // The two dialogs name their first field differently, so the name to look up follows from
        // the dialog expected.
        const QString field = c.dialog == QStringLiteral("memberForgotDialog") ? QStringLiteral("email")
                                                                               : QStringLiteral("username");
        EXPECT_EQ(dialog->findChild<QLineEdit*>(field)->text(), c.prefilled);
        // Dismissible: Escape closes it with nothing.
        QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return test::noDialog(c.dialog); }));
    }
    EXPECT_TRUE(screen->errorText().isEmpty());
}

TEST_F(LoginScreenTest, AnOwnerResetByCodeShowsTheNewCodeAndTheNotice)
{
    const AppUser ali = addUser(QStringLiteral("Ali"), kLoginPassword);
    const QString oldCode = UserRepository().createRecoveryCode(ali.id);
    open();
    // A wrong login comes first so that the page holds an error and a password, both of which the
    // reset has to clear.
    submit(QStringLiteral(" ali "), QStringLiteral("unuttum"));
    ASSERT_EQ(screen->errorText(), kWrong);
    QTest::mouseClick(screen->forgotButton(), Qt::LeftButton);
    auto* dialog = openDialog<ForgotPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    // The name field is left alone because the dialog takes it from the page. The code is typed in
    // lower case, which has to be accepted too.
    dialog->codeField()->setText(oldCode.toLower());
    dialog->passwordField()->setText(QStringLiteral("yeniparola9"));
    dialog->repeatField()->setText(QStringLiteral("yeniparola9"));
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);

    auto* shown = openDialog<RecoveryCodeDialog>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Yeni Kurtarma Kodunuz"));
    // Copied now, while the dialog showing it is still open.
    const QString newCode = shown->codeLabel()->text();
    // Both are normalized first, so a difference in dashes or case alone could not pass for a new
    // code.
    EXPECT_NE(normalizeRecoveryCode(newCode), normalizeRecoveryCode(oldCode));
    // These three hold while the code dialog is still up: the page is updated before the user
    // confirms having saved the code.
    EXPECT_EQ(screen->usernameField()->text(), QStringLiteral("ali"));
    EXPECT_TRUE(screen->passwordField()->text().isEmpty());
    EXPECT_TRUE(screen->errorText().isEmpty());
    // Without the tick the OK button is disabled, and the click below would do nothing.
    shown->savedBox()->setChecked(true);
    QTest::mouseClick(shown->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->snackBars()->isShowingMessage(); }));
    EXPECT_EQ(shell->snackBars()->currentText(),
              QStringLiteral("Şifreniz değiştirildi. Yeni şifrenizle giriş yapabilirsiniz."));

    // The old code is spent; the new one and the new password work.
    EXPECT_EQ(UserRepository()
                  .resetPasswordWithRecoveryCode(oldCode, QStringLiteral("baskaparola1"), QStringLiteral("ali"))
                  .status,
              RecoveryStatus::invalid);
    submit(QStringLiteral("ali"), QStringLiteral("yeniparola9"));
    // No offer needs declining here, since the reset has left the account with a new code.
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(AuthController::instance().currentUserId(), ali.id);
}

// Covers the member's way back in: a question and answer instead of a code, and no code dialog
// before the notice.
TEST_F(LoginScreenTest, AMemberResetByAnswerClearsThePasswordAndShowsTheNotice)
{
    AppUser member = addUser(QStringLiteral("ayse@ornek.com"), kLoginPassword);
    MemberProfile profile;
    profile.email = member.username;
    profile.hintQuestion = QStringLiteral("İlk evcil hayvanınızın adı nedir?");
    profile.hint = QStringLiteral("kedi");
    member.profile = profile;
    member.answerSalt = generateSalt();
    // "pamuk" is already lower case and trimmed, so its hash can be made directly. The test later
    // types "  PAMUK ", which has to match it.
    member.answerHash = hashPassword(QStringLiteral("pamuk"), *member.answerSalt);
    // addUser() stored the account without a profile or an answer. Writing the record again under
    // the same id adds them.
    users->put(member.id, member.toMap());

    open();
    submit(QStringLiteral("ayse@ornek.com"), QStringLiteral("unuttum1"));
    QTest::mouseClick(screen->forgotButton(), Qt::LeftButton);
    auto* dialog = openDialog<MemberForgotDialog>();
    ASSERT_NE(dialog, nullptr);
    // The address is not typed in the dialog, as it was carried over from the login page.
    QTest::mouseClick(dialog->showQuestionButton(), Qt::LeftButton);
    dialog->answerField()->setText(QStringLiteral("  PAMUK "));
    dialog->passwordField()->setText(QStringLiteral("yeniparola9"));
    dialog->repeatField()->setText(QStringLiteral("yeniparola9"));
    QTest::keyClick(dialog->repeatField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return shell->snackBars()->isShowingMessage(); }));
    EXPECT_EQ(shell->snackBars()->currentText(),
              QStringLiteral("Şifreniz değiştirildi. Yeni şifrenizle giriş yapabilirsiniz."));
    EXPECT_TRUE(screen->passwordField()->text().isEmpty());
    EXPECT_TRUE(screen->errorText().isEmpty());
    const AppUser after = stored(member.id);
    EXPECT_TRUE(verifyPassword(QStringLiteral("yeniparola9"), after.passwordSalt, after.passwordHash));
    // A member with a profile is never offered a recovery code.
    submit(QStringLiteral("ayse@ornek.com"), QStringLiteral("yeniparola9"));
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(test::noDialog(kOffer));
}

// The page takes two answers from the form: a pop without a value leaves it open, and a pop with
// true closes it as well.
TEST_F(LoginScreenTest, RegistrationIsOfferedOnlyWithoutAccountsAndItsLoginClosesThePage)
{
    open();
    EXPECT_FALSE(screen->registerButton()->isHidden());
    QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
    // Depth 3 is the blank root, the login page and the form on top of it.
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 3; }));
    auto* form = qobject_cast<RegisterScreen*>(shell->currentPage());
    ASSERT_NE(form, nullptr);
    // Backing out of the form leaves the login page as it is.
    shell->pop();
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 2; }));
    // Gives the login page time to react to the empty pop, so that a wrong closing would show in
    // `result`.
    processEventsFor(5);
    EXPECT_FALSE(result.has_value());

    QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 3; }));
    // The form registered and logged in a member: it pops with true.
    shell->pop(true);
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(*result, QVariant(true));
    // One pop by the test removed two pages: the form went with true, and the login page then
    // closed itself, leaving the root.
    EXPECT_EQ(shell->depth(), 1);

    addUser(QStringLiteral("ali"), kLoginPassword);
    open();
    EXPECT_TRUE(screen->registerButton()->isHidden());
}

TEST_F(LoginScreenTest, TheEyeShowsAndHidesThePassword)
{
    open();
    EXPECT_EQ(screen->passwordField()->echoMode(), QLineEdit::Password);
    // Triggers the action directly, so the test does not depend on where the icon sits in the
    // field.
    screen->revealAction()->trigger();
    EXPECT_EQ(screen->passwordField()->echoMode(), QLineEdit::Normal);
    screen->revealAction()->trigger();
    EXPECT_EQ(screen->passwordField()->echoMode(), QLineEdit::Password);
}

// Two things decide the layout of the row: its width, with the limit at 300, and the text scale.
// The test varies one at a time and then combines a narrow window with large text.
TEST_F(LoginScreenTest, TheRememberRowIsOneLineOnlyWhenWideEnoughAtASmallTextScale)
{
    test::applyTheme(1.0);
    open(QSize(1000, 720));
    auto* row = screen->findChild<QWidget*>(QStringLiteral("rememberRow"));
    ASSERT_NE(row, nullptr);
    // Makes sure the row is past the width limit, so that the single line below is checked under
    // the condition meant to produce it.
    EXPECT_GE(row->width(), 300);
    EXPECT_FALSE(screen->rememberRowStacked());
    // Equal vertical centres mean that the button and the box share a line.
    EXPECT_EQ(screen->forgotButton()->geometry().center().y(), screen->rememberBox()->geometry().center().y());
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("login_1000x720")));
    screen->usernameField()->setText(QStringLiteral("ali"));
    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("login_error_1000x720")));

    // Narrower than 300 for the row: stacked, the button at the end.
    shell->resize(320, 720);
    // All conditions are waited for together, since the layout settles after the resize. They are
    // then repeated one by one, so that a failure names the one that does not hold.
    EXPECT_TRUE(waitFor([&] {
        return row->width() < 300 && screen->rememberRowStacked()
               && screen->forgotButton()->geometry().top() > screen->rememberBox()->geometry().bottom()
               && screen->forgotButton()->geometry().right() == row->contentsRect().right();
    }));
    EXPECT_LT(row->width(), 300);
    EXPECT_TRUE(screen->rememberRowStacked());
    EXPECT_GT(screen->forgotButton()->geometry().top(), screen->rememberBox()->geometry().bottom());
    EXPECT_EQ(screen->forgotButton()->geometry().right(), row->contentsRect().right());
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("login_narrow")));

    // Wide but with large text: stacked as well, and back on one line at 1.15.
    shell->resize(1000, 720);
    test::applyTheme(1.3);
    // The window is back at the width where the row stood on one line, so the larger text is what
    // stacks it now.
    EXPECT_TRUE(waitFor([&] { return screen->rememberRowStacked(); }));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("login_1000x720_1_3x")));
    test::applyTheme(1.15);
    EXPECT_TRUE(waitFor([&] { return !screen->rememberRowStacked(); }));

    test::applyTheme(1.3);
    shell->resize(360, 560);
    auto* area = screen->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // A scrolled widget no wider than its viewport needs no sideways scrolling, even at 360 pixels
    // with large text.
    EXPECT_TRUE(waitFor([&] { return area->widget()->width() <= area->viewport()->width(); }));
    EXPECT_LE(area->widget()->width(), area->viewport()->width()); // nothing sticks out sideways
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("login_narrow_1_3x")));
    // Put back so that the larger scale does not carry over into the next test.
    test::applyTheme(1.0);
}

TEST_F(LoginScreenTest, ForcedChangeDialogScreenshots)
{
    addUser(QStringLiteral("ali"), defaultPassword());
    // One account serves both rounds, because each ends in a cancel and leaves the default
    // password in place.
    for (const double scale : {1.0, 1.3}) {
        test::applyTheme(scale);
        open(scale > 1.0 ? QSize(360, 560) : QSize(1000, 720));
        submit(QStringLiteral("ali"), defaultPassword());
        auto* dialog = openDialog<ForcePasswordChangeDialog>();
        ASSERT_NE(dialog, nullptr);
        // Four characters are too few, so the picture includes the dialog's error text.
        dialog->passwordField()->setText(QStringLiteral("kisa"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(test::saveScreenshot(dialog, scale > 1.0 ? QStringLiteral("login_forced_change_1_3x")
                                                             : QStringLiteral("login_forced_change")));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return screen->errorText() == kRefused; }));
        EXPECT_TRUE(test::saveScreenshot(shell.get(), scale > 1.0 ? QStringLiteral("login_refused_narrow_1_3x")
                                                                  : QStringLiteral("login_refused_1000x720")));
    }
    test::applyTheme(1.0);
}
