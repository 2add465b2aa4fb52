// The password vault's gate and saved-password list, driven as a user would.
#include "../vault_fixture.h"

#include "../../personal/locked_box.h"
#include "common/shell_window.h"
#include "common/themed_look.h"
#include "core/background_tasks.h"
#include "patients/password_lock_repository.h"
#include "patients/saved_password_repository.h"
#include "patients/session_lock_watcher.h"
#include "patients/ui/password_gate_screen.h"
#include "patients/ui/password_list_screen.h"
#include "patients/ui/secret_clipboard.h"
#include "patients/ui/section_progress.h"
#include "patients/vault_session.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Ten characters with letters among them, so it meets both PIN rules and a refusal in a test has
// another cause.
const QString kPasswordPin = QStringLiteral("eczane2026");

// Runs the real gate and list pages inside a shell window, on top of the vault fixture's storage
// and clock. A test prepares boxes and the PIN through the repositories, pushes a page, acts on
// child widgets found by object name, and then compares visible text, stored records and the
// session key. Key work and dialogs finish later than the click that starts them, so tests wait
// for a condition before they check.
class PasswordScreensTest : public test::VaultFixture {
protected:
    void SetUp() override
    {
        VaultFixture::SetUp();
        shell = window.addShell();
        window.showBlank();
    }
    void TearDown() override
    {
        // The pages go before the base fixture is torn down, so no screen outlives the storage it
        // was opened on.
        window.closeShell();
        // The delay is set through a static call and would carry over to the next test. Tests here
        // change it to 200 and 60000.
        SecretClipboard::setClearDelayForTests(30000);
        VaultFixture::TearDown();
    }

    PasswordGateScreen* openGate()
    {
        auto* gate = new PasswordGateScreen;
        // The task returned by push is kept in a member so that a test can ask later whether the
        // page has finished. Opening a second gate replaces the earlier task.
        pushed.emplace(shell->push(gate));
        waitFor([gate] { return gate->isVisible(); });
        return gate;
    }
    template <typename T = QWidget>
    static T* child(QWidget* parent, const char* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }
    static QString shownText(QWidget* parent, const char* name)
    {
        QLabel* label = child<QLabel>(parent, name);
        // A missing label, a hidden one and an empty one give the same empty string, so comparing
        // with QString() means that the user sees no message.
        return label && label->isVisible() ? label->text() : QString();
    }
    // Types the PIN into the unlock view and waits for the attempt to finish.
    void unlockWith(PasswordGateScreen* gate, const QString& pin)
    {
        QLineEdit* field = child<QLineEdit>(gate, "unlockPin");
        field->setText(pin);
        const int before = PasswordLockRepository().failedAttempts();
        QTest::mouseClick(child<QPushButton>(gate, "open"), Qt::LeftButton);
        // The end of the attempt is recognised by the progress display being gone. The higher
        // limit leaves time for a slow PIN check, and the short event run after it lets the page
        // show the result.
        waitFor([&] { return !SectionProgress::current(); }, 20000);
        processEventsFor(20);
        Q_UNUSED(before);
    }
    // Null when the top page is of another type, which makes it usable as the condition for "the
    // list has opened".
    PasswordListScreen* listOnTop() const { return qobject_cast<PasswordListScreen*>(shell->currentPage()); }
    static QStringList subtitles(PasswordListScreen* list)
    {
        QStringList out;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            out << list->model()->index(i).data(PasswordListModel::Subtitle).toString();
        return out;
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    std::optional<QCoro::Task<QVariant>> pushed;
};

} // namespace

