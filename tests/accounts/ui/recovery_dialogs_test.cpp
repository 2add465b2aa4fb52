/*
 * Runs the recovery dialogs on their own, without the login page: the offer of a code, the display
 * of a new one, the owner's reset by code, the member's reset by answer, and the renewal of a
 * code. Each is a coroutine started detached on the shell's current page; markDone() or keep()
 * records when it ends and with what. The test then operates the dialog it finds open and waits
 * for that record. Outcomes are checked in the dialog, in the stored account, and by trying codes
 * on UserRepository directly.
 */
#include "ui/account_ui_support.h"

#include "accounts/recovery_code.h"
#include "accounts/ui/recovery_dialogs.h"
#include "common/failing_box.h"
#include "common/print_qstring.h"
#include "common/themed_look.h"
#include "core/normalize_import_title.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

using namespace rudo;
using rudo::test::AccountFixture;
using rudo::test::buttonNamed;
using rudo::test::openDialog;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {
const QString kRecoveryPassword = QStringLiteral("parola123");
const QString kQuestion = QStringLiteral("İlk evcil hayvanınızın adı nedir?");
// Stored with each member made here, so that a test can show that no label of the dialog ever
// contains it.
const QString kHint = QStringLiteral("beyaz ve tüylü");

// Fails writes with a message that holds the real home folder, so tests can check that neither the
// dialog nor the error log lets the full path through. Its own override concerns put() only.
class RecoveryHomePathFailingBox : public test::FailingBox {
public:
    using FailingBox::FailingBox;
    void put(const BoxKey&, const Record&) override
    {
        throw StorageError(QDir::homePath() + QStringLiteral("/RUDO/app_users.hive yazılamadı."));
    }
};

// Turns the end of a task into a flag that waitFor() can poll. The task is taken by value, so it
// lives in this coroutine until it is finished. The flag must outlive it, and it stays false if
// the task throws.
QCoro::Task<> markDone(QCoro::Task<> task, bool* done)
{
    co_await std::move(task);
    *done = true;
}

// Like markDone(), but keeps the value. Where the value is itself optional, the outer level tells
// whether the dialog has ended and the inner one whether it gave anything: outer empty means still
// open, outer set with inner empty means cancelled.
template <typename T>
QCoro::Task<> keep(QCoro::Task<T> task, std::optional<T>* out)
{
    out->emplace(co_await std::move(task));
}

class RecoveryDialogsTest : public AccountFixture {
protected:
    // The base is set up first. The blank page then serves as the parent context for the dialogs,
    // and the shell around it shows their notices.
    void SetUp() override
    {
        AccountFixture::SetUp();
        shell = std::make_unique<AppShell>();
        shell->setRoot(new QWidget);
        shell->resize(1000, 720);
        shell->show();
        processEventsFor(5);
    }
    // The dialogs are closed and the events run before the base goes, so coroutines that are still
    // waiting can end while the shared state is there.
    void TearDown() override
    {
        test::closeDialogs();
        shell.reset();
        processEventsFor(5);
        AccountFixture::TearDown();
    }
    // Asked for at each use, so it gives whichever page is on top at that moment.
    QWidget* context() const { return shell->currentPage(); }

    // Creates an ordinary account and then writes it again with a profile and a hashed answer. The
    // copy returned holds the same profile, so it can be passed to a dialog as the member's
    // account.
    AppUser addMember(const QString& email, const QString& answer)
    {
        AppUser member = addUser(email, kRecoveryPassword);
        MemberProfile profile;
        profile.email = email;
        profile.hintQuestion = kQuestion;
        profile.hint = kHint;
        member.profile = profile;
        member.answerSalt = generateSalt();
        // The answer is normalized before hashing, as a match depends on the normalized form: one
        // stored from "Pamuk Prenses" is later met by "  PAMUK   prenses ".
        member.answerHash = hashPassword(normalizeImportTitle(answer), *member.answerSalt);
        users->put(member.id, member.toMap());
        return member;
    }

    std::unique_ptr<AppShell> shell;
};
} // namespace

