/*
 * Drives the window frame with live widgets: pushing and popping pages, snack bars and notices,
 * guarded writes, modal prompts and icon drawing. The asynchronous calls hand back a task at once;
 * a test keeps it, acts on the page or dialog, and then runs the task to read the answer. Dialogs
 * are found by polling and their buttons by caption. The box store and the application's theme
 * belong to the whole process, so tests that change them have to think of the tests that follow.
 */
#include "accounts/account_boxes.h"
#include "accounts/password_hash.h"
#include "accounts/ui/confirm_dialogs.h"
#include "accounts/user_repository.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/completer.h"
#include "core/storage_error.h"
#include "storage/box.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/delete_confirm.h"
#include "widgets/material_icons.h"
#include "widgets/prompt_dialogs.h"
#include "widgets/save_error.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// The open dialog (window-modal dialogs are the active modal widget).
QDialog* openDialog()
{
    // Looks at most 50 times and lets events run between the looks, since a dialog may appear only
    // on a later turn of the event loop. Null means that none came up, so callers assert on the
    // result before using it.
    for (int i = 0; i < 50; ++i) {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            return d;
        // Fallback for a dialog that is on screen but is not the active modal widget. The
        // visibility check skips one that was answered earlier in the same test and is closed but
        // not yet deleted.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                return d;
        }
        test::processEventsFor(10);
    }
    return nullptr;
}