TEST_F(PasswordScreensTest, SetupChecksThePinAndOpensTheListWithTheExactPin)
{
    PasswordGateScreen* gate = openGate();
    ASSERT_TRUE(gate->showsSetup());
    test::saveScreenshot(&window, QStringLiteral("password_gate_setup"));
    QLineEdit* pin = child<QLineEdit>(gate, "pin");
    QLineEdit* repeat = child<QLineEdit>(gate, "pinRepeat");
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    // The rules stand before the first try; they stay while a message shows.
    EXPECT_EQ(shownText(gate, "pinRules"), QStringLiteral("En az 8 karakter ve en az bir harf içermeli."));
    EXPECT_EQ(shownText(gate, "pinError"), QString());
    // Each row breaks one rule and leaves the other field clean: seven letters are too short,
    // eight digits have no letter, and the last repeat differs by one added character.
    const struct {
        QString pin, repeat, pinError, repeatError;
    } cases[] = {
        {QStringLiteral("abcdefg"), QStringLiteral("abcdefg"), QStringLiteral("En az 8 karakter girin"), {}},
        {QStringLiteral("12345678"), QStringLiteral("12345678"), QStringLiteral("En az bir harf içermeli"), {}},
        {kPasswordPin, kPasswordPin + QLatin1Char('x'), {}, QStringLiteral("Şifreler eşleşmiyor")},
    };
    for (const auto& c : cases) {
        pin->setText(c.pin);
        repeat->setText(c.repeat);
        QTest::mouseClick(child<QPushButton>(gate, "setPin"), Qt::LeftButton);
        processEventsFor(10);
        EXPECT_EQ(shownText(gate, "pinError"), c.pinError);
        EXPECT_EQ(shownText(gate, "pinRules"), QStringLiteral("En az 8 karakter ve en az bir harf içermeli."));
        EXPECT_EQ(shownText(gate, "pinRepeatError"), c.repeatError);
        EXPECT_EQ(hasFieldError(pin), !c.pinError.isEmpty());
        EXPECT_EQ(hasFieldError(repeat), !c.repeatError.isEmpty());
        // Checked after each refused case, since a message on screen would not show that a PIN had
        // been stored anyway.
        EXPECT_FALSE(PasswordLockRepository().isPinSet());
    }
    // Each field's message goes as soon as that field is typed into.
    pin->setText(QStringLiteral("abcdefg"));
    // Seven letters and a different repeat make both messages appear together, so the steps below
    // can show that typing in one field leaves the other's message alone.
    repeat->setText(QStringLiteral("x"));
    QTest::mouseClick(child<QPushButton>(gate, "setPin"), Qt::LeftButton);
    waitFor([&] { return !shownText(gate, "pinError").isEmpty(); });
    ASSERT_EQ(shownText(gate, "pinError"), QStringLiteral("En az 8 karakter girin"));
    // Real key events rather than setText, which emits textChanged but not textEdited. The field
    // now holds "abcdefgh", eight characters.
    QTest::keyClicks(pin, QStringLiteral("h"));
    EXPECT_EQ(shownText(gate, "pinError"), QString());
    EXPECT_FALSE(hasFieldError(pin));
    EXPECT_EQ(shownText(gate, "pinRepeatError"), QStringLiteral("Şifreler eşleşmiyor"));
    EXPECT_TRUE(hasFieldError(repeat));
    QTest::keyClicks(repeat, QStringLiteral("y"));
    EXPECT_EQ(shownText(gate, "pinRepeatError"), QString());
    EXPECT_FALSE(hasFieldError(repeat));
    // The two leading spaces belong to the PIN. They are there to show later that it is stored as
    // typed and not trimmed.
    pin->setText(QStringLiteral("  ") + kPasswordPin);
    repeat->setText(QStringLiteral("  ") + kPasswordPin);
    QTest::mouseClick(child<QPushButton>(gate, "setPin"), Qt::LeftButton);
    // A second press while the key is derived changes nothing.
    QTest::mouseClick(child<QPushButton>(gate, "setPin"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return listOnTop() != nullptr; }, 20000));
    EXPECT_TRUE(waitFor([&] { return pushed->isReady(); }));
    // Two pages are the first one and the list, so the gate has left the stack and going back from
    // the list does not land on it.
    EXPECT_EQ(shell->depth(), 2);
    EXPECT_EQ(listOnTop()->model()->rowCount(), 0);

    // Back from the list locks; the gate then asks for the PIN, which needs its spaces.
    shell->pop();
    // A page released with deleteLater goes only when its deferred delete event is handled.
    // Handling it here makes the check of the key independent of the event loop's timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(VaultSession::key(), nullptr);
    gate = openGate();
    EXPECT_FALSE(gate->showsSetup());
    // Without its spaces the PIN is wrong and the list must stay closed; the same text with them
    // opens it.
    unlockWith(gate, kPasswordPin);
    EXPECT_EQ(listOnTop(), nullptr);
    unlockWith(gate, QStringLiteral("  ") + kPasswordPin);
    EXPECT_NE(listOnTop(), nullptr);
}