TEST_F(RecoveryDialogsTest, TheOfferGoesOnlyToOwnersAndDecliningCreatesNothing)
{
    // A member with a profile is never asked, even without a code.
    const AppUser member = addMember(QStringLiteral("ayse@ornek.com"), QStringLiteral("pamuk"));
    // Tests reset this flag before each new task, since a true left over from the previous one
    // would end the wait at once.
    bool done = false;
    startDetached(markDone(offerRecoveryCode(context(), member), &done));
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(test::noDialog(QStringLiteral("recoveryOfferDialog")));

    // An admin is asked even with a profile; Escape and "Daha sonra" decline.
    AppUser admin = member;
    // Changed in this copy only; the stored record is not written. The offer is handed the copy.
    admin.role = UserRole::admin;
    const AppUser owner = addUser(QStringLiteral("eczaci"), kRecoveryPassword);
    // Two accounts and two ways of declining make four offers, each of which has to leave the
    // account without a code.
    for (const AppUser& account : {admin, owner}) {
        for (const bool escape : {true, false}) {
            done = false;
            startDetached(markDone(offerRecoveryCode(context(), account), &done));
            QDialog* offer = openDialog(QStringLiteral("recoveryOfferDialog"));
            ASSERT_NE(offer, nullptr);
            EXPECT_EQ(offer->findChild<QLabel*>(QStringLiteral("title"))->text(),
                      QStringLiteral("Kurtarma Kodu Oluşturun"));
            if (escape)
                QTest::keyClick(offer, Qt::Key_Escape);
            else
                QTest::mouseClick(buttonNamed(offer, QStringLiteral("Daha sonra")), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return done; }));
            EXPECT_FALSE(UserRepository().hasRecoveryCode(account.id));
        }
    }
}

// Walks through the code dialog in the order a user meets it. The OK button depends on the tick
// alone, so copying, Escape and closing are tried before the box is ticked.
TEST_F(RecoveryDialogsTest, CreatingShowsTheCodeWhoseTamamWaitsForTheTick)
{
    const AppUser owner = addUser(QStringLiteral("eczaci"), kRecoveryPassword);
    bool done = false;
    startDetached(markDone(offerRecoveryCode(context(), owner), &done));
    QDialog* offer = openDialog(QStringLiteral("recoveryOfferDialog"));
    ASSERT_NE(offer, nullptr);
    QTest::mouseClick(buttonNamed(offer, QStringLiteral("Oluştur")), Qt::LeftButton);

    auto* dialog = openDialog<RecoveryCodeDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Kurtarma Kodunuz"));
    const QString code = dialog->codeLabel()->text();
    // Four groups of four joined by dashes, 19 characters in all. The digits 0 and 1 are not
    // allowed by the pattern.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z2-9]{4}(-[A-Z2-9]{4}){3}$")).match(code).hasMatch())
        << code.toStdString();
    EXPECT_TRUE(dialog->codeLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The code is already stored while it is being shown, so it counts even before the user
    // confirms it.
    EXPECT_TRUE(UserRepository().hasRecoveryCode(owner.id));

    EXPECT_FALSE(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), code);
    EXPECT_EQ(dialog->copyButton()->text(), QStringLiteral("Kopyalandı"));
    EXPECT_TRUE(dialog->copyButton()->isEnabled());
    EXPECT_FALSE(dialog->savedBox()->isChecked()); // copying does not tick it
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    // It must be answered: Escape and the close button leave it open.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    processEventsFor(5);
    ASSERT_TRUE(dialog->isVisible());
    dialog->savedBox()->setChecked(true);
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    // Unticking has to disable the button again, so the state follows the box and not just its
    // first tick.
    dialog->savedBox()->setChecked(false);
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    dialog->savedBox()->setChecked(true);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // The offer's task ends only after the code dialog has been confirmed, so a caller awaiting
    // the offer also waits for that.
    ASSERT_TRUE(waitFor([&] { return done; }));

    // The code shown is the one stored.
    EXPECT_EQ(UserRepository()
                  .resetPasswordWithRecoveryCode(code, QStringLiteral("yeniparola9"), QStringLiteral("eczaci"))
                  .status,
              RecoveryStatus::ok);
}