QPushButton* button(QDialog* d, const QString& text)
{
    // The whole caption has to match, letter case included, so rewording a button in a dialog
    // means changing the tests too. The first match wins.
    for (auto* b : d->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QStringList labelTexts(QWidget* w)
{
    QStringList texts;
    // findChildren walks the whole tree, so labels nested in inner panels are found as well, and
    // so are hidden ones.
    for (auto* l : w->findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

Completer<> nextTurn()
{
    Completer<> turn;
    // The lambda completes its own copy of the completer, so copies have to share one state for
    // the caller's future to resolve. A zero timer fires only once control is back in the event
    // loop, never inside this call.
    QTimer::singleShot(0, [turn]() mutable { turn.complete(); });
    return turn;
}

// Fails on a later turn of the event loop, as a write behind a wait would.
QCoro::Task<> failingWrite(QString message)
{
    // Suspending here gives the caller its task back before anything is thrown, which leaves time
    // to close the screen. The message is a by-value parameter because the coroutine keeps its own
    // copy across the wait, while a reference could dangle.
    co_await nextTurn().future();
    throw StorageError(message);
}

// Finishes without ever suspending. The flag behind the pointer has to live until the body has
// run.
QCoro::Task<> okWrite(bool* ran)
{
    *ran = true;
    // Makes the body a coroutine; without it there would be no task to return.
    co_return;
}

// Gives each test its own parent window for shells and dialogs. Shells created with the window as
// parent are destroyed along with it, which is why those tests do not delete them.
class AppFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        // A child counts as visible only when its ancestors are shown, so the visibility checks in
        // the tests depend on this.
        window.show();
    }
    QWidget window;
};

// A fresh store with the account "eczaci", password "dogru1234".
void storeUserEczaci()
{
    // The store has to be initialised before a box is opened. It is still open on return, and the
    // tests that call this close it themselves.
    BoxStore::init(test::documentsDir());
    AppUser eczaci;
    eczaci.id = QStringLiteral("u1");
    eczaci.username = QStringLiteral("eczaci");
    // The hash is computed from the password and this salt, so the salt comes first and the two
    // are stored together. A different salt would make the right password fail.
    eczaci.passwordSalt = generateSalt();
    eczaci.passwordHash = hashPassword(QStringLiteral("dogru1234"), eczaci.passwordSalt);
    BoxStore::openBox(kUsersBox)->put(eczaci.id, eczaci.toMap());
}

} // namespace

TEST_F(AppFrameTest, PushYieldsThePageResultWhenItPops)
{
    AppShell shell;
    auto* root = new QWidget;
    shell.setRoot(root);
    EXPECT_FALSE(shell.pop(QStringLiteral("nothing"))); // the root stays

    auto* page = new QWidget;
    // The task stays pending while the page is open and takes the value given to pop, here 42. The
    // depth counts the root too, hence 2 with one page pushed.
    auto pushed = shell.push(page);
    EXPECT_EQ(shell.currentPage(), page);
    EXPECT_EQ(shell.depth(), 2);
    EXPECT_TRUE(shell.pop(42));
    EXPECT_EQ(test::runTask(std::move(pushed)), QVariant(42));
    EXPECT_EQ(shell.currentPage(), root);

    // A page that goes away without being popped answers with nothing.
    auto* second = new QWidget;
    auto gone = shell.push(second);
    // Deleting a page outright has to shrink the stack as a pop does. The pending task then ends
    // with an invalid QVariant instead of waiting forever.
    delete second;
    EXPECT_FALSE(test::runTask(std::move(gone)).isValid());
    EXPECT_EQ(shell.depth(), 1);

    // A page can pop itself; only the top page can.
    auto* third = new QWidget;
    auto* inner = new QPushButton(third);
    auto self = shell.push(third);
    // The root is in the stack but is not the top page, so the call is refused and the third page
    // stays open.
    EXPECT_FALSE(AppShell::popPageOf(root));
    // The call gets a button inside the page, not the page itself, and has to find the page that
    // holds it.
    EXPECT_TRUE(AppShell::popPageOf(inner, QStringLiteral("kaydedildi")));
    EXPECT_EQ(test::runTask(std::move(self)), QVariant(QStringLiteral("kaydedildi")));
}

TEST_F(AppFrameTest, PagesWaitingWhenTheShellGoesAwayAreAnswered)
{
    // Lives on the heap so that it can be destroyed while a push is still pending. If the shell
    // did not answer the task then, code awaiting the page would stay suspended.
    auto* shell = new AppShell;
    shell->setRoot(new QWidget);
    auto pending = shell->push(new QWidget);
    delete shell;
    EXPECT_FALSE(test::runTask(std::move(pending)).isValid());
}

TEST_F(AppFrameTest, AppBarShowsBackOnlyOnPushedPages)
{
    auto* shell = new AppShell(&window);
    shell->resize(800, 600);
    shell->show();
    auto* root = new QWidget;
    // The bar is built before its page joins the shell, so it cannot know at construction whether
    // a back button is needed. That is settled later, which is why events run before the check.
    auto* rootBar = new AppBar(QStringLiteral("Ana"), root);
    shell->setRoot(root);
    test::processEventsFor(10);
    EXPECT_FALSE(rootBar->backButton()->isVisible());

    auto* page = new QWidget;
    auto* bar = new AppBar(QStringLiteral("Ayrıntı"), page);
    auto result = shell->push(page);
    EXPECT_TRUE(test::waitFor([&] { return bar->backButton()->isVisible(); }));
    // Back pops the page without a value, so the push answers with an invalid QVariant, just as
    // for a page that was deleted.
    bar->backButton()->click();
    EXPECT_FALSE(test::runTask(std::move(result)).isValid());
    EXPECT_EQ(shell->currentPage(), root);
}

TEST_F(AppFrameTest, SnackBarShowsANoticeForItsDurationAndPersistentNoticeStays)
{
    auto* shell = new AppShell(&window);
    shell->resize(800, 600);
    shell->setRoot(new QWidget);
    shell->show();
    // The lookup starts from a page and has to end at the shell's own host, so that a page needs
    // no pointer to the shell to show a message.
    SnackBarHost* host = SnackBarHost::of(shell->currentPage());
    ASSERT_EQ(host, shell->snackBars());
    host->showMessage(QStringLiteral("Kaydedildi"), 60);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->currentText(), QStringLiteral("Kaydedildi"));
    EXPECT_GT(host->geometry().top(), 400); // at the foot
    // The short duration of 60 lets the notice run out within the wait.
    EXPECT_TRUE(test::waitFor([&] { return !host->isShowingMessage(); }));

    shell->setPersistentNotice(QStringLiteral("Veriler şifrelenmiyor."));
    EXPECT_EQ(shell->persistentNotice(), QStringLiteral("Veriler şifrelenmiyor."));
    // An empty text takes the notice away again.
    shell->setPersistentNotice({});
    EXPECT_TRUE(shell->persistentNotice().isEmpty());
}

