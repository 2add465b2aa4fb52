// The backup password dialog, the restore's password prompt and the loop that
// asks until the password fits; dialogs are answered through their hooks.
#include "backup/backup_errors.h"
#include "backup/backup_password_store.h"
#include "backup/backup_writer.h"
#include "backup/backup_zip_writer.h"
#include "backup/ui/backup_password_dialog.h"
#include "backup_ui_support.h"
#include "core/secure_store.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// Checks how a backup password is chosen, stored, removed and asked for, from single dialogs up to
// a whole restore. The fixture installs an in-memory secure store that counts reads and can refuse
// writes, so a test sees whether the keychain was asked and what a failure leaves behind. Widget
// tests click and type into the dialogs; flow tests answer through override functions and then
// compare the keychain entry, the flag in the settings box and the menus. An archive holds the
// boxes as they are when it is built, so records meant for it are put before archive() is called.
class DialogCountingStore : public MemorySecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // A plain function that hands on the base class's task, so the count rises at the call,
        // not when the task is awaited.
        ++reads;
        return MemorySecureStore::read(std::move(key));
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        // Thrown inside the coroutine, so the caller meets it when awaiting the task. The base
        // class is not reached and the old entry stays as it was.
        if (failWrites)
            throw KeychainError(KeychainFailure::Locked);
        co_await MemorySecureStore::write(std::move(key), std::move(value));
    }
    int reads = 0;
    // Refuses writes alone; reads still work, so a test can look at the entry that survived a
    // refused write.
    bool failWrites = false;
};

class BackupPasswordDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto store = std::make_unique<DialogCountingStore>();
        // The raw pointer is taken before ownership moves to SecureStore on the next line. The
        // tests reach the counter and the failure switches through it.
        keychain = store.get();
        SecureStore::setInstance(std::move(store));
        openBackupTestBoxes();
        // Starting again from zero lets a test expect exactly the reads it caused itself.
        keychain->reads = 0; // the personal boxes' key
    }
    void TearDown() override
    {
        closeDialogs();
        closeBackupTestBoxes();
    }

    // Looks into the settings box directly instead of asking the password store, so a test sees
    // what was really saved. No value means no flag record, which is not the same as a flag of
    // false.
    static std::optional<Record> flag()
    {
        return BoxStore::box(kSettingsBox)->get(SecureBackupPasswordStore::kFlagKey);
    }
    // Replaces the dialog by a fixed answer: a text is the new password, an empty text removes the
    // stored one, nullopt cancels. The title and the offer to remove are written through the
    // pointers whenever the dialog would have opened, so the variables must live as long as this
    // override can be called.
    static void answerDialog(std::optional<QString> answer, QString* title = nullptr, bool* canRemove = nullptr)
    {
        setBackupPasswordDialogOverride([answer, title, canRemove](const QString& t, bool remove) {
            if (title)
                *title = t;
            if (canRemove)
                *canRemove = remove;
            return answer;
        });
    }
    // Builds a full backup of the boxes as they are now. The path is the same for each call, so a
    // second archive replaces the first: a test that needs both has to finish with one before
    // building the other.
    QString archive(std::optional<QString> password)
    {
        const QString path = tempDir() + QStringLiteral("/yedek.zip");
        QFile::remove(path);
        return runTask(buildBackupFile(path, password, BackupScope::full));
    }

    DialogCountingStore* keychain = nullptr;
    const QString entry = SecureBackupPasswordStore::kKeychainEntry;
    // Constructed with the fixture, hence before SetUp has opened the boxes.
    ShellWindow window;
};

} // namespace

