// The backup settings screen: what it shows for the stored settings, the
// manual backup to destinations and to a chosen file, adding, re-pointing and
// removing destinations, failing writes and the guest state.
#include "backup/auto_backup_settings_repository.h"
#include "backup/backup_password_store.h"
#include "backup/ui/backup_password_dialog.h"
#include "backup/ui/backup_settings_screen.h"
#include "backup_ui_support.h"
#include "common/failing_box.h"
#include "core/secure_store.h"
#include "core/tr_date.h"
#include "widgets/file_dialogs.h"
#include "widgets/style_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// GoogleTest builds the fixture's members before SetUp and destroys them after TearDown, so repo
// and window exist while no test box is open yet and again after the boxes are closed. Each test
// gets its own fixture object, and a screen made with open() belongs to that test alone.
class BackupSettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openBackupTestBoxes();
        applyTheme(1.0);
        // The fixed clock is what lets the tests compare exact names and texts: 10 March 2026,
        // 09:05 becomes 20260310 in a proposed file name, 20260310_0905 in an archive written to a
        // destination, and "10 Mart 2026 · 09:05" in the last backup row.
        TrClock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 5)));
    }
    void TearDown() override
    {
        // A failed ASSERT leaves its test at once and can leave a dialog open, so dialogs are
        // closed here, while the boxes are still there.
        closeDialogs();
        closeBackupTestBoxes();
    }

    // Creates the folder as well as naming it, so a destination built from it is found on disk.
    // Asking twice for the same name gives the same path. Tests that need a missing folder join
    // the path to tempDir() themselves.
    static QString folder(const QString& name)
    {
        const QString path = tempDir() + QStringLiteral("/") + name;
        QDir().mkpath(path);
        return path;
    }
    BackupSettingsScreen* open() { return window.open(new BackupSettingsScreen); }
    // Redraws replace the rows; the replaced ones stay hidden until deleted.
    static QString subtitleOf(QWidget* screen, const QString& row)
    {
        // Reads the state of this moment without waiting: a row that is not drawn yet gives an
        // empty string, which matches no expected subtitle. Wrap it in waitFor when a redraw is
        // still due. The row must hold a rowSubtitle label, because the lookup is used directly.
        for (QWidget* w : screen->findChildren<QWidget*>(row))
            if (w->isVisibleTo(screen))
                return w->findChild<QLabel*>(QStringLiteral("rowSubtitle"))->text();
        return {};
    }
    // Finds a visible child by type and object name, polling until it appears, and gives null when
    // the wait runs out. If several visible widgets share the name, the last one found is
    // returned, as the loop does not stop at a match.
    template <typename W = QWidget>
    static W* child(QWidget* screen, const QString& name)
    {
        W* found = nullptr;
        waitFor([&] {
            // Reset on every poll, so a widget seen in an earlier round and replaced since is not
            // handed out.
            found = nullptr;
            for (W* w : screen->findChildren<W*>(name))
                if (w->isVisibleTo(screen))
                    found = w;
            return found != nullptr;
        });
        return found;
    }
    // Clicks 10 pixels from the left edge at half height, so a row 48 high is hit at (10, 24);
    // without a point QTest would click the centre. The widget must not be null, since its height
    // is read first.
    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, w->height() / 2)); }

    AutoBackupSettingsRepository repo;
    ShellWindow window;
};

} // namespace