TEST_F(PasswordScreensTest, WrongPinsCountDownLockAndTheFourthShowsTheCountdown)
{
    test::runTask(PasswordLockRepository().setPin(kPasswordPin));
    // Setting the PIN leaves a session that other tests use directly. It is closed here so that
    // the gate has something to unlock.
    VaultSession::lock();
    PasswordGateScreen* gate = openGate();
    // An empty field counts nothing.
    QTest::mouseClick(child<QPushButton>(gate, "open"), Qt::LeftButton);
    processEventsFor(10);
    EXPECT_EQ(PasswordLockRepository().failedAttempts(), 0);
    // Three wrong tries are answered with 2, 1 and 0 left. The fourth, below, starts the lock of
    // one minute.
    for (int left : {2, 1, 0}) {
        unlockWith(gate, QStringLiteral("yanlis-pin"));
        EXPECT_EQ(shownText(gate, "unlockError"), QStringLiteral("Yanlış şifre. Kalan deneme: %1").arg(left));
        EXPECT_TRUE(child<QLineEdit>(gate, "unlockPin")->text().isEmpty());
        EXPECT_TRUE(hasFieldError(child<QLineEdit>(gate, "unlockPin")));
    }
    unlockWith(gate, QStringLiteral("yanlis-pin"));
    EXPECT_EQ(shownText(gate, "countdown"), QStringLiteral("Çok fazla yanlış deneme. Kalan süre: 59 saniye"));
    EXPECT_FALSE(child<QLineEdit>(gate, "unlockPin")->isVisible());
    test::saveScreenshot(&window, QStringLiteral("password_gate_lockout"));
    // Time is moved through the fixture and refresh() makes the page read it again, so nothing
    // waits in real time: 59 becomes 57 after two seconds, and 62 seconds in total are past the
    // minute.
    advance(2);
    gate->refresh();
    EXPECT_EQ(shownText(gate, "countdown"), QStringLiteral("Çok fazla yanlış deneme. Kalan süre: 57 saniye"));
    advance(60);
    gate->refresh();
    EXPECT_TRUE(child<QLineEdit>(gate, "unlockPin")->isVisible());
    EXPECT_EQ(shownText(gate, "unlockError"), QStringLiteral("Yanlış şifre. 1 dakika kilitlendi."));
    // The remaining time is given in seconds and the duration in minutes. 247 seconds are 4
    // minutes 7 seconds; 86399 seconds read 23 hours 59 minutes, because the seconds are dropped
    // once hours are shown.
    EXPECT_EQ(formatLockRemaining(4 * 60 + 7), QStringLiteral("4 dakika 7 saniye"));
    EXPECT_EQ(formatLockRemaining(1440 * 60 - 1), QStringLiteral("23 saat 59 dakika"));
    EXPECT_EQ(formatLockDuration(1440), QStringLiteral("24 saat"));
    EXPECT_EQ(formatLockDuration(180), QStringLiteral("3 saat"));
}

TEST_F(PasswordScreensTest, TheTenthWrongPinWipesTheVaultBackToItsDefaults)
{
    test::runTask(PasswordLockRepository().setPin(kPasswordPin));
    const SavedPasswordRepository repo;
    repo.add(QStringLiteral("Banka"), std::nullopt, QStringLiteral("gizli"), std::nullopt);
    // A value that is not a map sits beside the proper entry, so the wipe also has to get past a
    // record it cannot read as a password.
    BoxStore::box(kSavedPasswordsBox)->put(QStringLiteral("bozuk"), Record("not a map"));
    VaultSession::lock();
    // Writing 9 straight into the box makes the next wrong PIN the tenth, without going through
    // nine tries and their lock times.
    BoxStore::box(kPasswordLockBox)->put(QStringLiteral("failedAttempts"), Record(9));
    PasswordGateScreen* gate = openGate();
    unlockWith(gate, QStringLiteral("yanlis-pin"));
    QDialog* wiped = nullptr;
    // The dialog is looked up again on each round and must also be visible, since the object can
    // exist before it is shown.
    ASSERT_TRUE(waitFor(
        [&] { return (wiped = window.findChild<QDialog*>(QStringLiteral("wipedDialog"))) && wiped->isVisible(); }));
    test::saveScreenshot(wiped, QStringLiteral("password_gate_wiped"));
    for (QPushButton* b : wiped->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Tamam"))
            QTest::mouseClick(b, Qt::LeftButton);
    processEventsFor(20);
    gate->refresh();
    EXPECT_TRUE(gate->showsSetup());
    EXPECT_EQ(VaultSession::key(), nullptr);

    child<QLineEdit>(gate, "pin")->setText(QStringLiteral("yenipin123"));
    child<QLineEdit>(gate, "pinRepeat")->setText(QStringLiteral("yenipin123"));
    QTest::mouseClick(child<QPushButton>(gate, "setPin"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return listOnTop() != nullptr; }, 20000));
    QStringList labels;
    for (int i = 0; i < listOnTop()->model()->rowCount(); ++i)
        labels << listOnTop()->model()->index(i).data().toString();
    // The exact list proves two things: the default entries are back in this order, and neither
    // "Banka" nor the broken record survived the wipe.
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Modem"), QStringLiteral("Medula"),
                           QStringLiteral("İlaç Takip Sistemi (İTS)"), QStringLiteral("Ürün Takip Sistemi (ÜTS)")}));
    EXPECT_EQ(subtitles(listOnTop()), QStringList(4, QStringLiteral("Şifre girilmedi")));
}

