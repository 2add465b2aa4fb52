// The restore screen: the login request, the lists of automatic and manual
// backups across destinations with the scope of each, the attachment line, the
// restore flow with its confirmation, summary and refusals.
#include "backup/auto_backup_settings_repository.h"
#include "backup/backup_password_store.h"
#include "backup/backup_writer.h"
#include "backup/backup_zip_writer.h"
#include "backup/ui/backup_password_dialog.h"
#include "backup/ui/backup_restore_screen.h"
#include "backup_ui_support.h"
#include "personal/personal_record_boxes.h"
#include "widgets/elided_label.h"
#include "widgets/file_dialogs.h"
#include "widgets/list_card.h"
#include "widgets/page_builders.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// Runs the restore screen in a shell window, from the rows it lists to the end of a restore, and
// checks the wording of the question and the summary on their own. Destinations are folders in the
// temporary directory, filled before open() with real archives where the content matters and with
// filler bytes where listing is enough. A restore is a chain of dialogs: the test finds each by
// its object name, answers it, and then looks at the boxes, the snack bar or the depth of the
// shell. File picker and password prompt can be answered through overrides.
class BackupRestoreScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openBackupTestBoxes();
        applyTheme(1.0);
    }
    void TearDown() override
    {
        // A test that stops at an ASSERT may leave a dialog open. It is closed here before the
        // boxes go.
        closeDialogs();
        closeBackupTestBoxes();
    }

    // Makes the directory for a destination. mkpath also succeeds if it is there already.
    static QString folder(const QString& name)
    {
        const QString path = tempDir() + QStringLiteral("/") + name;
        QDir().mkpath(path);
        return path;
    }
    // Writes filler that is no zip archive and gives it a chosen modification time. The default
    // size is 1048576 + 104858 = 1153434 bytes, 1.1 times 1048576, which a row shows as "1,1 MB".
    static void file(const QString& path, const QDateTime& modified, int size = 1048576 + 104858)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(size, 'y'));
        f.flush(); // a small file's bytes would otherwise land after the time is set
        f.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    // Opens a new screen and returns it when loading has ended, so rows and empty texts can be
    // checked without further waiting. To see changed files or settings, tests pop the old screen
    // and call this again.
    BackupRestoreScreen* open()
    {
        auto* screen = window.open(new BackupRestoreScreen);
        waitFor([&] { return !screen->isLoading(); });
        return screen;
    }
    // Visibility is asked relative to the screen, so hidden cards are left out. The order is that
    // of the object tree, which the tests take as the order of the rows.
    static QList<ListCard*> cards(QWidget* screen)
    {
        QList<ListCard*> out;
        for (ListCard* c : screen->findChildren<ListCard*>(QStringLiteral("backup-restore-card")))
            if (c->isVisibleTo(screen))
                out << c;
        return out;
    }

    AutoBackupSettingsRepository repo;
    ShellWindow window;
};

// Activates `window` as soon as a dialog of that name has shown, as a desktop
// may: the activation of another window arrives after the dialog's own.
class LateActivation : public QObject {
public:
    LateActivation(QWidget* window, QString dialog) : m_window(window), m_dialog(std::move(dialog)) {}

protected:
    // Installed on the application, this sees the events of other objects too. It returns false
    // for all of them, so their delivery is not changed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The dialog does not exist yet when the filter is installed, so it is recognised by its
        // object name at its Show event. The zero timer puts the activation off until that event
        // has been handled; done at once, it could be undone by the dialog's own. With the window
        // as context, the timer is dropped if the window is gone.
        if (event->type() == QEvent::Show && watched->objectName() == m_dialog)
            QTimer::singleShot(0, m_window, [this] {
                m_window->activateWindow();
                fired = true;
            });
        return false;
    }

public:
    // Lets a test wait until the activation has happened; a focus check made earlier would prove
    // nothing.
    bool fired = false;

private:
    QWidget* m_window;
    QString m_dialog;
};

} // namespace