TEST_F(BackupSettingsScreenTest, WithoutManualDestinationsABackupGoesToAChosenFile)
{
    logInTestUser();
    // The last two arguments are the manual and the automatic switch. With both off the
    // destination is stored but takes no part in a backup, so "backup-now" has to ask for a file
    // and the automatic rows are absent.
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, folder("ofis"), false, false));
    auto* screen = open();
    EXPECT_EQ(subtitleOf(screen, QStringLiteral("backup-now")),
              QStringLiteral("Tüm menü, içerik ve belgeleri tek bir .zip dosyasına kaydeder"));
    // findChild also returns hidden widgets and does not wait, so null here means the row was not
    // built at all, which is stricter than not being visible.
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("backup-auto-now")), nullptr);
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("backup-frequency")), nullptr);

    // An empty answer plays the user cancelling the file dialog. The override captures it by
    // reference, so assigning a path later changes what the next tap receives without installing
    // the override again.
    std::optional<QString> answer;
    QStringList asked;
    setFileSaverOverride([&](const SaveFileRequest& request) {
        asked << request.suggestedName;
        EXPECT_EQ(request.mimeType, QStringLiteral("application/zip"));
        // The dialog is asked only for a place: no archive content comes with the request, and the
        // finished archive is later read from the path that was answered.
        EXPECT_TRUE(request.bytes.isEmpty());
        return answer;
    });
    tap(child(screen, QStringLiteral("backup-now")));
    ASSERT_TRUE(waitFor([&] { return !asked.isEmpty(); }, 20000));
    EXPECT_EQ(asked[0], QStringLiteral("rudo_yedek_20260310.zip"));
    // The absence of a message cannot be waited for, so events run for a moment to give a wrong
    // one the chance to appear. A cancelled choice must leave neither a message nor a backup time.
    processEventsFor(50);
    EXPECT_TRUE(window.snack().isEmpty());
    EXPECT_FALSE(repo.lastBackupAt());

    // A published document stays out of the backup; its size is given in KB, not "0 MB".
    putRecord(kMenuBox, menuNode("pub", nullptr, true));
    putRecord(
        kContentBox,
        contentItem("i1", "pub", DocumentStore::put(QByteArray(700, 'p'), QStringLiteral("a.pdf")).toStdString()));
    // From here the dialog answers with a path. The document of 700 bytes hangs under the
    // published node "pub", so the message has to count it as 1 file and show its size as 1 KB.
    answer = tempDir() + QStringLiteral("/secilen.zip");
    tap(child(screen, QStringLiteral("backup-now")));
    ASSERT_TRUE(waitFor([&] { return !window.snack().isEmpty(); }, 20000));
    EXPECT_EQ(window.snack(), QStringLiteral("Yedek kaydedildi: ") + *answer
                                  + QStringLiteral("\nYayınlanmış belgeler (1 dosya · 1 KB) yedeğe alınmadı; veri "
                                                   "paketinden gelirler."));
    // value(0) gives an empty string for an empty list, so an archive without entries fails the
    // comparison instead of stopping the run. The data file has to be the first entry.
    EXPECT_EQ(entryNames(readZip(*answer)).value(0), QStringLiteral("data.json"));
    EXPECT_EQ(repo.lastBackupAt(), TrClock::now());
    EXPECT_TRUE(noWorkFolderLeft());

    // A failure stays on screen until closed: it can name sections and steps to follow.
    answer = tempDir() + QStringLiteral("/yok/secilen.zip");
    // The folder "yok" was not created, so the archive cannot be written there. The wait looks for
    // the failure prefix, because a non-empty message could still be the earlier success.
    tap(child(screen, QStringLiteral("backup-now")));
    ASSERT_TRUE(waitFor([&] { return window.snack().startsWith(QStringLiteral("Yedekleme başarısız: ")); }, 20000));
    EXPECT_TRUE(window.shell.snackBars()->isStaying());
    window.shell.snackBars()->hideMessage();

    // A personal archive is proposed under a name that says so.
    box(kTestDataPackMetaBox)->put(QStringLiteral("installedVersion"), "2026.01");
    // With an installed version recorded, the backup to a chosen file becomes a personal one: the
    // proposed name gains "_kisisel" and the scope in the data is "personal". The automatic backup
    // in a later test stays full under the same condition.
    answer = tempDir() + QStringLiteral("/kisisel.zip");
    // Emptied so that the whole list can be compared afterwards, which also proves that the dialog
    // was opened just once for this backup.
    asked.clear();
    tap(child(screen, QStringLiteral("backup-now")));
    ASSERT_TRUE(waitFor([&] { return window.snack().contains(QStringLiteral("Kişisel yedek")); }, 20000));
    EXPECT_EQ(asked, QStringList{"rudo_yedek_20260310_kisisel.zip"});
    EXPECT_EQ(readDataJson(*answer)["scope"], "personal");
    // The screen that is already open has to pick up the changed scope by itself, so the text is
    // polled and nothing is reopened.
    EXPECT_TRUE(waitFor([&] {
        return subtitleOf(screen, QStringLiteral("backup-now"))
               == QStringLiteral("Kendi verilerinizi (kayıtlar, şerhler, taslaklar) tek bir .zip dosyasına kaydeder; "
                                 "referans içerik veri paketinden gelir");
    }));

    // With a location for the backups taken by hand, the line still says what they hold.
    repo.updateDestination(
        BackupDestination("o", "Ofis", BackupDestinationKind::computer, folder("ofis"), true, false));
    // The stored destination "o" has just been replaced under the same id with its manual switch
    // on. A newly built screen shows the line for that case, which names the location and its
    // count.
    screen = open();
    EXPECT_EQ(subtitleOf(screen, QStringLiteral("backup-now")),
              QStringLiteral("Kendi verilerinizi (kayıtlar, şerhler, taslaklar) 1 konuma kaydeder: Ofis; referans "
                             "içerik veri paketinden gelir"));
}