TEST_F(BackupPasswordDialogTest, SaveChecksTheRuleFirstThenTheRepeatAndKeepsSpaces)
{
    BackupPasswordDialog dialog(false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Yedek Parolası Belirle"));
    EXPECT_EQ(dialog.removeButton(), nullptr);
    EXPECT_EQ(dialog.passwordField()->echoMode(), QLineEdit::Password);
    struct Case {
        QString first, second, error;
    };
    // "kısa1" has 5 characters and a repeat that differs, yet the length is what gets reported:
    // the rule comes before the repeat. "abcdefgh" has its 8 characters and a matching repeat but
    // no digit. The last pair fits the rule and differs in the final digit.
    const std::vector<Case> cases{
        {"kısa1", "başka", "Yedek parolası en az 8 karakter olmalı."},
        {"abcdefgh", "abcdefgh", "Parola hem harf hem rakam içermeli."},
        {"Parola123", "Parola124", "İki parola aynı değil."},
    };
    for (const Case& c : cases) {
        dialog.passwordField()->setText(c.first);
        dialog.repeatField()->setText(c.second);
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        // The dialog is not shown in this test, so isVisible() would be false for the label in any
        // case. isVisibleTo asks whether it would show together with the dialog.
        EXPECT_TRUE(dialog.errorLabel()->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.errorLabel()->text(), c.error);
        EXPECT_FALSE(dialog.result());
    }
    // The leading space belongs to the password: 10 characters go in and the same 10 come out.
    // Trimming here would store a password other than the one typed.
    dialog.passwordField()->setText(QStringLiteral(" Parola123"));
    dialog.repeatField()->setText(QStringLiteral(" Parola123"));
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QStringLiteral(" Parola123"));

    BackupPasswordDialog change(true);
    EXPECT_EQ(change.windowTitle(), QStringLiteral("Yedek Parolasını Değiştir"));
    ASSERT_NE(change.removeButton(), nullptr);
    QTest::mouseClick(change.removeButton(), Qt::LeftButton);
    // An empty text in the optional means removal, while a dialog without an answer has no value
    // at all. The comparison fails on an optional without a value, so it tells the two apart.
    EXPECT_EQ(change.result(), QString());

    // The password of one backup: the same rule and repeat, nothing to remove.
    BackupPasswordDialog one(BackupPasswordDialog::Purpose::oneBackup);
    EXPECT_EQ(one.windowTitle(), QStringLiteral("Bu Yedeğin Parolası"));
    EXPECT_EQ(one.removeButton(), nullptr);
    EXPECT_EQ(one.saveButton()->text(), QStringLiteral("Yedekle"));
    one.passwordField()->setText(QStringLiteral("Parola123"));
    one.repeatField()->setText(QStringLiteral("Parola124"));
    QTest::mouseClick(one.saveButton(), Qt::LeftButton);
    EXPECT_EQ(one.errorLabel()->text(), QStringLiteral("İki parola aynı değil."));
    one.repeatField()->setText(QStringLiteral("Parola123"));
    QTest::mouseClick(one.saveButton(), Qt::LeftButton);
    EXPECT_EQ(one.result(), QStringLiteral("Parola123"));
}

TEST_F(BackupPasswordDialogTest, ThePromptOpensOnlyWithAText)
{
    BackupPasswordPrompt prompt(QStringLiteral("Bu yedek parolalı. Yedek parolasını girin."));
    prompt.show();
    // Focus arrives through the event loop some time after show(), so it is waited for. It has to
    // be there without a click into the field.
    EXPECT_TRUE(waitFor([&] { return prompt.field()->hasFocus(); }));
    QTest::mouseClick(prompt.openButton(), Qt::LeftButton);
    EXPECT_FALSE(prompt.result());
    EXPECT_TRUE(prompt.isVisible());
    QTest::keyClicks(prompt.field(), QStringLiteral("Parola123"));
    // Return in the field has to do what the button does: take the text and close.
    QTest::keyClick(prompt.field(), Qt::Key_Return);
    EXPECT_EQ(prompt.result(), QStringLiteral("Parola123"));
    EXPECT_FALSE(prompt.isVisible());
}

// Takes one password through being set, removed and left alone. The keychain entry and the flag
// are checked together, as they must change together.
TEST_F(BackupPasswordDialogTest, SettingChangingAndRemovingThePassword)
{
    QString title;
    // Starts as the opposite of what is expected, so the check fails if the hook was not called.
    bool canRemove = true;
    answerDialog(QStringLiteral(" Parola123"), &title, &canRemove);
    // The returned value tells whether something was saved: true for a new password and for a
    // removal, false for a cancel.
    EXPECT_TRUE(runTask(showBackupPasswordDialog(window.home)));
    EXPECT_EQ(title, QStringLiteral("Yedek Parolası Belirle"));
    EXPECT_FALSE(canRemove);
    EXPECT_EQ(keychain->entries.value(entry), QStringLiteral(" Parola123"));
    EXPECT_EQ(flag(), Record(true));

    answerDialog(QString(), &title, &canRemove);
    EXPECT_TRUE(runTask(showBackupPasswordDialog(window.home)));
    EXPECT_EQ(title, QStringLiteral("Yedek Parolasını Değiştir"));
    EXPECT_TRUE(canRemove);
    EXPECT_FALSE(keychain->entries.contains(entry));
    EXPECT_EQ(flag(), Record(false));
    // With the flag at false, read() returns nothing. It throws when the flag is true and the
    // entry is missing, as the next test shows.
    EXPECT_FALSE(runTask(backupPasswordStore().read()));

    answerDialog(std::nullopt);
    EXPECT_FALSE(runTask(showBackupPasswordDialog(window.home)));
    EXPECT_EQ(flag(), Record(false));
}