namespace {
// The word-wrapped texts of the dialog that do not show in full: shorter than
// their lines need, or out of the dialog's area without a scroll area around
// them. Their first words, to name them.
QStringList textsCutIn(QDialog* dialog)
{
    QStringList cut;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        // Only wrapped labels are measured, because the check compares the height with what the
        // text needs at the label's width. Hidden and empty ones have nothing to cut.
        if (!label->isVisible() || !label->wordWrap() || label->text().isEmpty())
            continue;
        bool scrolled = false;
        // Walks up from the label to the dialog, looking for a scroll area on the way. Inside one,
        // a label may lie beyond the dialog's edge and still be reached.
        for (QWidget* w = label->parentWidget(); w && w != dialog; w = w->parentWidget())
            scrolled = scrolled || qobject_cast<QScrollArea*>(w);
        // A label's own geometry is relative to its parent, so its corner is mapped into the
        // dialog before being compared with the dialog's area.
        const QRect at(label->mapTo(dialog, QPoint(0, 0)), label->size());
        // Too low counts as cut in either case: a label 40 high whose text needs 60 at its width
        // is listed even inside a scroll area. Lying outside the dialog counts only without one.
        if (label->height() < label->heightForWidth(label->width()) || (!scrolled && !dialog->rect().contains(at)))
            cut << label->text().left(30);
    }
    // An empty list means that all texts show in full. Otherwise the failed comparison prints the
    // beginnings of those that do not.
    return cut;
}
} // namespace

TEST_F(RecoveryDialogsTest, AtTheLargestTextSizeTheOfferAndTheCodeShowTheirTextsInFull)
{
    test::ThemedLook look(1.5);
    // The available area leaves out space the desktop keeps for itself, such as a task bar, so it
    // is the height a dialog can really use.
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    const AppUser owner = addUser(QStringLiteral("eczaci"), kRecoveryPassword);
    bool done = false;
    startDetached(markDone(offerRecoveryCode(context(), owner), &done));
    QDialog* offer = openDialog(QStringLiteral("recoveryOfferDialog"));
    ASSERT_NE(offer, nullptr);
    // Laid out once it is shown: waited for, as a loaded machine takes its time.
    waitFor([&] { return textsCutIn(offer).isEmpty(); });
    // The wait above may run out without failing the test. This comparison is the actual check,
    // and it names the texts that were cut.
    EXPECT_EQ(textsCutIn(offer), QStringList());
    // The frame is included, since the title bar has to fit on the screen as well.
    EXPECT_LE(offer->frameGeometry().height(), screenHeight);
    test::saveScreenshot(offer, QStringLiteral("recovery_offer_150"));
    QTest::mouseClick(buttonNamed(offer, QStringLiteral("Oluştur")), Qt::LeftButton);

    auto* dialog = openDialog<RecoveryCodeDialog>();
    ASSERT_NE(dialog, nullptr);
    waitFor([&] { return textsCutIn(dialog).isEmpty(); });
    EXPECT_EQ(textsCutIn(dialog), QStringList());
    EXPECT_LE(dialog->frameGeometry().height(), screenHeight);
    // The button has to lie wholly within the dialog, because the dialog can be left only through
    // it.
    EXPECT_TRUE(
        dialog->rect().contains(QRect(dialog->okButton()->mapTo(dialog, QPoint(0, 0)), dialog->okButton()->size())));
    test::saveScreenshot(dialog, QStringLiteral("recovery_code_150"));
    dialog->savedBox()->setChecked(true);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return done; }));
}

TEST_F(RecoveryDialogsTest, ACodeThatCannotBeCreatedEndsInTheSaveErrorNotice)
{
    const AppUser owner = addUser(QStringLiteral("eczaci"), kRecoveryPassword);
    // Installed after the owner was stored, so that account exists and creating the code is the
    // write that fails.
    test::FailingBox::install(kUsersBox);
    bool done = false;
    startDetached(markDone(offerRecoveryCode(context(), owner), &done));
    QDialog* offer = openDialog(QStringLiteral("recoveryOfferDialog"));
    ASSERT_NE(offer, nullptr);
    QTest::mouseClick(buttonNamed(offer, QStringLiteral("Oluştur")), Qt::LeftButton);
    // With no code to show, the task ends by itself. The user learns of the failure from the
    // notice on the page and not from a dialog.
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Kurtarma kodu oluşturulamadı: Disk dolu."));
    EXPECT_TRUE(test::noDialog(QStringLiteral("recoveryCodeDialog")));
}