TEST_F(BackupSettingsScreenTest, AManualBackupReportsEachDestinationAndAMissingFolder)
{
    logInTestUser();
    const QString ofis = folder("ofis");
    // Joined by hand and not created, so "Ev" is a stored destination whose folder does not exist,
    // next to "Ofis", whose folder does.
    const QString gone = tempDir() + QStringLiteral("/ev");
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, ofis, true, false));
    repo.addDestination(BackupDestination("e", "Ev", BackupDestinationKind::external, gone, true, false));
    auto* screen = open();
    EXPECT_EQ(subtitleOf(screen, QStringLiteral("backup-now")),
              QStringLiteral("Tüm menü, içerik ve belgeleri 2 konuma birden kaydeder: Ofis, Ev"));
    QLabel* missing = child<QLabel>(screen, QStringLiteral("backup-dest-missing-e"));
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->text().startsWith(QStringLiteral("Bulunamadı: ") + gone + QStringLiteral(" — bağlı/açık mı")));
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("backup-dest-missing-o")), nullptr);
    // The object name of the "exists" label holds both the id and the path, so finding it proves
    // which path was checked. The "missing" label carries only the id.
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("backup-dest-exists-o-") + ofis), nullptr);
    EXPECT_TRUE(screenshots(screen, QStringLiteral("backup_settings_destinations")));

    tap(child(screen, QStringLiteral("backup-now")));
    QDialog* results = openDialog(QStringLiteral("backup-results"), 20000);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->findChild<QWidget*>(QStringLiteral("backup-result-o"))
                  ->findChild<QLabel*>("backup-result-text")
                  ->text(),
              QStringLiteral("Ofis: kaydedildi"));
    // A destination that fails does not stop the others: "Ofis" is saved, and "Ev" gets its own
    // line with the reason, the path that was looked for and what to do about it.
    EXPECT_EQ(results->findChild<QWidget*>(QStringLiteral("backup-result-e"))
                  ->findChild<QLabel*>("backup-result-text")
                  ->text(),
              QStringLiteral("Ev: \"Ev\" klasörü bulunamadı (") + gone
                  + QStringLiteral("). Bağlı/açık mı ya da yolu değişmiş mi kontrol edin; gerekirse konumun yolunu "
                                   "güncelleyin."));
    EXPECT_TRUE(screenshots(results, QStringLiteral("backup_settings_results")));
    QTest::mouseClick(buttonNamed(results, QStringLiteral("Tamam")), Qt::LeftButton);
    // Comparing the whole folder listing proves that one archive was written and no partial file
    // stayed beside it. Unlike the name proposed for a chosen file, this one carries the time.
    EXPECT_EQ(QDir(ofis).entryList(QDir::Files), QStringList{"rudo_yedek_20260310_0905.zip"});
    // One successful destination out of two is enough for the backup time to be recorded.
    EXPECT_EQ(repo.lastBackupAt(), TrClock::now());
}

TEST_F(BackupSettingsScreenTest, TheAutomaticRowsFollowTheSwitchesAndShimdiAlWritesAnAutomaticBackup)
{
    logInTestUser();
    const QString ofis = folder("ofis");
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, ofis, true, false));
    auto* screen = open();
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("backup-auto-now")), nullptr);
    // Only the manual switch was on, so the automatic rows were missing. This tick has to be
    // stored and also has to make the frequency and "backup-auto-now" rows appear on the open
    // screen.
    tap(child<QCheckBox>(screen, QStringLiteral("backup-dest-auto-o")));
    ASSERT_TRUE(waitFor([&] { return repo.destinations()[0].autoEnabled(); }));
    auto* combo = child<QComboBox>(screen, QStringLiteral("backup-frequency"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Haftalık"));
    // A second combo box is styled here as the reference, so the check follows the shared helper
    // when its style changes instead of repeating the style text.
    QComboBox filled;
    styleFilledComboBox(&filled);
    EXPECT_EQ(combo->styleSheet(), filled.styleSheet()); // the one look of the drop-downs
    EXPECT_EQ(subtitleOf(screen, QStringLiteral("backup-last-row")), QStringLiteral("Henüz yedek alınmadı"));
    // Emits the signal directly, because Qt sends activated only for a choice by the user and
    // setCurrentIndex would not trigger it. Entry 0 has to store a frequency of 1 day.
    combo->activated(0);
    EXPECT_TRUE(waitFor([&] { return repo.frequencyDays() == 1; }));

    // With a data pack installed "Şimdi Al" still writes a full backup under
    // its unmarked name: the pack's menus are in it.
    putRecord(kMenuBox, menuNode("paket"));
    box(kTestDataPackMetaBox)->put(QStringLiteral("installedVersion"), "2026.01");
    tap(child(screen, QStringLiteral("backup-auto-now")));
    QDialog* results = openDialog(QStringLiteral("backup-results"), 20000);
    ASSERT_NE(results, nullptr);
    QTest::mouseClick(buttonNamed(results, QStringLiteral("Tamam")), Qt::LeftButton);
    // The name differs from a manual backup's by "otomatik", and it has no "_kisisel" although a
    // data pack is recorded as installed.
    EXPECT_EQ(QDir(ofis).entryList(QDir::Files), QStringList{"rudo_otomatik_yedek_20260310_0905.zip"});
    const Record data = readDataJson(ofis + QStringLiteral("/rudo_otomatik_yedek_20260310_0905.zip"));
    EXPECT_EQ(data["scope"], "full");
    // The size is asserted before the first element is read, so a missing menu ends the test here
    // instead of in an invalid access.
    ASSERT_EQ(data["menuNodes"].size(), 1u);
    EXPECT_EQ(data["menuNodes"][0]["id"], "paket");
    EXPECT_TRUE(waitFor([&] {
        return subtitleOf(screen, QStringLiteral("backup-last-row")) == QStringLiteral("10 Mart 2026 · 09:05");
    }));
    EXPECT_FALSE(repo.lastAutoError());
}

// The row holds the last backup of any kind, so a backup taken by hand shows
// there under a title that does not call it automatic.
TEST_F(BackupSettingsScreenTest, TheLastBackupRowShowsABackupTakenByHand)
{
    logInTestUser();
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, folder("ofis"), true, true));
    auto* screen = open();
    // Looks the row up again on each call, since a redraw after the backup may have replaced the
    // widget that an earlier call returned.
    const auto lastRowTitle = [&] {
        return child(screen, QStringLiteral("backup-last-row"))->findChild<QLabel*>(QStringLiteral("rowTitle"))->text();
    };
    EXPECT_EQ(lastRowTitle(), QStringLiteral("Son Yedek"));
    EXPECT_EQ(subtitleOf(screen, QStringLiteral("backup-last-row")), QStringLiteral("Henüz yedek alınmadı"));

    tap(child(screen, QStringLiteral("backup-now")));
    QDialog* results = openDialog(QStringLiteral("backup-results"), 20000);
    ASSERT_NE(results, nullptr);
    QTest::mouseClick(buttonNamed(results, QStringLiteral("Tamam")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] {
        return subtitleOf(screen, QStringLiteral("backup-last-row")) == QStringLiteral("10 Mart 2026 · 09:05");
    }));
    EXPECT_EQ(lastRowTitle(), QStringLiteral("Son Yedek"));
    EXPECT_TRUE(screenshots(screen, QStringLiteral("backup_settings_last_backup")));
}