TEST_F(PasswordScreensTest, ARightPinEncryptsPlainSecretsBeforeTheListOpens)
{
    test::runTask(PasswordLockRepository().setPin(kPasswordPin));
    VaultSession::lock();
    Record plain = Record::object();
    plain["id"] = "p1";
    plain["label"] = "Modem";
    plain["username"] = "admin";
    plain["value"] = "modem123";
    plain["note"] = nullptr;
    plain["createdAt"] = "2026-01-01T10:00:00.000";
    // Put into the box directly, because adding through the repository would not leave the secrets
    // in plain text.
    BoxStore::box(kSavedPasswordsBox)->put(QStringLiteral("p1"), plain);
    PasswordGateScreen* gate = openGate();
    unlockWith(gate, kPasswordPin);
    ASSERT_NE(listOnTop(), nullptr);
    // Read from the box and not through the repository, so that the stored form is tested and not
    // the decrypted one.
    const Record stored = BoxStore::box(kSavedPasswordsBox)->get(QStringLiteral("p1")).value();
    for (const char* field : {"username", "value"})
        EXPECT_TRUE(QString::fromStdString(stored[field].get<std::string>()).startsWith(QStringLiteral("enc1:")));
    // Showing the row brings back the original user name and password, so the encryption on
    // unlocking lost nothing.
    listOnTop()->toggleShown(0);
    EXPECT_EQ(subtitles(listOnTop()), QStringList{QStringLiteral("admin · modem123")});
}