TEST(BackupRestoreSummaryText, EveryPart)
{
    BackupRestoreSummary s;
    s.menus = 3;
    s.contents = 5;
    s.files = 1;
    s.boxes = 2;
    s.records = 12;
    // The feedback count is not set, and its 0 is still written out.
    EXPECT_EQ(backupRestoreSummaryText(s),
              "3 menü, 5 içerik, 0 geri bildirim, 1 belge ve kişisel modüllerden 12 kayıt geri yüklendi.");
    // The records stay at 12, so it is the number of boxes that decides whether the personal
    // modules are named.
    s.boxes = 0;
    EXPECT_EQ(backupRestoreSummaryText(s), "3 menü, 5 içerik, 0 geri bildirim, 1 belge geri yüklendi.");
    // Both additions come at once: after the unchanged first sentence, a paragraph on the personal
    // scope and then one on the menus that were kept.
    s.scope = BackupScope::personal;
    s.keptPublishedMenus = 2;
    EXPECT_EQ(backupRestoreSummaryText(s),
              "3 menü, 5 içerik, 0 geri bildirim, 1 belge geri yüklendi.\n\nBu bir KİŞİSEL yedekti: referans içeriğe "
              "(menüler, notlar) dokunulmadı, onlar veri paketinden gelir.\n\nYayınlanmış menü korundu: 2 (yedekteki "
              "aynı kimlikli kayıt üstüne yazılmadı).");
}

TEST_F(BackupRestoreScreenTest, AGuestIsAskedToLogInAndTheListFollowsTheLogin)
{
    // Puts a bare page under the login screen's name, so the navigation can be followed without a
    // login form. Its object name identifies it below.
    setPageBuilder(QStringLiteral("LoginScreen"), [] {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("fakeLogin"));
        return page;
    });
    auto* screen = open();
    EXPECT_TRUE(showsText(screen, QStringLiteral("Eski bir yedeğe dönmek için giriş yapmalısınız.")));
    EXPECT_TRUE(screenshots(screen, QStringLiteral("backup_restore_guest")));
    auto* login = screen->findChild<QPushButton*>(QStringLiteral("backup-restore-login"));
    ASSERT_NE(login, nullptr);
    QTest::mouseClick(login, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window.shell.currentPage()->objectName() == QStringLiteral("fakeLogin"); }));
    // The login happens while another page covers the screen. After the pop the same screen
    // instance is on top and has to show the change without being opened again.
    logInTestUser();
    window.shell.pop();
    ASSERT_TRUE(waitFor([&] { return window.shell.currentPage() == screen; }));
    // Waited for, since the list needs time to appear after the login. The guest text must be gone
    // by then.
    EXPECT_TRUE(
        waitFor([&] { return screen->findChild<QPushButton*>(QStringLiteral("backup-restore-pick")) != nullptr; }));
    EXPECT_FALSE(showsText(screen, QStringLiteral("Eski bir yedeğe dönmek için giriş yapmalısınız.")));

    // The other direction, with the screen in front: logging out brings the guest text back.
    AuthController::instance().logout();
    EXPECT_TRUE(
        waitFor([&] { return showsText(screen, QStringLiteral("Eski bir yedeğe dönmek için giriş yapmalısınız.")); }));
}

TEST_F(BackupRestoreScreenTest, EmptyStatesFollowTheDestinations)
{
    logInTestUser();
    auto* screen = open();
    EXPECT_EQ(
        visibleLabel(screen, QStringLiteral("backup-restore-empty"))->text(),
        QStringLiteral("Hiç yedekleme konumu ayarlanmamış. Ayarlar → Yedekleme Konumları'ndan ekleyebilirsiniz."));
    // visibleLabel gives null when no label of that name shows. Without attachments the line is
    // expected to be absent, not to count zero files.
    EXPECT_FALSE(visibleLabel(screen, QStringLiteral("backup-restore-attachments")));
    EXPECT_TRUE(screenshots(screen, QStringLiteral("backup_restore_empty")));
    window.shell.pop();

    // The folder of the first destination is not created, while that of the second exists and is
    // empty. Neither has backups, and the missing one must not keep the screen from showing its
    // ordinary empty texts.
    repo.addDestination(
        BackupDestination("a", "Flash", BackupDestinationKind::external, tempDir() + "/yok", true, true));
    repo.addDestination(BackupDestination("b", "Ofis", BackupDestinationKind::computer, folder("bos"), true, true));
    screen = open();
    EXPECT_EQ(visibleLabel(screen, QStringLiteral("backup-restore-empty"))->text(),
              QStringLiteral("Henüz otomatik yedek alınmadı."));
    EXPECT_EQ(visibleLabel(screen, QStringLiteral("backup-restore-manual-empty"))->text(),
              QStringLiteral("Yedekleme konumlarında elle alınmış yedek yok. Başka bir yere kaydettiğiniz yedeği "
                             "yukarıdaki \"Başka Bir Yedek Dosyası Seç\" ile açabilirsiniz."));
}