TEST_F(BackupSettingsScreenTest, AddingARepointingAndRemovingDestinations)
{
    logInTestUser();
    auto* screen = open();
    QStringList titles;
    // The folder picker's answer, captured by reference like the list of titles. The test changes
    // it between steps: a folder means chosen, empty means cancelled.
    std::optional<QString> folderAnswer = folder("flash");
    setFolderPickerOverride([&](const QString& title) {
        titles << title;
        return folderAnswer;
    });

    tap(child<QPushButton>(screen, QStringLiteral("backup-dest-add")));
    auto* dialog = openDialog<AddBackupDestinationDialog>(QStringLiteral("backup-dest-add-dialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelField()->text(), QStringLiteral("Bulut Hesabı"));
    EXPECT_TRUE(screenshots(dialog, QStringLiteral("backup_settings_add_dialog")));
    // While the label is still the suggested one, picking another kind replaces it with that
    // kind's suggestion: "Bulut Hesabı" becomes "Harici Disk".
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("backup-dest-kind-external")), Qt::LeftButton);
    EXPECT_EQ(dialog->labelField()->text(), QStringLiteral("Harici Disk"));
    // A label of blanks only counts as empty, so Next must keep the dialog open and no folder is
    // asked for.
    dialog->labelField()->setText(QStringLiteral("   "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("backup-dest-next")), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    // Once the user has typed a label, changing the kind leaves it alone, blanks included. They
    // are trimmed on the way out: "  USB Bellek " is stored as "USB Bellek", and the folder
    // picker's title uses the trimmed form too.
    dialog->labelField()->setText(QStringLiteral("  USB Bellek "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("backup-dest-kind-computer")), Qt::LeftButton);
    EXPECT_EQ(dialog->labelField()->text(), QStringLiteral("  USB Bellek "));
    EXPECT_EQ(dialog->kind(), BackupDestinationKind::computer);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("backup-dest-next")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return repo.destinations().size() == 1; }));
    const BackupDestination added = repo.destinations()[0];
    EXPECT_EQ(titles, QStringList{"USB Bellek İçin Klasör Seç"});
    EXPECT_EQ(added.label(), QStringLiteral("USB Bellek"));
    EXPECT_EQ(added.kind(), BackupDestinationKind::computer);
    EXPECT_EQ(added.path(), *folderAnswer);
    // A new destination starts with manual backups on and automatic ones off, so automatic backups
    // begin only after the user ticks them.
    EXPECT_TRUE(added.manualEnabled());
    EXPECT_FALSE(added.autoEnabled());
    EXPECT_EQ(added.id().size(), 36);

    const QString id = added.id();
    // The id is made when the destination is added, so the widget names are built from it. This
    // waits for the row to be drawn, as the findChild calls below do not wait.
    ASSERT_NE(child(screen, QStringLiteral("backup-dest-row-") + id), nullptr);
    // Cancelling the picker while re-pointing must keep the stored path. The title still has to be
    // recorded, which shows that the picker was really opened.
    folderAnswer = std::nullopt;
    screen->findChild<QAction*>(QStringLiteral("backup-dest-update-") + id)->trigger();
    processEventsFor(50);
    EXPECT_EQ(titles.last(), QStringLiteral("USB Bellek İçin Yeni Klasör Seç"));
    EXPECT_EQ(repo.destinations()[0].path(), added.path());
    folderAnswer = folder("yeni");
    // The action is looked up afresh, because it may belong to a row that was redrawn in the
    // meantime.
    screen->findChild<QAction*>(QStringLiteral("backup-dest-update-") + id)->trigger();
    ASSERT_TRUE(waitFor([&] { return repo.destinations()[0].path() == *folderAnswer; }));
    // The path is part of this label's name, so finding it proves that the row was redrawn for the
    // new folder and that the folder was found.
    EXPECT_NE(child(screen, QStringLiteral("backup-dest-exists-") + id + QStringLiteral("-") + *folderAnswer), nullptr);

    // The delete action is searched under the row's menu button and triggered directly, so no
    // popup menu has to be opened.
    child<QToolButton>(screen, QStringLiteral("backup-dest-menu-") + id)
        ->findChild<QAction*>(QStringLiteral("backup-dest-delete-") + id)
        ->trigger();
    QDialog* confirm = openDialog(QStringLiteral("backup-dest-remove-confirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("dialogContent"))->text(),
              QStringLiteral("\"USB Bellek\" yedekleme konumlarından kaldırılsın mı? Daha önce oraya yazılmış yedek "
                             "dosyaları silinmez."));
    QTest::mouseClick(buttonNamed(confirm, QStringLiteral("Kaldır")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return repo.destinations().isEmpty(); }));
    EXPECT_TRUE(screenshots(screen, QStringLiteral("backup_settings_empty")));
}