TEST_F(RecoveryDialogsTest, TheOwnerDialogShowsEveryRefusalAndKeepsAnUnspentCode)
{
    // Stored with a capital letter and typed below in other cases, so the lookup has to disregard
    // case.
    const AppUser owner = addUser(QStringLiteral("Eczaci"), kRecoveryPassword);
    const AppUser noCode = addUser(QStringLiteral("yedek"), kRecoveryPassword);
    const QString code = UserRepository().createRecoveryCode(owner.id);
    std::optional<std::optional<RecoveryReset>> reset;
    startDetached(keep(showForgotPasswordDialog(context(), QStringLiteral("eczaci")), &reset));
    auto* dialog = openDialog<ForgotPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->codeField()->placeholderText(), QStringLiteral("XXXX-XXXX-XXXX-XXXX"));
    EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);

    // Fills in all four fields each time, so no attempt depends on what the one before left
    // behind. It uses EXPECT checks because a fatal assertion cannot be used in a function that
    // returns a value.
    const auto attempt = [&](const QString& name, const QString& typedCode, const QString& password,
                             const QString& repeat) {
        dialog->usernameField()->setText(name);
        dialog->codeField()->setText(typedCode);
        dialog->passwordField()->setText(password);
        dialog->repeatField()->setText(repeat);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !dialog->isBusy(); }));
        EXPECT_TRUE(dialog->submitButton()->isEnabled());
        return dialog->errorText();
    };
    const QString good = QStringLiteral("yeniparola9");
    EXPECT_EQ(attempt(QStringLiteral("  "), code, good, good),
              QStringLiteral("Kullanıcı adı ve kurtarma kodunu girin."));
    EXPECT_EQ(attempt(QStringLiteral("eczaci"), QStringLiteral(" "), good, good),
              QStringLiteral("Kullanıcı adı ve kurtarma kodunu girin."));
    // The added space makes the two passwords differ, which shows that the comparison does not
    // trim them.
    EXPECT_EQ(attempt(QStringLiteral("eczaci"), code, good, good + QLatin1Char(' ')),
              QStringLiteral("Yeni şifreler eşleşmiyor."));
    // An unknown name gets the same answer as a wrong code, so this text does not tell which of
    // the two was at fault.
    EXPECT_EQ(attempt(QStringLiteral("kimse"), code, good, good),
              QStringLiteral("Kullanıcı adı veya kurtarma kodu hatalı."));
    // This account exists but has no code, and it gets a message of its own pointing to another
    // way of resetting the password.
    EXPECT_EQ(attempt(QStringLiteral("yedek"), code, good, good),
              QStringLiteral("Bu hesap için kurtarma kodu oluşturulmamış. Başka bir yönetici hesabıyla Ayarlar > "
                             "Kullanıcılar bölümünden şifrenizi sıfırlatabilirsiniz."));
    // Name and code are right and only the password, with 7 characters, is refused. The message
    // says the code is not spent, and the last attempt below relies on that.
    EXPECT_EQ(attempt(QStringLiteral("eczaci"), code, QStringLiteral("kisa123"), QStringLiteral("kisa123")),
              QStringLiteral("Yeni şifre en az 8 karakter olmalı ve varsayılan şifre olmamalıdır. Kurtarma kodunuz "
                             "harcanmadı."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(stored(owner.id).passwordHash, owner.passwordHash);
    EXPECT_FALSE(stored(noCode.id).recoveryHash);

    // The unspent code still works, typed in lower case with spaces.
    dialog->usernameField()->setText(QStringLiteral("  ECZACI "));
    dialog->passwordField()->setText(good);
    dialog->repeatField()->setText(good);
    // The dashes become spaces and the letters lower case. Normalizing has to bring both back to
    // the stored form.
    dialog->codeField()->setText(code.toLower().replace(QLatin1Char('-'), QLatin1Char(' ')));
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return reset.has_value(); }));
    ASSERT_TRUE(reset->has_value());
    // The reset returns the name as typed, without the outer spaces, and not in the stored
    // spelling "Eczaci".
    EXPECT_EQ((*reset)->username, QStringLiteral("ECZACI"));
    EXPECT_NE(normalizeRecoveryCode((*reset)->newCode), normalizeRecoveryCode(code));
    const AppUser after = stored(owner.id);
    EXPECT_TRUE(verifyPassword(good, after.passwordSalt, after.passwordHash));
}