TEST_F(BackupRestoreScreenTest, BackupsOfEveryDestinationAreListedNewestFirst)
{
    logInTestUser();
    const QString ofis = folder("ofis");
    const QString ev = folder("ev");
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, ofis, true, true));
    repo.addDestination(BackupDestination("e", "Ev", BackupDestinationKind::cloud, ev, true, false));
    file(ofis + "/rudo_otomatik_yedek_20250301_0900.zip", QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    // The prefix alone puts this file among the automatic backups. Its name holds no time, so the
    // title "5 Mart 2025 · 10:30" can come only from the modification time.
    file(ofis + "/rudo_otomatik_yedek_notlar.txt", QDateTime(QDate(2025, 3, 5), QTime(10, 30)));
    // The newest file of all, but without the automatic prefix. It belongs to the second group and
    // so comes last, after older automatic ones: newest first holds within a group.
    file(ofis + "/rudo_yedek_20250310_0900.zip", QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    // A small backup: its size in KB, not "0.0 MB".
    file(ev + "/rudo_otomatik_yedek_20250307_0905.zip", QDateTime(QDate(2025, 3, 7), QTime(9, 5)), 5 * 1024 + 100);
    // A directory with the automatic prefix must not become a row; the count of 4 below would be 5
    // with it.
    QDir(ev).mkdir(QStringLiteral("rudo_otomatik_yedek_klasor"));
    // 3000000 + 250586 = 3250586 bytes, which divided by 1048576 is 3.1, shown with a decimal
    // comma. The third attachment has no size: it counts as a file and adds nothing to the sum.
    box(kAttachmentsBox)->put(QStringLiteral("a1"), Record{{"id", "a1"}, {"size", 3000000}});
    box(kAttachmentsBox)->put(QStringLiteral("a2"), Record{{"id", "a2"}, {"size", 250586}});
    box(kAttachmentsBox)->put(QStringLiteral("a3"), Record{{"id", "a3"}});

    auto* screen = open();
    // Waited for separately, as the end of loading does not promise that this line is there.
    ASSERT_TRUE(waitFor([&] { return visibleLabel(screen, QStringLiteral("backup-restore-attachments")) != nullptr; }));
    EXPECT_EQ(
        visibleLabel(screen, QStringLiteral("backup-restore-attachments"))->text(),
        QStringLiteral("Yedeğe giren ekler: 3 dosya · 3,1 MB (fatura, ruhsat, dekont gibi eklediğiniz belgeler)"));
    // The automatic ones, then the one taken by hand; none of these files is
    // an archive whose scope could be read.
    const auto list = cards(screen);
    // An ASSERT, because the lines below use the indexes 0 to 3.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0]->title(), QStringLiteral("7 Mart 2025 · 09:05"));
    // 5 * 1024 + 100 = 5220 bytes are a little over 5.09 KB and are shown without decimals.
    EXPECT_EQ(list[0]->subtitleLabel()->text(), QStringLiteral("Kapsamı okunamadı · Ev · 5 KB"));
    EXPECT_EQ(list[1]->title(), QStringLiteral("5 Mart 2025 · 10:30"));
    EXPECT_EQ(list[1]->subtitleLabel()->text(), QStringLiteral("Kapsamı okunamadı · Ofis · 1,1 MB"));
    EXPECT_EQ(list[2]->title(), QStringLiteral("1 Mart 2025 · 09:00"));
    EXPECT_EQ(list[3]->title(), QStringLiteral("10 Mart 2025 · 09:00"));
    EXPECT_EQ(list[3]->property("automatic"), false);
    EXPECT_TRUE(screenshots(screen, QStringLiteral("backup_restore_list")));
}

// Each row says what its archive holds, as its data.json states (read plain
// or with the stored password); an encrypted one without the password says
// that only its name tells.
TEST_F(BackupRestoreScreenTest, EachRowSaysWhetherTheBackupIsPersonalOrFull)
{
    logInTestUser();
    const QString bilgisayar = folder("bilgisayar");
    repo.addDestination(BackupDestination("b", "Bilgisayar", BackupDestinationKind::computer, bilgisayar, true, true));
    putRecord(kMenuBox, menuNode("m1"));
    // Writes a real archive into the destination and sets its time, so the order of the rows does
    // not depend on when the four were built.
    const auto build = [&](const QString& name, const std::optional<QString>& password, BackupScope scope,
                           const QDateTime& time) {
        QFile archive(runTask(buildBackupFile(bilgisayar + QLatin1Char('/') + name, password, scope)));
        // Changing the time needs an open file. Append mode leaves the content as it is, where
        // plain WriteOnly would empty the archive.
        ASSERT_TRUE(archive.open(QIODevice::Append));
        archive.setFileTime(time, QFileDevice::FileModificationTime);
    };
    build(QStringLiteral("rudo_otomatik_yedek_20261217_0130_kisisel.zip"), std::nullopt, BackupScope::personal,
          QDateTime(QDate(2026, 12, 17), QTime(1, 30)));
    build(QStringLiteral("rudo_otomatik_yedek_20261216_0130.zip"), std::nullopt, BackupScope::full,
          QDateTime(QDate(2026, 12, 16), QTime(1, 30)));
    build(QStringLiteral("rudo_yedek_20261217_0915_kisisel.zip"), QStringLiteral("Parola123"), BackupScope::personal,
          QDateTime(QDate(2026, 12, 17), QTime(9, 15)));
    build(QStringLiteral("rudo_yedek_20261215_0915.zip"), QStringLiteral("Parola123"), BackupScope::full,
          QDateTime(QDate(2026, 12, 15), QTime(9, 15)));
    // Reduces a card to its group and scope: a subtitle such as "Kişisel yedek · Bilgisayar · 5
    // KB" gives "Kişisel yedek", the section before the first separator. The sizes of real
    // archives thus stay out of the comparison.
    const auto rows = [&](QWidget* screen) {
        QStringList out;
        for (ListCard* c : cards(screen))
            out << (c->property("automatic").toBool() ? QStringLiteral("otomatik: ") : QStringLiteral("elle: "))
                       + c->subtitleLabel()->text().section(QStringLiteral(" · "), 0, 0);
        return out;
    };
    // No password is stored yet, so the two encrypted archives cannot be read. Their rows go by
    // the name, with "_kisisel" for personal and its absence for full, and say so.
    auto* screen = open();
    EXPECT_EQ(rows(screen),
              (QStringList{"otomatik: Kişisel yedek", "otomatik: Tam yedek", "elle: Parolalı, adına göre kişisel yedek",
                           "elle: Parolalı, adına göre tam yedek"}));
    EXPECT_TRUE(showsText(screen, QStringLiteral("ELLE ALINAN YEDEKLER")));
    EXPECT_TRUE(screenshots(screen, QStringLiteral("backup_restore_scopes")));
    window.shell.pop();

    // The files stay as they are. With the password stored, a new screen can read the encrypted
    // ones and states their scope without mentioning the name.
    runTask(backupPasswordStore().write(QStringLiteral("Parola123")));
    screen = open();
    EXPECT_EQ(rows(screen), (QStringList{"otomatik: Kişisel yedek", "otomatik: Tam yedek", "elle: Kişisel yedek",
                                         "elle: Tam yedek"}));
}

TEST_F(BackupRestoreScreenTest, ARestoreIsConfirmedSummarisedAndReturnsHome)
{
    logInTestUser();
    const QString ofis = folder("ofis");
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, ofis, true, true));
    putRecord(kMenuBox, menuNode("m1"));
    putRecord(kMenuBox, menuNode("m2", "m1"));
    const QString archive = runTask(
        buildBackupFile(ofis + "/rudo_otomatik_yedek_20250301_0900.zip", std::nullopt, BackupScope::full));
    // Added after the archive was built, this record shows which state the box is in: it stays
    // when the question is cancelled and is gone once the two archived menus have replaced the
    // rest.
    putRecord(kMenuBox, menuNode("sonradan"));

    auto* screen = open();
    auto* restore = screen->findChild<QPushButton*>(QStringLiteral("backup-restore-file"));
    ASSERT_NE(restore, nullptr);

    // Cancelled: nothing changes, nothing is shown.
    QTest::mouseClick(restore, Qt::LeftButton);
    QDialog* confirm = openDialog(QStringLiteral("backup-restore-confirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(
        confirm->findChild<QLabel*>(QStringLiteral("dialogContent"))
            ->text()
            .contains(QStringLiteral("\"rudo_otomatik_yedek_20250301_0900.zip\" yedeğindekilerle DEĞİŞTİRECEK")));
    EXPECT_TRUE(screenshots(confirm, QStringLiteral("backup_restore_confirm")));
    QTest::mouseClick(buttonNamed(confirm, QStringLiteral("Vazgeç")), Qt::LeftButton);
    // Nothing is expected to happen, so there is no condition to wait for. Handling events for a
    // short while gives an unwanted restore or message the chance to show itself.
    processEventsFor(50);
    EXPECT_TRUE(box(kMenuBox)->containsKey(QStringLiteral("sonradan")));
    EXPECT_TRUE(window.snack().isEmpty());

    // The pointer to the button is used a second time, which relies on a cancelled question
    // leaving the rows in place.
    QTest::mouseClick(restore, Qt::LeftButton);
    confirm = openDialog(QStringLiteral("backup-restore-confirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(buttonNamed(confirm, QStringLiteral("Geri Yükle")), Qt::LeftButton);
    // The restore itself runs before this dialog comes, so the wait is given a limit of its own.
    QDialog* summary = openDialog(QStringLiteral("backup-message"), 20000);
    ASSERT_NE(summary, nullptr);
    const QString text = summary->findChild<QLabel*>(QStringLiteral("dialogContent"))->text();
    // The start and the end are compared apart, because a count of personal records may stand
    // between them. The 2 menus are "m1" and "m2"; "sonradan" is not in the archive.
    EXPECT_TRUE(text.startsWith(QStringLiteral("2 menü, 0 içerik, 0 geri bildirim, 0 belge"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" geri yüklendi."))) << text.toStdString();
    EXPECT_TRUE(screenshots(summary, QStringLiteral("backup_restore_summary")));
    EXPECT_FALSE(box(kMenuBox)->containsKey(QStringLiteral("sonradan")));
    QTest::mouseClick(buttonNamed(summary, QStringLiteral("Tamam")), Qt::LeftButton);
    // Closing the summary leads back to the first page: a depth of 1 means that the restore screen
    // has left the shell.
    EXPECT_TRUE(waitFor([&] { return window.shell.depth() == 1; }));
}

// The question before a restore follows the scope the archive states, read
// plain or with the stored backup password, not its name.
TEST_F(BackupRestoreScreenTest, TheQuestionSaysWhatTheArchiveReplaces)
{
    logInTestUser();
    const QString ofis = folder("ofis");
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, ofis, true, true));
    putRecord(kMenuBox, menuNode("m1"));
    const QString personal = runTask(
        buildBackupFile(ofis + "/rudo_otomatik_yedek_20261216_1915_kisisel.zip", std::nullopt, BackupScope::personal));
    // What the automatic backup once wrote: a full archive under a personal name.
    const QString mislabelled = runTask(
        buildBackupFile(ofis + "/rudo_otomatik_yedek_20261209_1915_kisisel.zip", std::nullopt, BackupScope::full));
    const QString locked = runTask(buildBackupFile(ofis + "/rudo_otomatik_yedek_20261202_1915_kisisel.zip",
                                                   QStringLiteral("Parola123"), BackupScope::personal));
    auto* screen = open();
    // Starts a restore, returns the text of the question and answers it with "Vazgeç", so nothing
    // is replaced and the same screen serves the next call. "(soru yok)" is returned when no
    // question appears within the waiting time.
    const auto question = [&](const QString& path) {
        // The restore waits for answers to its dialogs. Run detached, it lets the test go on and
        // give them.
        startDetached(screen->restoreFile(path), QStringLiteral("test.restore"));
        QDialog* confirm = openDialog(QStringLiteral("backup-restore-confirm"));
        if (!confirm)
            return QStringLiteral("(soru yok)");
        const QString text = confirm->findChild<QLabel*>(QStringLiteral("dialogContent"))->text();
        if (path == personal) {
            EXPECT_TRUE(screenshots(confirm, QStringLiteral("backup_restore_confirm_personal")));
        }
        QTest::mouseClick(buttonNamed(confirm, QStringLiteral("Vazgeç")), Qt::LeftButton);
        // Without this wait the next call could find the old dialog and return its text for
        // another archive.
        waitFor([&] { return noDialog(QStringLiteral("backup-restore-confirm")); });
        return text;
    };
    // Ends with the quotation mark before the file name. The first check appends the name, so it
    // also shows that the question is about the right archive.
    const QString personalStart = QStringLiteral("Bu bir KİŞİSEL yedek. Bu işlem, kişisel modül kayıtlarınızı ve "
                                                 "şerhlerinizi (yedekte varsa) \"");
    const QString everything = QStringLiteral("Bu işlem, uygulamadaki TÜM mevcut menüleri");

    QString text = question(personal);
    EXPECT_TRUE(text.startsWith(personalStart + QFileInfo(personal).fileName())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Referans içeriğe (veri paketinden gelen menü ve notlara) dokunulmaz.")));
    EXPECT_FALSE(text.contains(everything));

    text = question(mislabelled);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Bu yedeğin adında \"kisisel\" yazsa da içeriği TAM yedektir: menüler "
                                               "ve notlar da yedekteki haline döner.\n\n")
                                + everything))
        << text.toStdString();

    // Encrypted: told with the stored password; without one the password is
    // asked first (again while wrong), and the question follows what it reads.
    runTask(backupPasswordStore().write(QStringLiteral("Parola123")));
    // Collects the messages of both overrides below. It must still be empty after the first
    // question, where the stored password was enough.
    QStringList asked;
    setBackupPasswordPromptOverride([&](const QString& message) -> std::optional<QString> {
        asked << message;
        return QStringLiteral("Parola123");
    });
    text = question(locked);
    EXPECT_TRUE(text.startsWith(personalStart)) << text.toStdString();
    EXPECT_TRUE(asked.isEmpty());
    runTask(backupPasswordStore().write(std::nullopt));
    // Two answers for one run: "yanlis" does not open the archive and "Parola123" does. takeFirst
    // uses them up in this order.
    QStringList typed{QStringLiteral("yanlis"), QStringLiteral("Parola123")};
    setBackupPasswordPromptOverride([&](const QString& message) -> std::optional<QString> {
        asked << message;
        return typed.takeFirst();
    });
    text = question(locked);
    EXPECT_TRUE(text.startsWith(personalStart)) << text.toStdString();
    EXPECT_FALSE(text.contains(everything));
    // The first message explains why the password is needed before the question; after a wrong one
    // the shorter retry text takes its place. The question itself comes once, after the password
    // fits.
    EXPECT_EQ(asked, (QStringList{"Bu yedek parolalı. Yedeğin tam mı kişisel mi olduğunu görmek için önce parolasını "
                                  "girin; geri yükleme ondan sonra sorulur.",
                                  "Parola yanlış. Yeniden deneyin."}));
    // Given up at the prompt: no question, nothing restored.
    setBackupPasswordPromptOverride([](const QString&) -> std::optional<QString> { return std::nullopt; });
    // The prompt is cancelled, so the wait for a question runs to its end and question() returns
    // its text for none.
    EXPECT_EQ(question(locked), QStringLiteral("(soru yok)"));
    EXPECT_TRUE(box(kMenuBox)->containsKey(QStringLiteral("m1")));
}