TEST_F(PasswordScreensTest, ListMasksSearchesCopiesAndLocksWhenLeft)
{
    test::runTask(PasswordLockRepository().setPin(kPasswordPin));
    const SavedPasswordRepository repo;
    // Listed oldest first: each added a second after the one before.
    repo.add(QStringLiteral("Medula"), QStringLiteral("eczane"), QStringLiteral("abc"), std::nullopt);
    advance(1);
    repo.add(QStringLiteral("Modem"), std::nullopt, QStringLiteral("0123456789"), std::nullopt);
    advance(1);
    repo.add(QStringLiteral("Banka"), std::nullopt, QString(40, QLatin1Char('x')), std::nullopt);
    advance(1);
    repo.add(QStringLiteral("Boş"), std::nullopt, QString(), std::nullopt);
    auto* list = new PasswordListScreen;
    pushed.emplace(shell->push(list));
    waitFor([list] { return list->isVisible(); });
    const QString dot(QChar(0x2022));
    // The dots follow the length between 4 and 16: three characters show 4 dots, ten show 10 and
    // forty show 16. Very short and very long passwords therefore do not give away their length.
    EXPECT_EQ(subtitles(list), (QStringList{QStringLiteral("eczane · ") + dot.repeated(4), dot.repeated(10),
                                            dot.repeated(16), QStringLiteral("Şifre girilmedi")}));
    EXPECT_FALSE(list->model()->index(3).data(PasswordListModel::HasPassword).toBool());
    test::saveScreenshot(&window, QStringLiteral("password_list_hidden"));
    list->toggleShown(1);
    EXPECT_EQ(subtitles(list)[1], QStringLiteral("0123456789"));
    test::saveScreenshot(&window, QStringLiteral("password_list_shown"));

    QLineEdit* search = child<QLineEdit>(list, "search");
    search->setText(QStringLiteral("medula"));
    EXPECT_EQ(list->model()->rowCount(), 1);
    // A search of spaces alone counts as no search, so the four rows return.
    search->setText(QStringLiteral("   "));
    EXPECT_EQ(list->model()->rowCount(), 4);
    search->setText(QStringLiteral("yok"));
    EXPECT_EQ(list->emptyText(), QStringLiteral("Sonuç bulunamadı."));
    // The copies below go by row number, so the full list has to be back for row 1 to be "Modem".
    search->clear();

    // Copy: the secret hint, the notice, and the clipboard emptied later.
    SecretClipboard::setClearDelayForTests(200);
    list->copy(1);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), QStringLiteral("0123456789"));
    // KDE's clipboard manager reads this hint and keeps text marked as secret out of its history.
    EXPECT_EQ(mime->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    EXPECT_EQ(SnackBarHost::of(list)->currentText(), QStringLiteral("\"Modem\" şifresi kopyalandı."));
    EXPECT_TRUE(waitFor([] { return QApplication::clipboard()->text().isEmpty(); }));
    list->copy(1);
    QApplication::clipboard()->setText(QStringLiteral("başka"));
    // Twice the delay of 200, so the clearing has come due. It must leave text alone that was
    // copied from elsewhere in the meantime.
    processEventsFor(400);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("başka"));

    // Leaving the list by a desktop lock forgets the key and the copied secret.
    SecretClipboard::setClearDelayForTests(60000);
    list->copy(1);
    SessionLockWatcher::instance().simulateLockForTests();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(VaultSession::key(), nullptr);
    EXPECT_EQ(shell->depth(), 1);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(PasswordScreensTest, TheLastDeleteShowsTheEmptyTextAndABlankLabelIsRefused)
{
    test::runTask(PasswordLockRepository().setPin(kPasswordPin));
    SavedPasswordRepository().add(QStringLiteral("Tek"), std::nullopt, QString(), std::nullopt);
    // Entries are listed by creation time. The second's gap puts the one added through the form
    // last, where all().back() looks for it.
    advance(1);
    auto* list = new PasswordListScreen;
    pushed.emplace(shell->push(list));
    waitFor([list] { return list->isVisible(); });

    // The call lasts as long as its dialog is open, so it is started detached and the test goes on
    // to operate the dialog.
    startDetached(list->openForm(std::nullopt));
    QDialog* form = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (form = window.findChild<QDialog*>(QStringLiteral("passwordForm"))) != nullptr; }));
    child<QLineEdit>(form, "label")->setText(QStringLiteral("   "));
    QTest::mouseClick(child<QPushButton>(form, "save"), Qt::LeftButton);
    processEventsFor(10);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(shownText(form, "labelError"), QStringLiteral("Zorunlu alan"));
    EXPECT_TRUE(hasFieldError(child<QLineEdit>(form, "label")));
    test::saveScreenshot(form, QStringLiteral("password_form"));
    child<QLineEdit>(form, "label")->setText(QStringLiteral(" Yeni "));
    // Spaces alone are not kept as a user name: the stored entry has none at all, while the label
    // loses its outer spaces.
    child<QLineEdit>(form, "username")->setText(QStringLiteral("   "));
    QTest::mouseClick(child<QPushButton>(form, "save"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() == 2; }));
    const auto all = SavedPasswordRepository().all();
    EXPECT_EQ(all.back().label, QStringLiteral("Yeni"));
    EXPECT_FALSE(all.back().username.has_value());

    for (int left : {1, 0}) {
        startDetached(list->remove(0));
        QPushButton* sil = nullptr;
        ASSERT_TRUE(waitFor([&] {
            // The confirming dialog is found through its visible "Sil" button. The visibility
            // check keeps a closed dialog from the round before out of the search.
            for (QDialog* d : window.findChildren<QDialog*>())
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (d->isVisible() && b->text() == QStringLiteral("Sil"))
                        sil = b;
            return sil != nullptr;
        }));
        QTest::mouseClick(sil, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() == left; }));
    }
    EXPECT_EQ(list->emptyText(), QStringLiteral("Henüz şifre eklenmedi."));
}

TEST_F(PasswordScreensTest, AFailingBoxDuringSetupShowsTheErrorAndKeepsNoKey)
{
    BoxStore::closeAll();
    test::openWithLockedBox(kPasswordLockBox);
    PasswordGateScreen* gate = openGate();
    child<QLineEdit>(gate, "pin")->setText(kPasswordPin);
    child<QLineEdit>(gate, "pinRepeat")->setText(kPasswordPin);
    QTest::mouseClick(child<QPushButton>(gate, "setPin"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return SnackBarHost::of(gate)->isShowingMessage(); }));
    EXPECT_EQ(SnackBarHost::of(gate)->currentText(),
              QStringLiteral("Kaydedilemedi: Kayıt kutusu açık değil; kişisel veriler bu oturumda kilitli."));
    // No PIN was stored, so a key left in the session would open a vault that nobody could unlock
    // later. The gate also stays on top for another try.
    EXPECT_EQ(VaultSession::key(), nullptr);
    EXPECT_EQ(shell->currentPage(), gate);
}