TEST_F(RecoveryDialogsTest, FiveWrongCodesLockRecoveryForFifteenMinutes)
{
    const AppUser owner = addUser(QStringLiteral("eczaci"), kRecoveryPassword);
    const QString code = UserRepository().createRecoveryCode(owner.id);
    std::optional<std::optional<RecoveryReset>> reset;
    startDetached(keep(showForgotPasswordDialog(context(), QStringLiteral("eczaci")), &reset));
    auto* dialog = openDialog<ForgotPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->passwordField()->setText(QStringLiteral("yeniparola9"));
    dialog->repeatField()->setText(QStringLiteral("yeniparola9"));
    // Changes only the code. The two passwords are set once above and have to survive each refusal
    // for the later attempts to reach the code check.
    const auto attempt = [&](const QString& typedCode) {
        dialog->codeField()->setText(typedCode);
        QTest::keyClick(dialog->repeatField(), Qt::Key_Return); // Enter in the repeat submits
        EXPECT_TRUE(waitFor([&] { return !dialog->isBusy(); }));
        return dialog->errorText();
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(attempt(QStringLiteral("AAAA-BBBB-CCCC-DDDD")),
                  QStringLiteral("Kullanıcı adı veya kurtarma kodu hatalı."));
    // Here the fifth wrong code already reports the lock, whereas on the login page the fifth
    // wrong password is still reported as wrong.
    EXPECT_EQ(attempt(QStringLiteral("AAAA-BBBB-CCCC-DDDD")),
              QStringLiteral("Çok fazla hatalı deneme. 15 dakika sonra tekrar deneyin."));
    // During the lock even the right code is refused, with the minutes left rounded up.
    advanceSeconds(5 * 60 + 30);
    // Of the 15 minutes, 5:30 have passed. The 9:30 left are shown as 10.
    EXPECT_EQ(attempt(code), QStringLiteral("Çok fazla hatalı deneme. 10 dakika sonra tekrar deneyin."));
    EXPECT_FALSE(reset.has_value());

    // Escape closes the dialog with nothing.
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return reset.has_value(); }));
    // The outer value is there because the dialog has ended; the inner one is empty because
    // nothing was reset.
    EXPECT_FALSE(reset->has_value());
}