// What the question says when the scope cannot be read is true of both scopes.
TEST(BackupRestoreConfirmText, AnUnknownScopeNamesWhatEachScopeWouldReplace)
{
    // No value means that the scope could not be read. The text then states both outcomes as
    // conditions instead of choosing one.
    const QString text = backupRestoreConfirmText(QStringLiteral("el.zip"), std::nullopt);
    EXPECT_EQ(text, QStringLiteral(
                        "\"el.zip\" yedeğinin tam mı kişisel mi olduğu okunamadı. Tam yedekse uygulamadaki menüleri, "
                        "içerikleri, geri bildirimleri ve kişisel modül kayıtlarını yedektekilerle DEĞİŞTİRECEK; "
                        "kişisel yedekse yalnız kişisel modül kayıtlarınızı ve şerhlerinizi değiştirecek, yedekteki "
                        "taslaklarınızı yedekteki haline döndürecek, geri bildirimlerinize dokunmayacak. Bu yedek "
                        "tarihinden sonra bunlarda girilen/değiştirilen veriler kaybolacak (kullanıcı hesapları "
                        "etkilenmez).\n\nDevam etmeden önce mevcut verinizi yedeklediğinizden emin olun.\n\nDevam "
                        "etmek istiyor musunuz?"));
    // The capitals belong to the question for a full backup, and would claim too much for one that
    // may be personal.
    EXPECT_FALSE(text.contains(QStringLiteral("TÜM")));
}