TEST_F(BackupSettingsScreenTest, AFailingTickShowsTheGuardAndTheStoredState)
{
    logInTestUser();
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, folder("ofis"), true, false));
    auto* screen = open();
    // Installed only after the destination is stored and the screen is open, so that the write
    // made by the tick is the one that fails.
    FailingBox::install(kAutoBackupSettingsBox);
    tap(child<QCheckBox>(screen, QStringLiteral("backup-dest-manual-o")));
    ASSERT_TRUE(waitFor([&] { return !window.snack().isEmpty(); }));
    EXPECT_EQ(window.snack(), QStringLiteral("Yedekleme konumu kaydedilemedi: Disk dolu."));
    // The tap switched the box off, but the stored value is still on, so the screen has to show it
    // ticked again. The checkbox is looked up inside the poll because a redraw can replace it; the
    // local name hides the box() helper here.
    EXPECT_TRUE(waitFor([&] {
        auto* box = child<QCheckBox>(screen, QStringLiteral("backup-dest-manual-o"));
        return box && box->isChecked();
    }));
}

TEST_F(BackupSettingsScreenTest, AGuestCanChangeNothing)
{
    // Storing through the repository works without a login, which lets the test prepare a
    // destination for a guest. Both switches are on so that every control in the list below is
    // drawn and can be checked as disabled.
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, folder("ofis"), true, true));
    auto* screen = open();
    EXPECT_TRUE(
        showsText(screen, QStringLiteral("Yedek almak ve yedekleme ayarlarını değiştirmek için giriş yapmalısınız.")));
    for (const char* name : {"backup-now", "backup-password", "backup-dest-menu-o", "backup-dest-manual-o",
                             "backup-dest-auto-o", "backup-dest-add", "backup-frequency", "backup-auto-now"})
        EXPECT_FALSE(child(screen, QString::fromLatin1(name))->isEnabled()) << name;
    // The restore row is tested by its effect and not by its enabled state: after a guest's tap
    // the settings screen must still be the current page.
    tap(child(screen, QStringLiteral("backup-restore")));
    processEventsFor(50);
    EXPECT_EQ(window.shell.currentPage(), screen);
    EXPECT_TRUE(screenshots(screen, QStringLiteral("backup_settings_guest")));

    logInTestUser();
    // Logging in while the screen is open has to enable its controls without reopening it.
    EXPECT_TRUE(waitFor([&] { return child(screen, QStringLiteral("backup-now"))->isEnabled(); }));
    tap(child(screen, QStringLiteral("backup-restore")));
    EXPECT_TRUE(waitFor([&] { return window.shell.currentPage() != screen; }));
    EXPECT_EQ(window.shell.currentPage()->objectName(), QStringLiteral("backupRestoreScreen"));
    window.shell.pop();
    EXPECT_TRUE(waitFor([&] { return window.shell.currentPage() == screen; }));
}