TEST_F(BackupPasswordDialogTest, AFlagWithoutAnEntryOpensForANewPasswordAndSavingRepairsIt)
{
    // Makes the broken state by hand: the flag claims a password that the keychain does not have.
    // The dialog has to get past the exception that read() throws for it and open as for a first
    // password.
    BoxStore::box(kSettingsBox)->put(SecureBackupPasswordStore::kFlagKey, true);
    EXPECT_THROW(runTask(backupPasswordStore().read()), BackupPasswordUnavailable);
    QString title;
    answerDialog(QStringLiteral("Yeni12345"), &title);
    EXPECT_TRUE(runTask(showBackupPasswordDialog(window.home)));
    EXPECT_EQ(title, QStringLiteral("Yedek Parolası Belirle"));
    EXPECT_EQ(runTask(backupPasswordStore().read()), QStringLiteral("Yeni12345"));
}

TEST_F(BackupPasswordDialogTest, AFailingKeychainShowsTheGuardAndKeepsTheOldPassword)
{
    runTask(backupPasswordStore().write(QStringLiteral("Eski12345")));
    answerDialog(QStringLiteral("Yeni12345"));
    // Switched on after the old password has been written, since that write has to succeed.
    keychain->failWrites = true;
    EXPECT_FALSE(runTask(showBackupPasswordDialog(window.home)));
    // Just the beginning is fixed; the text after the colon is left open and printed if the check
    // fails.
    EXPECT_TRUE(window.snack().startsWith(QStringLiteral("Yedek parolası kaydedilemedi: ")))
        << window.snack().toStdString();
    // A refused write must leave both halves alone, the entry here and the flag below.
    EXPECT_EQ(runTask(backupPasswordStore().read()), QStringLiteral("Eski12345"));
    EXPECT_EQ(flag(), Record(true));
}

TEST_F(BackupPasswordDialogTest, TheRestoreAsksOnlyWhenThePasswordIsMissingOrWrong)
{
    putRecord(kMenuBox, menuNode("m"));
    QStringList prompts;
    std::vector<std::optional<QString>> answers;
    setBackupPasswordPromptOverride([&](const QString& message) {
        prompts << message;
        // Answers are used up from the front, so a case has to queue one for each prompt it
        // expects.
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });

    // Unencrypted: no keychain read, no prompt.
    const QString plain = archive(std::nullopt);
    EXPECT_TRUE(runTask(restoreBackupFileAskingPassword(window.home, plain)));
    // SetUp reset the count, so zero covers both the building of the archive and its restore.
    EXPECT_EQ(keychain->reads, 0);
    EXPECT_TRUE(prompts.isEmpty());

    // The stored password fits: no prompt.
    runTask(backupPasswordStore().write(QStringLiteral("Parola123")));
    const QString encrypted = archive(QStringLiteral("Parola123"));
    EXPECT_TRUE(runTask(restoreBackupFileAskingPassword(window.home, encrypted)));
    EXPECT_TRUE(prompts.isEmpty());

    // No stored password: asked; a wrong one asks again; the right one restores.
    runTask(backupPasswordStore().write(std::nullopt));
    // Two answers for two prompts: the first does not fit and leads to the retry text, the second
    // restores. The list of prompts was empty until here, so it can be compared as a whole.
    answers = {QStringLiteral("Yanlis123"), QStringLiteral("Parola123")};
    EXPECT_TRUE(runTask(restoreBackupFileAskingPassword(window.home, encrypted)));
    EXPECT_EQ(prompts, (QStringList{"Bu yedek parolalı. Yedek parolasını girin.", "Parola yanlış. Yeniden deneyin."}));

    // Cancelled: nothing, and nothing changed.
    putRecord(kMenuBox, menuNode("sonradan"));
    answers = {std::nullopt};
    EXPECT_FALSE(runTask(restoreBackupFileAskingPassword(window.home, encrypted)));
    EXPECT_TRUE(box(kMenuBox)->containsKey(QStringLiteral("sonradan")));

    // A refusal is no password problem: it passes on without a prompt.
    prompts.clear();
    // Well-formed JSON with a stated scope but an empty menu list. The refusal comes from the
    // content, so treating it like a wrong password would ask the user for something that cannot
    // help.
    const Record noMenus{{"scope", "full"}, {"menuNodes", Record::array()}};
    const QString dataFile = tempDir() + QStringLiteral("/data.json");
    QFile f(dataFile);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(noMenus.dump()));
    // Closed before the zip writer opens the file by its path, so that no bytes are still waiting
    // in the buffer.
    f.close();
    BackupZipJob job;
    job.zipPath = tempDir() + QStringLiteral("/bos.zip");
    job.entries.emplace_back(QStringLiteral("data.json"), dataFile);
    writeBackupZip(job);
    EXPECT_THROW(runTask(restoreBackupFileAskingPassword(window.home, job.zipPath)), BackupFormatError);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(BackupPasswordDialogTest, AfterARestoreTheFlagFollowsTheKeychain)
{
    putRecord(kMenuBox, menuNode("m"));
    const QString archived = archive(std::nullopt); // its be_settings says no password
    runTask(backupPasswordStore().write(QStringLiteral("Cihaz1234")));
    EXPECT_TRUE(runTask(restoreBackupFileAskingPassword(window.home, archived)));
    // The archive's settings would bring back a flag that denies the password while this device's
    // keychain still holds "Cihaz1234". The flag has to describe the keychain, not the archive.
    EXPECT_EQ(flag(), Record(true));
    EXPECT_EQ(runTask(backupPasswordStore().read()), QStringLiteral("Cihaz1234"));

    // A keychain that cannot answer keeps the device's flag as it was.
    keychain->failing = true;
    // The archive is unencrypted and needs no password, so a failing keychain must not stop the
    // restore.
    EXPECT_TRUE(runTask(restoreBackupFileAskingPassword(window.home, archived)));
    EXPECT_EQ(flag(), Record(true));
}