TEST_F(RecoveryDialogsTest, TheMemberDialogAsksTheQuestionOnlyForAMemberAndNeverShowsTheHint)
{
    const AppUser owner = addUser(QStringLiteral("eczaci"), kRecoveryPassword);
    const AppUser member = addMember(QStringLiteral("ayse@ornek.com"), QStringLiteral("Pamuk Prenses"));
    std::optional<bool> changed;
    startDetached(keep(showMemberForgotPasswordDialog(context(), QStringLiteral("eczaci")), &changed));
    auto* dialog = openDialog<MemberForgotDialog>();
    ASSERT_NE(dialog, nullptr);
    // The dialog works in two steps, and until the question has been found there is nothing to
    // submit.
    EXPECT_FALSE(dialog->submitButton()->isVisible());
    QTest::mouseClick(dialog->showQuestionButton(), Qt::LeftButton);
    // The owner's account exists but has no profile, and the dialog answers as if there were no
    // such member.
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Bu e-posta adresiyle kayıtlı bir üye bulunamadı."));
    EXPECT_FALSE(dialog->reminder());

    // Spaces around the address and capitals in it do not keep the member from being found.
    dialog->emailField()->setText(QStringLiteral(" AYSE@ornek.com "));
    QTest::mouseClick(dialog->showQuestionButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog->reminder());
    EXPECT_TRUE(dialog->errorText().isEmpty());
    EXPECT_EQ(dialog->questionLabel()->text(), QStringLiteral("Soru: ") + kQuestion);
    EXPECT_TRUE(dialog->answerField()->isVisible());
    EXPECT_TRUE(dialog->submitButton()->isVisible());
    EXPECT_FALSE(dialog->showQuestionButton()->isVisible());
    // Goes over all labels in the dialog, hidden ones included, so the hint may not sit in one
    // that is merely out of sight.
    for (auto* label : dialog->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(kHint));

    // Typing in the address hides the question part; its texts stay for later.
    dialog->answerField()->setText(QStringLiteral("yanlış"));
    dialog->passwordField()->setText(QStringLiteral("yeniparola9"));
    dialog->repeatField()->setText(QStringLiteral("yeniparola9"));
    QTest::keyClicks(dialog->emailField(), QStringLiteral("x"));
    EXPECT_FALSE(dialog->answerField()->isVisible());
    EXPECT_FALSE(dialog->questionLabel()->isVisible());
    EXPECT_FALSE(dialog->submitButton()->isVisible());
    EXPECT_TRUE(dialog->showQuestionButton()->isVisible());
    // Removes the "x" again, so the address is the same as before. The question still has to be
    // asked for anew with the button.
    QTest::keyClick(dialog->emailField(), Qt::Key_Backspace);
    QTest::mouseClick(dialog->showQuestionButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->answerField()->text(), QStringLiteral("yanlış"));

    // Waits until the dialog is idle before reading the message, since a submit may still be at
    // work when the click returns.
    const auto attempt = [&](const QString& answer, const QString& password, const QString& repeat) {
        dialog->answerField()->setText(answer);
        dialog->passwordField()->setText(password);
        dialog->repeatField()->setText(repeat);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !dialog->isBusy(); }));
        return dialog->errorText();
    };
    EXPECT_EQ(attempt(QStringLiteral("yanlış"), QStringLiteral("yeniparola9"), QStringLiteral("yeniparola9")),
              QStringLiteral("Cevap hatalı."));
    EXPECT_EQ(attempt(QStringLiteral("pamuk prenses"), QStringLiteral("yeniparola9"), QStringLiteral("yeniparola8")),
              QStringLiteral("Yeni şifreler eşleşmiyor."));
    // "parolasiz" has nine letters and no digit. The answer is right, yet the refused password
    // must not use it up, and the same answer is accepted afterwards.
    EXPECT_EQ(attempt(QStringLiteral("pamuk prenses"), QStringLiteral("parolasiz"), QStringLiteral("parolasiz")),
              QStringLiteral("Yeni şifre en az 8 karakter olmalı, harf ve rakam içermeli. Cevabınız harcanmadı."));
    EXPECT_FALSE(changed.has_value());
    // Capitals, outer spaces and the run of spaces between the words all differ from the stored
    // "Pamuk Prenses"; normalizing removes these differences.
    dialog->answerField()->setText(QStringLiteral("  PAMUK   prenses "));
    dialog->passwordField()->setText(QStringLiteral("yeniparola9"));
    dialog->repeatField()->setText(QStringLiteral("yeniparola9"));
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return changed.has_value(); }));
    EXPECT_TRUE(*changed);
    const AppUser after = stored(member.id);
    EXPECT_TRUE(verifyPassword(QStringLiteral("yeniparola9"), after.passwordSalt, after.passwordHash));
    // The owner's address was tried first in this dialog, and that must not have touched the
    // owner's password.
    EXPECT_EQ(stored(owner.id).passwordHash, owner.passwordHash);
}