TEST_F(BackupSettingsScreenTest, ThePasswordRowFollowsTheStore)
{
    logInTestUser();
    auto* screen = open();
    // The password state is read after the screen opens, so the row's text is checked only once
    // that reading is done.
    ASSERT_TRUE(waitFor([&] { return screen->passwordRead(); }));
    EXPECT_EQ(subtitleOf(screen, QStringLiteral("backup-password")),
              QStringLiteral("Kapalı: yedek .zip dosyaları şifresiz, kopyalayan herkes açabilir"));
    // Stands in for the password dialog and answers at once. The keychain works in this test, so
    // the password can be kept and the row has to switch from "Kapalı" to "Açık".
    setBackupPasswordDialogOverride([](const QString&, bool) { return std::optional(QStringLiteral("Parola123")); });
    tap(child(screen, QStringLiteral("backup-password")));
    EXPECT_TRUE(waitFor([&] {
        return subtitleOf(screen, QStringLiteral("backup-password"))
               == QStringLiteral("Açık: yedek .zip dosyaları AES ile şifreleniyor");
    }));
}

TEST_F(BackupSettingsScreenTest, WithoutAKeychainEachBackupAsksItsPasswordAndKeepsItNowhere)
{
    logInTestUser();
    const QString ofis = folder("ofis");
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, ofis, false, true));
    // A personal record: a plain backup would be refused.
    box(QStringLiteral("be_banks"))->put(QStringLiteral("b"), Record{{"id", "b"}, {"name", "Ziraat"}});
    // Set before the screen is opened, because the screen finds out on opening whether the
    // keychain can be used.
    keychain().failing = true;
    auto* screen = open();
    ASSERT_TRUE(waitFor([&] { return screen->passwordRead(); }));
    EXPECT_FALSE(screen->keychainUsable());
    EXPECT_EQ(subtitleOf(screen, QStringLiteral("backup-password")),
              QStringLiteral("Sistem anahtarlığı yok: parola saklanamaz. Kişisel kayıtlar yedeğe girdiğinde burada "
                             "alınan her yedekte parola sorulur ve yedek AES ile şifrelenir."));
    QLabel* autoNote = child<QLabel>(screen, QStringLiteral("backup-auto-keyring"));
    ASSERT_NE(autoNote, nullptr);
    EXPECT_TRUE(autoNote->text().startsWith(QStringLiteral("Otomatik yedek parolayı soramaz; saklamak için de sistem "
                                                           "anahtarlığı gerekir")));
    EXPECT_TRUE(screenshots(screen, QStringLiteral("backup_settings_no_keyring")));

    QStringList titles;
    // Empty at first, which plays the user cancelling the password dialog; it gets a password
    // before the next tap.
    std::optional<QString> typed;
    setBackupPasswordDialogOverride([&](const QString& title, bool canRemove) {
        titles << title;
        // No password is stored, so the dialog must not offer to remove one.
        EXPECT_FALSE(canRemove);
        return typed;
    });
    // Cancelled: nothing is built or recorded.
    tap(child(screen, QStringLiteral("backup-auto-now")));
    ASSERT_TRUE(waitFor([&] { return titles.size() == 1; }));
    processEventsFor(50);
    EXPECT_EQ(titles[0], QStringLiteral("Bu Yedeğin Parolası"));
    EXPECT_TRUE(QDir(ofis).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(window.snack().isEmpty());
    EXPECT_FALSE(repo.lastBackupAt());

    // "Şimdi Al" with a typed password: an AES archive; the password is kept nowhere.
    typed = QStringLiteral("Parola123");
    tap(child(screen, QStringLiteral("backup-auto-now")));
    QDialog* results = openDialog(QStringLiteral("backup-results"), 20000);
    ASSERT_NE(results, nullptr);
    QTest::mouseClick(buttonNamed(results, QStringLiteral("Tamam")), Qt::LeftButton);
    const QString archive = ofis + QStringLiteral("/rudo_otomatik_yedek_20260310_0905.zip");
    const std::vector<ZipEntryRead> entries = readZip(archive);
    // Without this check an archive with no entries would pass the loop below, which tests nothing
    // when the list is empty.
    ASSERT_FALSE(entries.empty());
    for (const ZipEntryRead& e : entries)
        EXPECT_TRUE(e.encrypted) << e.name.toStdString();
    EXPECT_FALSE(keychain().entries.contains(SecureBackupPasswordStore::kKeychainEntry));
    // Compared as "not true", so a missing flag and a stored false both pass.
    EXPECT_NE(box(kSettingsBox)->get(SecureBackupPasswordStore::kFlagKey), Record(true));
    EXPECT_EQ(repo.lastBackupAt(), TrClock::now());

    // To a chosen file (no manual destination): asked the same way.
    setFileSaverOverride(
        [](const SaveFileRequest&) { return std::optional(tempDir() + QStringLiteral("/secilen.zip")); });
    // The automatic backup reported through its dialog and left the message empty, so the first
    // message to appear belongs to this backup.
    tap(child(screen, QStringLiteral("backup-now")));
    ASSERT_TRUE(waitFor([&] { return !window.snack().isEmpty(); }, 20000));
    // One password question for each attempt: the cancelled one, the automatic one and this one.
    // The password typed before was not reused.
    EXPECT_EQ(titles.size(), 3);
    EXPECT_TRUE(readZip(tempDir() + QStringLiteral("/secilen.zip")).front().encrypted);

    // The restore refuses another password and opens it with the same one,
    // also with a flag that says a password is kept in the missing keychain.
    box(kSettingsBox)->put(SecureBackupPasswordStore::kFlagKey, true);
    // Removes the record that the archive holds, so its return can come only from the restore.
    box(QStringLiteral("be_banks"))->clear();
    QStringList prompts;
    // Each prompt takes the first answer off the list, so there must be at least as many answers
    // as prompts. Here the wrong password leads to a second prompt, which is cancelled, and the
    // restore reports false.
    std::vector<std::optional<QString>> answers{QStringLiteral("Yanlis123"), std::nullopt};
    setBackupPasswordPromptOverride([&](const QString& message) {
        prompts << message;
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    EXPECT_FALSE(runTask(restoreBackupFileAskingPassword(screen, archive)));
    EXPECT_EQ(prompts, (QStringList{"Bu yedek parolalı. Yedek parolasını girin.", "Parola yanlış. Yeniden deneyin."}));
    EXPECT_TRUE(box(QStringLiteral("be_banks"))->isEmpty());
    answers = {QStringLiteral("Parola123")};
    EXPECT_TRUE(runTask(restoreBackupFileAskingPassword(screen, archive)));
    EXPECT_EQ(box(QStringLiteral("be_banks"))->get(QStringLiteral("b")), (Record{{"id", "b"}, {"name", "Ziraat"}}));
}

// A damaged box refuses every backup before a password is asked: without a
// keychain, neither the password row nor the automatic rows promise an ask.
TEST_F(BackupSettingsScreenTest, WithADamagedBoxAndNoKeychainNoRowPromisesAPasswordAsk)
{
    box(QStringLiteral("be_loans"))->put(QStringLiteral("l"), Record{{"id", "l"}});
    // The record is stored first so that the box has a file to damage; reopening then meets the
    // damaged file. The assertion that follows makes sure the box is reported as locked, as the
    // texts below depend on it.
    reopenWithDamagedFiles({QStringLiteral("be_loans")});
    ASSERT_EQ(PersonalBoxes::last().locked, QStringList{"be_loans"});
    logInTestUser();
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, folder("ofis"), false, true));
    keychain().failing = true;
    auto* screen = open();
    ASSERT_TRUE(waitFor([&] { return screen->passwordRead(); }));
    EXPECT_EQ(subtitleOf(screen, QStringLiteral("backup-password")),
              QStringLiteral("Sistem anahtarlığı yok: parola saklanamaz. Kişisel veriler açılamadığı için şu an yedek "
                             "alınmıyor, parola da sorulmuyor. Kayıtlar silinmedi; nasıl geri alınacağı en üstteki "
                             "uyarıda yazıyor."));
    QLabel* autoNote = child<QLabel>(screen, QStringLiteral("backup-auto-keyring"));
    ASSERT_NE(autoNote, nullptr);
    // Compared in full, unlike in the test without damage, because the ending is what changes: it
    // says that no backup is taken, automatic or by hand.
    EXPECT_EQ(autoNote->text(), QStringLiteral("Otomatik yedek parolayı soramaz; saklamak için de sistem anahtarlığı "
                                               "gerekir ve bu oturumda anahtarlık yok. Kişisel veriler açılamadığı "
                                               "için şu an otomatik de elle de yedek alınmıyor."));
    EXPECT_TRUE(screenshots(screen, QStringLiteral("backup_settings_damaged_box_no_keyring")));
}