TEST_F(AppFrameTest, GuardedWriteReportsFailuresMaskedEvenAfterTheScreenClosed)
{
    auto* shell = new AppShell(&window);
    shell->setRoot(new QWidget);
    shell->show();
    auto* screen = new QWidget;
    auto pushed = shell->push(screen);

    bool ran = false;
    // A write that succeeds answers true and stays silent: no snack bar comes up.
    EXPECT_TRUE(test::runTask(guardedWrite(screen, [&ran] { return okWrite(&ran); })));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(shell->snackBars()->isShowingMessage());

    // The path starts with the home folder, which the shown message has to shorten to "~". The
    // user's folder name thus never appears in the notice checked below.
    const QString error = QDir::homePath() + QStringLiteral("/belgeler/a.hive yazılamadı");
    // This write is still waiting for its timer when the page is popped. Its error arrives after
    // the screen has closed, so the report has to go through the shell's snack bar host.
    auto write = guardedWrite(
        screen, [error] { return failingWrite(error); }, QStringLiteral("Tarife kaydedilemedi"));
    // A QPointer turns null when its widget is destroyed, which proves below that the screen was
    // really gone and not merely hidden.
    QPointer<QWidget> closed = screen;
    shell->pop();
    EXPECT_FALSE(test::runTask(std::move(write)));
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Tarife kaydedilemedi: ~/belgeler/a.hive yazılamadı"));

    // With no title given, the message starts with the default "Kaydedilemedi". The synchronous
    // form also turns the exception into false, so nothing is thrown at the caller.
    EXPECT_FALSE(guardedWriteSync(shell, [] { throw StorageError(QStringLiteral("disk dolu")); }));
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Kaydedilemedi: disk dolu"));

    showSaveError(shell, QStringLiteral("bağlantı yok"), QStringLiteral("Ayar kaydedilemedi"));
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Ayar kaydedilemedi: bağlantı yok"));
    test::runTask(std::move(pushed));
}

TEST_F(AppFrameTest, DeleteConfirmationAnswersYesOnlyForSil)
{
    // Without a detail the text is one sentence; a detail follows after an empty line.
    EXPECT_EQ(deleteConfirmText(QStringLiteral("Bu evrak kaydı"), std::nullopt),
              QStringLiteral("\"Bu evrak kaydı\" kalıcı olarak silinecek."));
    EXPECT_EQ(deleteConfirmText(QStringLiteral("X"), QStringLiteral("Ekleri de silinir.")),
              QStringLiteral("\"X\" kalıcı olarak silinecek.\n\nEkleri de silinir."));

    // The task is kept and not run yet: running it first would wait for a dialog that nobody
    // answers.
    auto yes = showDeleteConfirm(&window, QStringLiteral("Bu evrak kaydı"));
    QDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(labelTexts(d).contains(QStringLiteral("Silinsin mi?")));
    EXPECT_TRUE(labelTexts(d).contains(QStringLiteral("\"Bu evrak kaydı\" kalıcı olarak silinecek.")));
    button(d, QStringLiteral("Sil"))->click();
    EXPECT_TRUE(test::runTask(std::move(yes)));

    auto no = showDeleteConfirm(&window, QStringLiteral("Kayıt"), QStringLiteral("Kalıcı silinsin mi?"));
    d = openDialog();
    ASSERT_NE(d, nullptr);
    button(d, QStringLiteral("Vazgeç"))->click();
    EXPECT_FALSE(test::runTask(std::move(no)));

    auto dismissed = showDeleteConfirm(&window, QStringLiteral("Kayıt"));
    d = openDialog();
    ASSERT_NE(d, nullptr);
    // Closing the dialog without choosing a button has to count as a no, since a yes deletes for
    // good.
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_FALSE(test::runTask(std::move(dismissed)));
}