// A personal archive carries no feedback and its restore clears none: only a
// full restore is said to replace the feedback.
TEST(BackupRestoreConfirmText, OnlyAFullRestoreIsSaidToReplaceTheFeedback)
{
    // Pairs each scope with the words about feedback that its text must hold. The file name says
    // personal in all three cases, so the scope passed in is what selects the text.
    const struct {
        std::optional<BackupScope> scope;
        QString feedback;
    } cases[] = {
        {BackupScope::personal, QStringLiteral("Geri bildirimleriniz kişisel yedekte yoktur; olduğu gibi kalır, "
                                               "silinmez.")},
        {std::nullopt, QStringLiteral("kişisel yedekse yalnız kişisel modül kayıtlarınızı ve şerhlerinizi "
                                      "değiştirecek, yedekteki taslaklarınızı yedekteki haline döndürecek, geri "
                                      "bildirimlerinize dokunmayacak.")},
        {BackupScope::full, QStringLiteral("TÜM mevcut menüleri, içerikleri, geri bildirimleri ve kişisel modül "
                                           "kayıtlarını")},
    };
    for (const auto& c : cases) {
        const QString text = backupRestoreConfirmText(QStringLiteral("yedek_kisisel.zip"), c.scope);
        EXPECT_TRUE(text.contains(c.feedback)) << text.toStdString();
        // contains() minds case and endings: "geri bildirimlerinize dokunmayacak" may appear,
        // while "geri bildirimlerinizi" in the next check may not, though they differ in the last
        // letter alone.
        EXPECT_FALSE(text.contains(QStringLiteral("geri bildirimleriniz de"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("geri bildirimlerinizi"))) << text.toStdString();
    }
}

// A personal backup taken by hand with a password and picked from disk: the
// password first, then the question and the summary both say personal.
TEST_F(BackupRestoreScreenTest, APickedPasswordProtectedPersonalBackupIsConfirmedAsPersonal)
{
    logInTestUser();
    putRecord(kMenuBox, menuNode("m1"));
    const QString archive = runTask(buildBackupFile(tempDir() + QStringLiteral("/rudo_yedek_20261217_0130_kisisel.zip"),
                                                    QStringLiteral("Parola123"), BackupScope::personal));
    // Settles the premise before the screen is involved: opened with the password, the archive
    // states the personal scope.
    EXPECT_EQ(readDataJson(archive, "Parola123")["scope"], "personal");
    // The archive lies outside any destination, as none is set up here, so the screen gets it
    // through the file picker.
    setFilePickerOverride([&](const PickFileRequest&) -> std::optional<QString> { return archive; });
    // No password is stored in this test, so the prompt is needed. The count shows how often the
    // user would have had to type.
    int prompts = 0;
    setBackupPasswordPromptOverride([&](const QString&) -> std::optional<QString> {
        ++prompts;
        return QStringLiteral("Parola123");
    });
    auto* screen = open();
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("backup-restore-pick")), Qt::LeftButton);
    QDialog* confirm = openDialog(QStringLiteral("backup-restore-confirm"));
    ASSERT_NE(confirm, nullptr);
    const QString question = confirm->findChild<QLabel*>(QStringLiteral("dialogContent"))->text();
    EXPECT_TRUE(question.startsWith(QStringLiteral("Bu bir KİŞİSEL yedek."))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("TÜM mevcut menüleri")));
    QTest::mouseClick(buttonNamed(confirm, QStringLiteral("Geri Yükle")), Qt::LeftButton);
    QDialog* summary = openDialog(QStringLiteral("backup-message"), 20000);
    ASSERT_NE(summary, nullptr);
    const QString text = summary->findChild<QLabel*>(QStringLiteral("dialogContent"))->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Bu bir KİŞİSEL yedekti"))) << text.toStdString();
    EXPECT_EQ(prompts, 1); // the password typed for the question opens the restore too
    QTest::mouseClick(buttonNamed(summary, QStringLiteral("Tamam")), Qt::LeftButton);
    // The override refers to locals of this test, so it is taken out before they go.
    setFilePickerOverride({});
}