TEST_F(RecoveryDialogsTest, AResetThatCannotBeStoredIsShownInTheDialogWhichStaysUsable)
{
    const AppUser owner = addUser(QStringLiteral("eczaci"), kRecoveryPassword);
    const QString code = UserRepository().createRecoveryCode(owner.id);
    const AppUser member = addMember(QStringLiteral("ayse@ornek.com"), QStringLiteral("pamuk"));
    // Taken after the code was created, so it holds the recovery hash and can be compared as a
    // whole with the record after the failed reset.
    const AppUser ownerBefore = stored(owner.id);
    // Both dialogs below run on this box. They can still look up the accounts, and storing the new
    // password is the step that fails.
    BoxStore::registerBox(kUsersBox, std::make_shared<RecoveryHomePathFailingBox>(BoxStore::box(kUsersBox)));
    const QString failure = QStringLiteral("Kaydedilemedi: ~/RUDO/app_users.hive yazılamadı.");

    std::optional<std::optional<RecoveryReset>> reset;
    startDetached(keep(showForgotPasswordDialog(context(), QStringLiteral("eczaci")), &reset));
    auto* owners = openDialog<ForgotPasswordDialog>();
    ASSERT_NE(owners, nullptr);
    owners->codeField()->setText(code);
    owners->passwordField()->setText(QStringLiteral("yeniparola9"));
    owners->repeatField()->setText(QStringLiteral("yeniparola9"));
    QTest::mouseClick(owners->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !owners->isBusy(); }));
    EXPECT_EQ(owners->errorText(), failure);
    EXPECT_TRUE(owners->isVisible());
    EXPECT_TRUE(owners->submitButton()->isEnabled());
    EXPECT_TRUE(owners->cancelButton()->isEnabled());
    EXPECT_EQ(owners->codeField()->text(), code);
    // Compares the whole record and not just the password: a reset that failed half way may not
    // have replaced the code or changed any other stored value either.
    EXPECT_EQ(stored(owner.id).toMap(), ownerBefore.toMap());
    QTest::mouseClick(owners->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return reset.has_value(); }));
    EXPECT_FALSE(reset->has_value());

    std::optional<bool> changed;
    startDetached(keep(showMemberForgotPasswordDialog(context(), member.username), &changed));
    auto* members = openDialog<MemberForgotDialog>();
    ASSERT_NE(members, nullptr);
    QTest::mouseClick(members->showQuestionButton(), Qt::LeftButton);
    members->answerField()->setText(QStringLiteral("pamuk"));
    members->passwordField()->setText(QStringLiteral("yeniparola9"));
    members->repeatField()->setText(QStringLiteral("yeniparola9"));
    QTest::mouseClick(members->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !members->isBusy(); }));
    EXPECT_EQ(members->errorText(), failure);
    EXPECT_TRUE(members->submitButton()->isEnabled());
    EXPECT_EQ(stored(member.id).passwordHash, member.passwordHash);
    // Escape still closes the dialog after a failed save, so the user is not held in it.
    QTest::keyClick(members, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return changed.has_value(); }));
    EXPECT_FALSE(*changed);

    // Both failures have to appear in the log under the name of their dialog, and the home folder
    // must be masked there as it is on the screen.
    const std::string errors = usage->get(QStringLiteral("errors")).value_or(Record()).dump();
    EXPECT_NE(errors.find("ForgotPasswordDialog.submit"), std::string::npos) << errors;
    EXPECT_NE(errors.find("MemberForgotDialog.submit"), std::string::npos) << errors;
    EXPECT_EQ(errors.find(QDir::homePath().toStdString()), std::string::npos);
}

TEST_F(RecoveryDialogsTest, RegeneratingAsksForThePasswordAndReplacesTheCode)
{
    const AppUser owner = addUser(QStringLiteral("eczaci"), kRecoveryPassword);
    const QString oldCode = UserRepository().createRecoveryCode(owner.id);
    bool done = false;
    startDetached(markDone(regenerateRecoveryCode(context(), owner), &done));
    // Called without a name, as the confirmation is the only dialog open at this point. Its title
    // is checked next.
    QDialog* confirm = openDialog();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Kurtarma Kodunu Yenile"));
    // Renewing asks for the account's current password, so the field is filled with the one the
    // owner was created with.
    confirm->findChild<QLineEdit*>(QStringLiteral("currentPassword"))->setText(kRecoveryPassword);
    QTest::mouseClick(buttonNamed(confirm, QStringLiteral("Yenile")), Qt::LeftButton);

    auto* dialog = openDialog<RecoveryCodeDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Yeni Kurtarma Kodunuz"));
    const QString newCode = dialog->codeLabel()->text();
    dialog->savedBox()->setChecked(true);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return done; }));
    UserRepository repository;
    // The old code is tried first and must be refused, so the password is still unchanged when the
    // new code is used below.
    EXPECT_EQ(repository.resetPasswordWithRecoveryCode(oldCode, QStringLiteral("yeniparola9"), QStringLiteral("eczaci"))
                  .status,
              RecoveryStatus::invalid);
    // A successful reset changes the account. The record for the comparison further down is
    // therefore read only after this call.
    EXPECT_EQ(repository.resetPasswordWithRecoveryCode(newCode, QStringLiteral("yeniparola9"), QStringLiteral("eczaci"))
                  .status,
              RecoveryStatus::ok);

    // Declining the password question changes nothing.
    const AppUser before = stored(owner.id);
    done = false;
    startDetached(markDone(regenerateRecoveryCode(context(), owner), &done));
    confirm = openDialog();
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(buttonNamed(confirm, QStringLiteral("Vazgeç")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return done; }));
    // The same hash as before means that the code in use stays valid when the question is
    // declined.
    EXPECT_EQ(stored(owner.id).recoveryHash, before.recoveryHash);
}