// The dialog is as tall as its content: no empty band above the buttons, and
// no scrolling either, also once an error line shows.
TEST_F(BackupPasswordDialogTest, TheButtonsFollowTheFieldsWithoutAGap)
{
    for (const auto purpose : {BackupPasswordDialog::Purpose::set, BackupPasswordDialog::Purpose::oneBackup}) {
        BackupPasswordDialog dialog(purpose);
        // The fields lie inside the scroll area, with positions relative to their own parents.
        // mapTo brings them into the dialog's coordinates, where they can be compared with the
        // button.
        const auto bottomOf = [&](QWidget* w) { return w->mapTo(&dialog, QPoint(0, w->height())).y(); };
        const auto gapAboveButtons = [&](QWidget* last) {
            // From the bottom of the last line to the top of the button: a line ending at y = 300
            // and a button starting at y = 330 give 30, which is under the limit of 48.
            return dialog.saveButton()->mapTo(&dialog, QPoint()).y() - bottomOf(last);
        };
        const auto* area = dialog.findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        // Waits until the layout has settled with `last` as the content's last line.
        const auto settle = [&](QWidget* last) {
            // The outcome of the wait is not used. If it runs out, the checks after it repeat both
            // conditions and report which one failed.
            waitFor([&] { return gapAboveButtons(last) < 48 && !area->verticalScrollBar()->isVisible(); });
        };
        dialog.show();
        settle(dialog.repeatField());
        EXPECT_LT(gapAboveButtons(dialog.repeatField()), 48);
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());

        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton); // an empty password
        settle(dialog.errorLabel());
        // An ASSERT, because the gap below a hidden label would say nothing about the layout.
        ASSERT_TRUE(dialog.errorLabel()->isVisible());
        EXPECT_LT(gapAboveButtons(dialog.errorLabel()), 48);
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    }
}

TEST_F(BackupPasswordDialogTest, Screenshots)
{
    BackupPasswordDialog dialog(true);
    dialog.passwordField()->setText(QStringLiteral("kısa"));
    // Clicked before show(), so the error line is part of the layout from the start.
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    dialog.show();
    EXPECT_TRUE(screenshots(&dialog, QStringLiteral("backup_password_dialog")));
    BackupPasswordDialog one(BackupPasswordDialog::Purpose::oneBackup);
    one.show();
    EXPECT_TRUE(screenshots(&one, QStringLiteral("backup_password_one_backup")));
    BackupPasswordPrompt prompt(QStringLiteral("Parola yanlış. Yeniden deneyin."));
    prompt.show();
    EXPECT_TRUE(screenshots(&prompt, QStringLiteral("backup_password_prompt")));
}