TEST_F(BackupRestoreScreenTest, ARefusedArchiveShowsTheSnackBarAndTheScreenStays)
{
    logInTestUser();
    // A zip that can be opened but holds no data.json. Its scope cannot be read, so the question
    // comes with the text for an unknown scope, and the refusal follows after it is confirmed.
    BackupZipJob job;
    job.zipPath = tempDir() + QStringLiteral("/el.zip");
    const QString loose = tempDir() + QStringLiteral("/x.txt");
    QFile f(loose);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    job.entries.emplace_back(QStringLiteral("files/x.txt"), loose);
    writeBackupZip(job);
    // Besides answering, the override checks what the screen asks for: the title and the zip
    // extension as the one filter.
    setFilePickerOverride([&](const PickFileRequest& request) -> std::optional<QString> {
        EXPECT_EQ(request.dialogTitle, QStringLiteral("Yedek Dosyasını Seç"));
        EXPECT_EQ(request.allowedExtensions, QStringList{"zip"});
        return job.zipPath;
    });
    auto* screen = open();
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("backup-restore-pick")), Qt::LeftButton);
    QDialog* confirm = openDialog(QStringLiteral("backup-restore-confirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("dialogContent"))->text(),
              backupRestoreConfirmText(QStringLiteral("el.zip"), std::nullopt));
    QTest::mouseClick(buttonNamed(confirm, QStringLiteral("Geri Yükle")), Qt::LeftButton);
    // The message comes through the event loop after the restore has failed, so it is waited for
    // with a long limit. The box was not filled earlier in this test, so the first text is the
    // refusal.
    EXPECT_TRUE(waitFor([&] { return !window.snack().isEmpty(); }, 20000));
    EXPECT_EQ(window.snack(), QStringLiteral("Geri yükleme başarısız: Geçersiz yedek dosyası: data.json bulunamadı."));
    EXPECT_TRUE(window.shell.snackBars()->isStaying());
    EXPECT_EQ(window.shell.currentPage(), screen);
    // A failed restore has to take its progress dialog down as well, or it would cover the screen
    // the user returns to.
    EXPECT_TRUE(noDialog(QStringLiteral("backup-progress")));
    setFilePickerOverride({});
}