// Takes each dialog through the states worth a picture, at normal and at large text. Each one is
// closed and its task awaited before the next is opened.
TEST_F(RecoveryDialogsTest, Screenshots)
{
    addUser(QStringLiteral("eczaci"), kRecoveryPassword);
    addMember(QStringLiteral("ayse@ornek.com"), QStringLiteral("pamuk"));
    for (const double scale : {1.0, 1.3}) {
        test::applyTheme(scale);
        // Goes into the picture names and into the owner's name as well: the first round gives its
        // owner a code, so the second needs a new one, "sahip_1_3x", to be offered one again.
        const QString suffix = scale > 1.0 ? QStringLiteral("_1_3x") : QString();
        // An owner without a code, for the offer.
        const AppUser owner = addUser(QStringLiteral("sahip") + suffix, kRecoveryPassword);

        bool done = false;
        startDetached(markDone(offerRecoveryCode(context(), owner), &done));
        QDialog* offer = openDialog(QStringLiteral("recoveryOfferDialog"));
        ASSERT_NE(offer, nullptr);
        EXPECT_TRUE(test::saveScreenshot(offer, QStringLiteral("recovery_offer") + suffix));
        QTest::mouseClick(buttonNamed(offer, QStringLiteral("Oluştur")), Qt::LeftButton);
        auto* code = openDialog<RecoveryCodeDialog>();
        ASSERT_NE(code, nullptr);
        // Copying changes the button's text, and the picture is meant to show it in that state.
        QTest::mouseClick(code->copyButton(), Qt::LeftButton);
        EXPECT_TRUE(test::saveScreenshot(code, QStringLiteral("recovery_code") + suffix));
        code->savedBox()->setChecked(true);
        QTest::mouseClick(code->okButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return done; }));

        std::optional<std::optional<RecoveryReset>> reset;
        startDetached(keep(showForgotPasswordDialog(context(), QStringLiteral("eczaci")), &reset));
        auto* owners = openDialog<ForgotPasswordDialog>();
        ASSERT_NE(owners, nullptr);
        // Four characters with no password given are enough to bring up an error for the picture.
        owners->codeField()->setText(QStringLiteral("AAAA"));
        QTest::mouseClick(owners->submitButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !owners->isBusy(); }));
        EXPECT_TRUE(test::saveScreenshot(owners, QStringLiteral("recovery_forgot_owner") + suffix));
        // Ends the dialog without a reset. The wait after it matters because keep() writes into
        // `reset`, which goes out of scope at the end of this round.
        owners->reject();
        ASSERT_TRUE(waitFor([&] { return reset.has_value(); }));

        std::optional<bool> changed;
        startDetached(keep(showMemberForgotPasswordDialog(context(), QStringLiteral("ayse@ornek.com")), &changed));
        auto* members = openDialog<MemberForgotDialog>();
        ASSERT_NE(members, nullptr);
        EXPECT_TRUE(test::saveScreenshot(members, QStringLiteral("recovery_forgot_member") + suffix));
        QTest::mouseClick(members->showQuestionButton(), Qt::LeftButton);
        // A wrong answer leaves the question part open, so the picture shows it together with an
        // error text.
        members->answerField()->setText(QStringLiteral("yanlış"));
        QTest::mouseClick(members->submitButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !members->isBusy(); }));
        EXPECT_TRUE(test::saveScreenshot(members, QStringLiteral("recovery_forgot_member_question") + suffix));
        members->reject();
        ASSERT_TRUE(waitFor([&] { return changed.has_value(); }));
    }
    // Returns to the normal scale, as the last round leaves the large one set.
    test::applyTheme(1.0);
}