TEST_F(AppFrameTest, TextPromptsReturnWhatWasTypedOrNothing)
{
    auto empty = promptText(&window, QStringLiteral("eski"), QStringLiteral("Yeniden adlandır"));
    QDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("promptField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("eski"));
    // Saving an empty field is an answer of its own: the optional holds an empty string, while
    // "Vazgeç" gives no value. A caller can so tell clearing a name from leaving it alone.
    field->clear();
    button(d, QStringLiteral("Kaydet"))->click();
    EXPECT_EQ(test::runTask(std::move(empty)), std::optional<QString>(QString()));

    auto cancelled = promptText(&window, QStringLiteral("x"), QStringLiteral("Ad"));
    d = openDialog();
    ASSERT_NE(d, nullptr);
    button(d, QStringLiteral("Vazgeç"))->click();
    EXPECT_EQ(test::runTask(std::move(cancelled)), std::nullopt);

    auto link = promptTwoFields(&window);
    d = openDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(labelTexts(d).contains(QStringLiteral("Link Ekle")));
    d->findChild<QLineEdit*>(QStringLiteral("linkTitle"))->setText(QStringLiteral(" Resmi Gazete "));
    d->findChild<QLineEdit*>(QStringLiteral("linkUrl"))->setText(QStringLiteral("https://example.org"));
    button(d, QStringLiteral("Kaydet"))->click();
    const auto pair = test::runTask(std::move(link));
    ASSERT_TRUE(pair.has_value());
    // The blanks around the title come back as typed. The prompt does not trim, so a caller that
    // wants a clean title has to trim it.
    EXPECT_EQ(pair->first, QStringLiteral(" Resmi Gazete "));
    EXPECT_EQ(pair->second, QStringLiteral("https://example.org"));
}

TEST_F(AppFrameTest, OwnPasswordConfirmationNeedsAUserAndRefusesAWrongPassword)
{
    // Nobody is logged in and no user is named: no dialog, no.
    EXPECT_FALSE(test::runTask(confirmOwnPassword(&window, QStringLiteral("Emin misiniz?"), QStringLiteral("Onay"))));

    // The named user's account.
    storeUserEczaci();

    // The last argument names the account whose stored hash the typed password is checked against,
    // so nobody has to be logged in.
    auto asked = confirmOwnPassword(&window, QStringLiteral("Devam etmek için şifrenizi girin."),
                                    QStringLiteral("Şifre onayı"), QStringLiteral("Devam"), QStringLiteral("eczaci"));
    QDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("currentPassword"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    field->setText(QStringLiteral("yanlis123"));
    button(d, QStringLiteral("Devam"))->click();
    // A wrong password does not end the question: the dialog stays open with its error and the
    // task stays pending until "Vazgeç" answers it with false.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("passwordError"))->text(), QStringLiteral("Şifre hatalı."));
    button(d, QStringLiteral("Vazgeç"))->click();
    EXPECT_FALSE(test::runTask(std::move(asked)));

    auto right = confirmOwnPassword(&window, QStringLiteral("Devam etmek için şifrenizi girin."),
                                    QStringLiteral("Şifre onayı"), QStringLiteral("Devam"), QStringLiteral("eczaci"));
    d = openDialog();
    ASSERT_NE(d, nullptr);
    d->findChild<QLineEdit*>(QStringLiteral("currentPassword"))->setText(QStringLiteral("dogru1234"));
    button(d, QStringLiteral("Devam"))->click();
    EXPECT_TRUE(test::runTask(std::move(right)));
    // Ends the session begun by storeUserEczaci, so the store is not left open for the next test.
    BoxStore::closeAll();
}

TEST_F(AppFrameTest, OwnPasswordFieldShowsWholeDotsAndTheErrorGoesWhenTypedAgain)
{
    // The theme goes in before the dialog is built, because the checks below measure the styled
    // field and its font.
    test::applyTheme(1.0);
    test::ThemedLook look(1.0);
    storeUserEczaci();

    auto asked = confirmOwnPassword(&window, QStringLiteral("Şifrenizi değiştirmek için önce mevcut şifrenizi girin."),
                                    QStringLiteral("Şifre Değiştir"), QStringLiteral("Devam"),
                                    QStringLiteral("eczaci"));
    QDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("currentPassword"));
    auto* error = d->findChild<QLabel*>(QStringLiteral("passwordError"));
    ASSERT_TRUE(field && error);
    QTest::keyClicks(field, QStringLiteral("yanlis12345"));
    button(d, QStringLiteral("Devam"))->click();
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Şifre hatalı."));
    EXPECT_TRUE(hasFieldError(field));
    test::saveScreenshot(d, QStringLiteral("own_password_wrong"));

    // The dots are the field font's own bullet, whole inside the field.
    const QChar mask(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field));
    EXPECT_EQ(mask, QChar(0x2022));
    const QFontMetrics metrics(field->font());
    // The style picks the mask character, but the field's font has to contain it. Otherwise a
    // substitute font would draw it, with measures other than those compared below.
    EXPECT_TRUE(metrics.inFont(mask));
    EXPECT_GE(field->height(), field->sizeHint().height());
    // The room inside the frame has to hold a full line of the font, or the dots would be cut.
    EXPECT_GE(field->contentsRect().height(), metrics.height());

    // Typing the password again takes the error away.
    QTest::keyClick(field, Qt::Key_D);
    // The field now holds "yanlis12345d", which is still wrong, yet the error is gone: the edit
    // alone clears the text and the field's error mark, without a new password check.
    EXPECT_FALSE(error->isVisible());
    EXPECT_TRUE(error->text().isEmpty());
    EXPECT_FALSE(hasFieldError(field));
    button(d, QStringLiteral("Vazgeç"))->click();
    EXPECT_FALSE(test::runTask(std::move(asked)));
    BoxStore::closeAll();
}