// A backup another program packed again (AE-2), which no password opens, is
// refused as soon as it is picked: no password is asked for, no question put.
TEST_F(BackupRestoreScreenTest, ARepackedArchiveIsRefusedBeforeThePasswordAndTheQuestion)
{
    logInTestUser();
    putRecord(kMenuBox, menuNode("m1"));
    const QString archive = runTask(buildBackupFile(tempDir() + QStringLiteral("/rudo_yedek_20261217_0130.zip"),
                                                    QStringLiteral("Parola123"), BackupScope::full));
    // The predicate accepts each entry it is asked about, so the rewrite is not limited to some of
    // them. It works on the finished file, which is why the archive is built first.
    rewriteAesEntries(archive, [](const QByteArray&) { return true; });
    setFilePickerOverride([&](const PickFileRequest&) -> std::optional<QString> { return archive; });
    // The override would give the right password. A prompt that should not come is therefore
    // counted, and does not leave the test waiting at an open dialog.
    int prompts = 0;
    setBackupPasswordPromptOverride([&](const QString&) -> std::optional<QString> {
        ++prompts;
        return QStringLiteral("Parola123");
    });
    auto* screen = open();
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("backup-restore-pick")), Qt::LeftButton);
    // Ends with either outcome, the refusal or a question that should not be there. A wrong
    // question then fails the checks below without the full wait.
    EXPECT_TRUE(waitFor(
        [&] { return !window.snack().isEmpty() || !noDialog(QStringLiteral("backup-restore-confirm")); }, 20000));
    EXPECT_EQ(window.snack(), QStringLiteral("Geri yükleme başarısız: ") + kRepackedArchiveRefusal);
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(noDialog(QStringLiteral("backup-restore-confirm")));
    EXPECT_TRUE(window.shell.snackBars()->isStaying());
    EXPECT_EQ(window.shell.currentPage(), screen);
    EXPECT_TRUE(screenshots(&window.shell, QStringLiteral("backup_restore_repacked_refused")));
    setFilePickerOverride({});
}