// A damaged box refuses every backup, whatever the password: with a keychain
// the automatic backup's warning names the damaged section and says that no
// backup is taken until it is resolved (never that a password would help),
// and the backup row promises no backup, keychain or not.
TEST_F(BackupSettingsScreenTest, WithADamagedBoxNoRowPromisesABackupAPasswordWouldBring)
{
    box(QStringLiteral("be_loans"))->put(QStringLiteral("l"), Record{{"id", "l"}});
    reopenWithDamagedFiles({QStringLiteral("be_loans")});
    ASSERT_EQ(PersonalBoxes::last().locked, QStringList{"be_loans"});
    logInTestUser();
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, folder("ofis"), true, true));
    const QString refused = QStringLiteral(
        "Otomatik yedek alınamıyor: kişisel veriler açılamadığı için bu giderilene kadar otomatik de "
        "elle de yedek alınmıyor. Açılamayan bölümün kayıtları yedekte eksik kalırdı; eksik yedek, o kayıtları "
        "taşıyan önceki yedeklerinizin yerine geçebilirdi. Kayıtları "
        "açılamayan bölüm: Banka Kredi Takibim (kayıt dosyası bozuk). Kayıtlar silinmedi; nasıl geri "
        "alınacağı en üstteki uyarıda yazıyor.");
    // The table varies what might seem to matter (keychain, password, other records) to show that
    // none of it lifts the refusal. Only the place of the automatic warning differs: three cases
    // show the red text, the one without a keychain shows the keyring note.
    const struct {
        const char* name;
        bool keychain;
        bool password;
        bool otherRecords; // records of a sound personal box go in
        QString blocked;   // the red warning; empty: none (the keyring note stands instead)
    } cases[] = {
        {"no password", true, false, true, refused},
        {"password set", true, true, true, refused},
        {"nothing else to back up", true, false, false, refused},
        {"no keychain", false, false, true, QString()},
    };
    for (const auto& c : cases) {
        keychain().failing = !c.keychain;
        // State carries over between rounds, so the password is written or cleared explicitly:
        // "nothing else to back up" must not inherit the one from "password set". With a failing
        // keychain the write is skipped.
        if (c.keychain)
            runTask(
                backupPasswordStore().write(c.password ? std::optional(QStringLiteral("Parola123")) : std::nullopt));
        if (c.otherRecords)
            box(QStringLiteral("be_banks"))->put(QStringLiteral("b"), Record{{"id", "b"}, {"name", "Ziraat"}});
        else
            box(QStringLiteral("be_banks"))->clear();
        auto* screen = open();
        ASSERT_TRUE(waitFor([&] { return screen->passwordRead(); })) << c.name;
        // Runs the pending deletions, so that rows replaced by a redraw are gone before the labels
        // are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(subtitleOf(screen, QStringLiteral("backup-now")),
                  QStringLiteral("Kişisel veriler açılamadığı için bu giderilene kadar yedek alınmıyor. Kayıtlar "
                                 "silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor."))
            << c.name;
        // Collects the text of every visible label with this name, so a warning that is drawn
        // twice fails the comparison as well as a missing one.
        const auto shown = [screen](const char* key) {
            QStringList texts;
            for (QLabel* l : screen->findChildren<QLabel*>(QString::fromLatin1(key)))
                if (l->isVisibleTo(screen))
                    texts << l->text();
            return texts;
        };
        EXPECT_EQ(shown("backup-auto-blocked"), c.blocked.isEmpty() ? QStringList() : QStringList{c.blocked}) << c.name;
        EXPECT_EQ(shown("backup-auto-keyring").size(), c.keychain ? 0 : 1) << c.name;
        if (QString(c.name) == QStringLiteral("no password")) {
            EXPECT_TRUE(screenshots(screen, QStringLiteral("backup_settings_damaged_box_keyring")));
        }
        // Takes this round's screen off the shell before the next round opens its own.
        window.shell.pop();
    }
}