TEST(MaterialIconsTest, DrawsGlyphsByNameWithStyleFallback)
{
    // Stops the test here when the font is missing, since none of the glyph checks could hold.
    ASSERT_TRUE(MaterialIcons::isAvailable()) << "the Material icon font is not installed";
    EXPECT_TRUE(MaterialIcons::hasGlyph(QStringLiteral("folder")));
    EXPECT_TRUE(MaterialIcons::hasGlyph(QStringLiteral("check_circle_outline")));
    EXPECT_FALSE(MaterialIcons::hasGlyph(QStringLiteral("no_such_glyph_xyz")));
    // A style ending such as "_outlined" or "_rounded" falls back to the plain name, while a name
    // without one comes back unchanged.
    EXPECT_EQ(MaterialIcons::resolve(QStringLiteral("folder_outlined")), QStringLiteral("folder"));
    EXPECT_EQ(MaterialIcons::resolve(QStringLiteral("delete_rounded")), QStringLiteral("delete"));
    EXPECT_EQ(MaterialIcons::resolve(QStringLiteral("folder")), QStringLiteral("folder"));

    const QImage drawn = MaterialIcons::pixmap(QStringLiteral("folder"), 24, Qt::black).toImage();
    int inked = 0;
    // Counts the pixels that are more than half opaque. At one device pixel per unit the icon has
    // 24 x 24 = 576 of them, so over 100 means that a shape was drawn.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            inked += qAlpha(drawn.pixel(x, y)) > 128;
    EXPECT_GT(inked, 100);
    // An unknown name still gives a picture, but a transparent one, sampled here at its centre.
    const QImage blank = MaterialIcons::pixmap(QStringLiteral("no_such_glyph_xyz"), 24, Qt::black).toImage();
    EXPECT_EQ(qAlpha(blank.pixel(12, 12)), 0);
    EXPECT_FALSE(MaterialIcons::icon(QStringLiteral("home_outlined")).isNull());
}

// The notice at the top of the window (e.g. no keyring) follows the theme: its
// band and text take the dark surface and text colours in dark mode.
TEST_F(AppFrameTest, ThePersistentNoticeTakesTheThemeColours)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        const AppTheme theme = buildAppTheme(brightness);
        // The theme takes effect in three places: the current AppTheme, the application's palette
        // and its style sheet. The shell is built after all three are set, anew in each round.
        AppTheme::setCurrent(theme);
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(theme.styleSheet(1.0));
        AppShell shell;
        shell.resize(800, 600);
        shell.setRoot(new QWidget);
        shell.setPersistentNotice(QStringLiteral("Sistem anahtarlığına erişilemediği için kişisel verileriniz bu "
                                                 "cihazda şifrelenmeden saklanıyor."));
        shell.show();
        auto* bar = shell.findChild<QWidget*>(QStringLiteral("persistentNotice"));
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(test::waitFor([&] { return bar->isVisible() && bar->height() > 0; }));
        const QImage band = bar->grab().toImage();
        // Sampled near the right edge at half height, where the plain band shows and not the text.
        const QColor background = band.pixelColor(band.width() - 3, band.height() / 2);
        const bool dark = brightness == Brightness::dark;
        // The light band has a fixed colour, while the dark one comes from the scheme, so a change
        // of the dark scheme moves the expected value along with it.
        EXPECT_EQ(background, dark ? theme.scheme.surfaceContainerHigh : QColor(0xFF, 0xF3, 0xE0))
            << background.name().toStdString();
        QLabel* text = nullptr;
        // The label is picked by the start of its text because the bar may hold other labels too.
        for (QLabel* label : bar->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Sistem")))
                text = label;
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->palette().color(QPalette::WindowText),
                  dark ? theme.scheme.onSurface : QColor(0x5D, 0x40, 0x37));
        test::saveScreenshot(&shell,
                             dark ? QStringLiteral("persistent_notice_dark") : QStringLiteral("persistent_notice"));
    }
    // These settings outlive the test, so the light theme is put back and the style sheet dropped;
    // otherwise later tests would run in dark colours.
    AppTheme::setCurrent(buildAppTheme(Brightness::light));
    QApplication::setPalette(AppTheme::current().palette());
    qApp->setStyleSheet({});
}