TEST_F(BackupRestoreScreenTest, ThePasswordOfAnEncryptedBackupIsTypedStraightIntoItsField)
{
    logInTestUser();
    const QString ofis = folder("ofis");
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, ofis, true, true));
    putRecord(kMenuBox, menuNode("m1"));
    runTask(buildBackupFile(ofis + "/rudo_otomatik_yedek_20250301_0900.zip", QStringLiteral("Parola123"),
                            BackupScope::full));

    // Another window is activated just after the prompt shows.
    QWidget other;
    other.setObjectName(QStringLiteral("other-window"));
    other.resize(200, 100);
    other.show();
    LateActivation late(&other, QStringLiteral("backup-password-prompt"));
    // In place before the screen opens, as the filter has to see the prompt's Show event.
    qApp->installEventFilter(&late);
    // The password is asked first: the question then says what the archive replaces.
    auto* screen = open();
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("backup-restore-file")), Qt::LeftButton);
    QDialog* prompt = openDialog(QStringLiteral("backup-password-prompt"), 20000);
    // Its Show event is past once the prompt has been found, so the filter has done its work. It
    // goes before the first ASSERT that could end the test.
    qApp->removeEventFilter(&late);
    ASSERT_NE(prompt, nullptr);
    auto* field = prompt->findChild<QLineEdit*>(QStringLiteral("backup-prompt-password"));
    ASSERT_NE(field, nullptr);
    // Before the other window has been activated, the field could have the focus merely because
    // nothing had disturbed it yet.
    ASSERT_TRUE(waitFor([&] { return late.fired; }));
    // The field has the keyboard as the prompt opens: typing goes into it.
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == field; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    EXPECT_TRUE(screenshots(prompt, QStringLiteral("backup_restore_password_prompt")));
    // The keys go to whatever widget has the focus, not to the known field, as they would for a
    // user who starts typing.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Parola123"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QDialog* confirm = openDialog(QStringLiteral("backup-restore-confirm"), 20000);
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->findChild<QLabel*>(QStringLiteral("dialogContent"))
                    ->text()
                    .startsWith(QStringLiteral("Bu işlem, uygulamadaki TÜM mevcut menüleri")));
    QTest::mouseClick(buttonNamed(confirm, QStringLiteral("Geri Yükle")), Qt::LeftButton);
    // The test answers no second prompt, so the summary can come only if the password typed once
    // also serves the restore.
    QDialog* summary = openDialog(QStringLiteral("backup-message"), 20000);
    ASSERT_NE(summary, nullptr);
    QTest::mouseClick(buttonNamed(summary, QStringLiteral("Tamam")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return window.shell.depth() == 1; }));
}