TEST_F(BackupSettingsScreenTest, WithAKeychainButNoPasswordTheScreenSaysTheAutomaticBackupWillStop)
{
    logInTestUser();
    repo.addDestination(BackupDestination("o", "Ofis", BackupDestinationKind::computer, folder("ofis"), false, true));
    // The personal record is what makes a password necessary. The keychain works but holds none,
    // so the warning asks for a password here, unlike the one for a damaged box.
    box(QStringLiteral("be_banks"))->put(QStringLiteral("b"), Record{{"id", "b"}, {"name", "Ziraat"}});
    auto* screen = open();
    ASSERT_TRUE(waitFor([&] { return screen->passwordRead(); }));
    ASSERT_TRUE(screen->keychainUsable());
    QLabel* note = child<QLabel>(screen, QStringLiteral("backup-auto-blocked"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(),
              QStringLiteral("Otomatik yedek alınamıyor: kişisel kayıtlar (mali/personel/hasta/şifre "
                             "kasası) yedeğe girdiği için yedek parolası gerekiyor ve henüz "
                             "belirlenmedi. Ayarlar ve Yetkilendirme > Yedekleme > Yedek parolası ile bir parola "
                             "belirleyin; parolasız yedekte bu kayıtlar korunmasız kalır."));
    EXPECT_TRUE(screenshots(screen, QStringLiteral("backup_settings_auto_blocked")));

    // With a password the automatic backup runs: no note.
    runTask(backupPasswordStore().write(QStringLiteral("Parola123")));
    // The password went straight into the store, past the screen, so a new screen is opened to
    // read it.
    window.shell.pop();
    screen = open();
    ASSERT_TRUE(waitFor([&] { return screen->passwordRead(); }));
    // Drawn as soon as the password is read; the replaced body goes now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Passes when no such label exists and also when one exists but is hidden; only a visible
    // warning fails.
    for (QLabel* l : screen->findChildren<QLabel*>(QStringLiteral("backup-auto-blocked")))
        EXPECT_FALSE(l->isVisibleTo(screen));
}
