// The data-health page over real boxes in the test's documents folder: the six
// checks from stored data, the storage row and the compaction notices.
#include "backup/backup_boxes.h"
#include "backup/backup_errors.h"
#include "backup/backup_password_store.h"
#include "common/personal_box_reports.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/secure_store.h"
#include "core/service_registry.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "datapacks/data_health_sources.h"
#include "datapacks/ui/data_health_screen.h"
#include "reference/code_list_store.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>

using namespace rudo;

namespace {

// All ages on the page are counted from this moment: a backup at 08:15 on the same day is "bugün",
// one from 5 March is 7 days old, and one from 20 February is 20 days old (8 days left in February
// plus 12 in March).
const QDateTime kScreenNow(QDate(2026, 3, 12), QTime(10, 30));

using test::applyTheme;

// Without a parent the menu is a top-level one.
MenuNode menu(const QString& id, const QString& title, std::optional<QString> parent = {})
{
    MenuNode n;
    n.id = id;
    n.title = title;
    n.parentId = std::move(parent);
    return n;
}

ContentItem note(const QString& id, const QString& menuId, int length, std::optional<QString> source = {},
                 std::optional<QString> review = {})
{
    ContentItem c;
    c.id = id;
    c.menuNodeId = menuId;
    c.title = id;
    c.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
    // The text is exactly `length` characters long, which lets a test sit right on the border
    // between short and long notes.
    c.noteText = QString(length, QLatin1Char('a'));
    c.source = std::move(source);
    c.reviewStatus = std::move(review);
    return c;
}

// A size that the injected measurement reports and the injected compaction shrinks.
std::atomic<qint64> g_size{0};
// Counts the measurements, so a test can wait until the page has taken a certain number of them.
// Both globals are atomic, so the measurer may also run on another thread.
std::atomic<int> g_measured{0};

qint64 fakeSize(QString) // NOLINT(performance-unnecessary-value-param)
{
    ++g_measured;
    return g_size.load();
}

// The size drops only after the wait. A measurement made while the compaction runs still sees the
// old size, and the test has `waitMs` to look at the busy page.
QCoro::Task<> shrinkBy(qint64 bytes, int waitMs)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(waitMs);
    co_await timer;
    g_size -= bytes;
}

QCoro::Task<> failingCompaction()
{
    // Waits a moment first, so the error comes from a compaction already under way and not from
    // the call that starts it. The message carries the real home folder, which the page has to
    // hide.
    co_await shrinkBy(0, 1);
    throw StorageError(QStringLiteral("content_items sıkıştırılamadı (") + QDir::homePath()
                       + QStringLiteral("/rudo/content_items.hive): Disk dolu"));
}

class DataHealthScreenTest : public ::testing::Test {
protected:
    // Each test starts from the same text size, clock and counters. The personal boxes are
    // deliberately not opened here: tests that need them first set up the keychain or damage
    // files, and opening has to come after that.
    void SetUp() override
    {
        applyTheme(1.0);
        TrClock::setNow(kScreenNow);
        BoxStore::init(AppPaths::documentsDir());
        openMainReferenceBoxes();
        openCodeListBox();
        openBackupBoxes();
        g_size = 0;
        g_measured = 0;
    }
    void TearDown() override
    {
        // The page goes before the boxes are closed, so none of its widgets can read a closed box.
        shell.reset();
        // Puts the text size back for the tests that follow, since one test enlarges it.
        applyTheme(1.0);
        ServiceRegistry::resetForTests();
        BoxStore::closeAll();
    }

    // Stored under the record's own id in the app's map form, so the page reads these like real
    // data.
    static void putMenu(const MenuNode& n) { BoxStore::box(kMenuBox)->put(n.id, n.toMap()); }
    static void putItem(const ContentItem& c) { BoxStore::box(kContentBox)->put(c.id, c.toMap()); }
    static void putSetting(const char* key, const Record& value)
    {
        BoxStore::box(kAutoBackupSettingsBox)->put(QString::fromLatin1(key), value);
    }
    // One destination and a backup from this morning, which together make the backup line good.
    // The destination has no "autoEnabled" field.
    static void goodBackups()
    {
        putSetting("destinations", Record::parse(R"([{"id":"1","label":"Flash","kind":"external","path":"/m"}])"));
        putSetting("lastBackupAt", "2026-03-12T08:15:00.000");
    }

    DataHealthScreen* open(QSize size = QSize(1000, 720))
    {
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        // Handed over to the shell, which keeps it; tests use the returned pointer only while
        // `shell` lives.
        auto* screen = new DataHealthScreen;
        shell->setRoot(screen);
        shell->show();
        // Gives the page a moment for its layout and first evaluation. The storage row is measured
        // separately and may come later, so tests that need it wait for it.
        test::processEventsFor(10);
        return screen;
    }

    // Uses `at()`, so an index beyond the list throws instead of reading foreign memory.
    static HealthCheck check(DataHealthScreen* s, int i) { return s->checks().at(size_t(i)); }
    // Gives an empty text when no notice is showing, so a comparison fails cleanly instead of
    // seeing an old message.
    QString snack() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }

    std::unique_ptr<AppShell> shell;
};

} // namespace

// The stored data gives no check a reason to complain: neither menu is empty, the one long note
// has a source, and the personal boxes open normally. One stored error is then enough to change
// the summary.
TEST_F(DataHealthScreenTest, EverythingFineShowsTheGreenSummary)
{
    test::runTask(PersonalBoxes::open(AppPaths::documentsDir()));
    goodBackups();
    putMenu(menu("m1", "Antibiyotikler"));
    putMenu(menu("m2", "Penisilinler", QStringLiteral("m1")));
    putItem(note("n1", "m2", 300, QStringLiteral("KÜB")));
    // Has no source, but with 50 characters it is too short to need one. It appears only in the
    // count of notes left out.
    putItem(note("n2", "m1", 50));
    // A real measurement of the test's folder.
    DataHealthScreen* screen = open();
    ASSERT_TRUE(test::waitFor([&] { return screen->storageRow().has_value(); }));

    ASSERT_EQ(screen->checks().size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(check(screen, i).level, HealthLevel::ok) << check(screen, i).title.toStdString();
    EXPECT_EQ(check(screen, 0).summary, QStringLiteral("bugün"));
    EXPECT_EQ(check(screen, 4).detail,
              QStringLiteral("1 uzun notun tamamında kaynak bilgisi var. 1 kısa/liste kaydı künye gerektirmediği "
                             "için sayılmadı."));
    // Compares just the 17 characters with the counts, because the rest of the text is not fixed
    // here.
    EXPECT_EQ(screen->storageRow()->detail.left(17), QStringLiteral("2 içerik, 2 menü."));
    // The six checks and the storage row.
    EXPECT_EQ(screen->visibleCardCount(), 7);
    EXPECT_EQ(screen->summaryCard()->objectName(), QStringLiteral("saglik-ozet"));
    EXPECT_EQ(screen->summaryHeading()->text(), QStringLiteral("Her şey yolunda"));
    EXPECT_EQ(screen->summaryHeading()->palette().color(QPalette::WindowText), QColor(0x38, 0x8E, 0x3C));
    EXPECT_EQ(screen->lastBackupLabel()->text(), QStringLiteral("Son yedek: 12 Mart 2026 · 08:15"));
    EXPECT_EQ(screen->refreshButton()->objectName(), QStringLiteral("saglik-yenile"));
    EXPECT_EQ(screen->refreshButton()->toolTip(), QStringLiteral("Yeniden denetle"));
    EXPECT_EQ(screen->compactButton()->objectName(), QStringLiteral("saglik-sikistir"));
    EXPECT_EQ(screen->compactButton()->text(), QStringLiteral("Veritabanını sıkıştır"));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("data_health_all_good")));

    // A failed automatic backup shows after a refresh.
    putSetting("lastAutoError", "Disk dolu");
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    // Needs no waiting: the click evaluates the stored data before it returns. Today's backup
    // stays good, yet the failed automatic attempt alone lowers the line to a warning.
    EXPECT_EQ(check(screen, 0).level, HealthLevel::warn);
    EXPECT_EQ(screen->summaryHeading()->text(), QStringLiteral("Bakılması gereken noktalar var"));
}

TEST_F(DataHealthScreenTest, ProblemsOfStoredDataAreReported)
{
    // No backup settings; ten empty top-level menus; an unreadable content record.
    for (int i = 0; i < 10; ++i)
        putMenu(menu(QStringLiteral("e%1").arg(i), QStringLiteral("Boş %1").arg(i)));
    // Holds the notes below, so it does not count as empty and the number reported stays at ten.
    putMenu(menu("m", "Dolu"));
    putItem(note("short", "m", 199));
    putItem(note("long", "m", 200));
    // The source is set but empty, so the review status has to serve as the citation.
    putItem(note("reviewed", "m", 400, QString(), QStringLiteral("gözden geçirildi")));
    putItem(note("blanks", "m", 400, QStringLiteral("   ")));
    // The id is a number where a text is expected, so the record cannot be read. It shows up in
    // the last check under its box name and does not count among the notes.
    BoxStore::box(kContentBox)->put(QStringLiteral("bozuk"), Record::parse(R"({"id": 5})"));
    putSetting("lastAutoError", "Yazılamadı");

    DataHealthScreen* screen = open();
    ASSERT_EQ(screen->checks().size(), 6u);
    EXPECT_EQ(check(screen, 0).level, HealthLevel::warn);
    EXPECT_EQ(check(screen, 0).summary, QStringLiteral("konum yok"));
    EXPECT_TRUE(
        check(screen, 0).detail.endsWith(QStringLiteral("\n\nSon otomatik yedek denemesi başarısız: Yazılamadı")));
    // No backup was ever taken: its content is not called complete.
    EXPECT_EQ(check(screen, 1).level, HealthLevel::unknown);
    EXPECT_EQ(check(screen, 1).summary, QStringLiteral("yedek yok"));
    EXPECT_EQ(check(screen, 3).level, HealthLevel::warn);
    // The count covers all ten menus, but only the first three are named, which keeps the text
    // short.
    EXPECT_EQ(check(screen, 3).detail,
              QStringLiteral("10 boş menü var: Boş 0, Boş 1, Boş 2. Ya içerik ekleyin ya da dalı kaldırın."));
    // 199 characters are short, 200 long; a review status or a blank source is a citation.
    EXPECT_EQ(check(screen, 4).level, HealthLevel::warn);
    EXPECT_EQ(check(screen, 4).summary, QStringLiteral("1 eksik"));
    // The long notes are `long`, `reviewed` and `blanks`. Only `long` lacks a citation, and one of
    // three is 33.3 percent.
    EXPECT_TRUE(check(screen, 4).detail.startsWith(QStringLiteral("3 uzun notun %33.3 kadarında")));
    EXPECT_TRUE(
        check(screen, 4).detail.endsWith(QStringLiteral(" 1 kısa/liste kaydı künye gerektirmediği için sayılmadı.")));
    EXPECT_EQ(check(screen, 5).level, HealthLevel::bad);
    EXPECT_EQ(check(screen, 5).summary, QStringLiteral("1 kayıt okunamadı"));
    EXPECT_TRUE(check(screen, 5).detail.contains(QStringLiteral("(content_items: 1)")));
    // One bad check decides the heading, however many others are mere warnings.
    EXPECT_EQ(screen->summaryHeading()->text(), QStringLiteral("Acil ilgi gerekiyor"));
    EXPECT_EQ(screen->lastBackupLabel()->text(), QStringLiteral("Henüz yedek alınmadı"));
    // The space inside the summary is a non-breaking one, so the two words stay on one line when
    // the title wraps. The count of 1 also shows that the summary is not repeated.
    EXPECT_EQ(screen->cardTitleText(0).count(QStringLiteral("konum&nbsp;yok")), 1);
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("data_health_problems")));
}

TEST_F(DataHealthScreenTest, BackupSettingsOfTheWrongTypeKeepTheDefaults)
{
    goodBackups();
    // A text where a number belongs. Settings of the wrong type must not bring the page down; all
    // six checks still appear.
    putSetting("frequencyDays", "7");
    putSetting("lastBackupAt", "geçen hafta");
    DataHealthScreen* screen = open();
    ASSERT_EQ(screen->checks().size(), 6u);
    // Six or seven cards are both right here, as the storage row may not have been measured yet.
    EXPECT_EQ(screen->visibleCardCount() >= 6, true);
    // The time does not parse (none); the period fails, so it and the destinations keep their defaults.
    EXPECT_EQ(check(screen, 0).summary, QStringLiteral("konum yok"));
    EXPECT_EQ(screen->lastBackupLabel()->text(), QStringLiteral("Henüz yedek alınmadı"));

    // With the right type the stored destination is read again as well, so the line changes from
    // "konum yok" to the age. Seven days with a period of seven is still in time.
    putSetting("frequencyDays", 7);
    putSetting("lastBackupAt", "2026-03-05T09:00:00.000");
    // Reads the stored settings again, with no need to reopen the page.
    screen->evaluate();
    EXPECT_EQ(check(screen, 0).level, HealthLevel::ok);
    EXPECT_EQ(check(screen, 0).summary, QStringLiteral("7 gün önce"));
}

// Runs the button three times with a fake size, from the click through the busy state to the
// notice and the new storage row. Nothing real is compacted, so the saved amounts are exact.
TEST_F(DataHealthScreenTest, CompactionReportsTheSpaceWon)
{
    goodBackups();
    putMenu(menu("m", "Kök"));
    putItem(note("n", "m", 250, QStringLiteral("KÜB")));
    DataHealthScreen* screen = open();
    // Gives the page's own first measurement time to end before the fake one takes its place.
    test::processEventsFor(50);
    screen->setMeasurer(fakeSize);

    struct Case {
        qint64 saved;
        const char* notice;
        const char* size; // of the 5,000,000 bytes less the saved ones
    };
    // The units are steps of 1024. 200,000 bytes are 195.3 KB and 100,000 are 97.7 KB, shown as
    // 195 and 98. The sizes left are 4,800,000, 4,900,000 and 5,000,000 bytes, that is 4.58, 4.67
    // and 4.77 MB, each shown with one decimal.
    const Case cases[] = {
        {200000, "Sıkıştırıldı: 195 KB yer kazanıldı.", "4,6 MB"},
        {100000, "Sıkıştırıldı: 98 KB yer kazanıldı.", "4,7 MB"},
        {0, "Sıkıştırıldı; kazanılacak yer yoktu.", "4,8 MB"},
    };
    for (const Case& c : cases) {
        g_size = 5000000;
        const qint64 saved = c.saved;
        // Holds its own copy of the amount, so the compaction does not depend on the loop variable
        // when it runs.
        screen->setCompactor([saved] { return shrinkBy(saved, 100); });
        QTest::mouseClick(screen->compactButton(), Qt::LeftButton);
        // Already true when the click returns, so a second click cannot slip in before the busy
        // state starts.
        EXPECT_TRUE(screen->isCompacting());
        // The size has to be known before the compaction to work out the gain. The button is
        // looked at in the 100 ms that the fake compaction takes.
        ASSERT_TRUE(test::waitFor([&] { return g_measured.load() >= 1; }));
        EXPECT_FALSE(screen->compactButton()->isEnabled());
        EXPECT_EQ(screen->compactButton()->text(), QStringLiteral("Sıkıştırılıyor…"));
        if (c.saved == 200000) {
            EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("data_health_compacting"), 10));
        }
        ASSERT_TRUE(test::waitFor([&] { return !screen->isCompacting(); }));
        EXPECT_EQ(snack(), QString::fromUtf8(c.notice));
        // Evaluated and measured again.
        ASSERT_TRUE(test::waitFor([&] { return g_measured.load() == 3; }));
        // The count rises when the measurement runs, before its result has reached the page, so
        // the row and the button need a wait of their own.
        EXPECT_TRUE(test::waitFor([&] {
            return screen->storageRow()->summary == QString::fromUtf8(c.size) && screen->compactButton()->isEnabled();
        }));
        EXPECT_EQ(screen->storageRow()->summary, QString::fromUtf8(c.size));
        EXPECT_TRUE(screen->compactButton()->isEnabled());
        EXPECT_EQ(screen->compactButton()->text(), QStringLiteral("Veritabanını sıkıştır"));
        // Starts the next round from zero; otherwise its wait for exactly three measurements could
        // never be met.
        g_measured = 0;
    }
}

TEST_F(DataHealthScreenTest, AFailedCompactionShowsTheMaskedErrorAndKeepsTheData)
{
    putMenu(menu("m", "Kök"));
    putItem(note("n", "m", 250, QStringLiteral("KÜB")));
    DataHealthScreen* screen = open();
    screen->setMeasurer(fakeSize);
    // Exactly 3 MB, which is shown without a decimal place.
    g_size = 3 * 1048576;
    // Awaited directly, so the storage row is certain to exist when it is copied on the next line.
    test::runTask(screen->measure());
    // A copy, because the page may replace its own row during the compaction.
    const HealthCheck row = *screen->storageRow();
    screen->setCompactor(failingCompaction);
    test::runTask(screen->compact());
    EXPECT_FALSE(screen->isCompacting());
    // The error ends as a notice instead of leaving `compact()`. The home folder in its path has
    // become "~", while the cause is kept in full.
    EXPECT_EQ(snack(),
              QStringLiteral("Sıkıştırma yapılamadı: content_items sıkıştırılamadı (~/rudo/content_items.hive): "
                             "Disk dolu"));
    EXPECT_EQ(screen->storageRow()->detail, row.detail);
    EXPECT_EQ(screen->checks().size(), 6u);
    // The note is still stored after the failure.
    EXPECT_EQ(BoxStore::box(kContentBox)->length(), 1);

    // A zero measurement leaves the shown row.
    g_size = 0;
    test::runTask(screen->measure());
    // Still the 3 MB measured at the start, not an empty size.
    EXPECT_EQ(screen->storageRow()->summary, QStringLiteral("3 MB"));
}

// Combines the conditions that need most room: text at 1.3 times the size, a 420 pixel window,
// long menu names and a stored error.
TEST_F(DataHealthScreenTest, LargeTextInANarrowWindowWraps)
{
    applyTheme(1.3);
    test::runTask(PersonalBoxes::open(AppPaths::documentsDir()));
    // The destination has neither a label nor a kind, and the page must cope with that too.
    putSetting("destinations", Record::parse(R"([{"id":"1","path":"/m"}])"));
    putSetting("lastBackupAt", "2026-02-20T08:15:00.000");
    putSetting("lastAutoError", "Yedek klasörüne yazılamadı: izin yok");
    putSetting("lastAutoErrorAt", "2026-03-10T08:00:00.000");
    for (int i = 0; i < 5; ++i)
        putMenu(menu(QStringLiteral("e%1").arg(i), QStringLiteral("Uzun adlı boş menü dalı %1").arg(i)));
    DataHealthScreen* screen = open(QSize(420, 760));
    // Waits for the storage card, so its labels are among those measured below.
    ASSERT_TRUE(test::waitFor([&] { return screen->storageRow().has_value(); }));
    EXPECT_EQ(check(screen, 0).level, HealthLevel::warn);
    EXPECT_EQ(check(screen, 0).summary, QStringLiteral("20 gün önce"));
    // Nothing is wider than the window.
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        // Hidden labels are passed over, as their position says nothing about what the user sees.
        if (label->isVisible()) {
            // Takes the label's right edge in the page's coordinates, so labels nested in cards
            // are compared with the page's full width.
            EXPECT_LE(label->mapTo(screen, QPoint(label->width(), 0)).x(), screen->width())
                << label->text().left(40).toStdString();
        }
    }
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("data_health_narrow_large_text")));
    auto* area = screen->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // The page is taller than its window, so a second picture is taken from the lower end.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("data_health_narrow_bottom")));
}

namespace {

// No period is stored in these cases, so the seven days are the default; the one location is the
// destination each case writes.
const char* const kEveryWeek = "Otomatik yedek her 7 günde bir alınıyor, 1 konuma yazılıyor.";

// A device with one destination written automatically and a backup taken today.
struct AutoBackupCase {
    // Becomes part of the test's name, so it may contain only letters, digits and underscores.
    const char* name;
    bool keyring;
    bool record;      // a bank record: a backup needs a password
    bool passwordSet; // the owner's flag
    HealthLevel level;
    // Only the beginning is compared, because more advice may follow it.
    const char* detailStart;
    // Null when every personal box is left whole.
    const char* damaged = nullptr; // a personal box whose file is damaged
};

class DataHealthAutoBackupTest : public DataHealthScreenTest, public ::testing::WithParamInterface<AutoBackupCase> {};

} // namespace

// The order of the setup matters: the keychain's state and the damaged file must be in place
// before the personal boxes open, since opening decides which boxes are locked or left plain. The
// page is created last, over the finished state.
TEST_P(DataHealthAutoBackupTest, TheBackupLineSaysWhetherTheAutomaticBackupCanRun)
{
    const AutoBackupCase& c = GetParam();
    // Without a keyring the personal boxes are left plain, as for a new user.
    test::keychain().failing = !c.keyring;
    if (c.damaged)
        test::damagePlainBoxes({QString::fromLatin1(c.damaged)});
    test::runTask(PersonalBoxes::open(AppPaths::documentsDir()));
    // Switched on for automatic backups, without which there would be no automatic run to speak
    // about.
    putSetting("destinations", Record::parse(R"([{"id":"1","label":"Flash","kind":"external","path":"/m",)"
                                             R"("manualEnabled":true,"autoEnabled":true}])"));
    putSetting("lastBackupAt", "2026-03-12T08:15:00.000");
    // Also possible in the damaged case, because the box with the damage is another one and the
    // banks box opens normally.
    if (c.record)
        BoxStore::box(QStringLiteral("be_banks"))->put(QStringLiteral("b"), Record{{"id", "b"}, {"name", "Ziraat"}});
    openSettingsBox();
    // Only the flag that a password exists is stored, never a password.
    if (c.passwordSet)
        BoxStore::box(kSettingsBox)->put(SecureBackupPasswordStore::kFlagKey, true);

    DataHealthScreen* screen = open();
    // Whether the automatic backup can run may be known only after the first evaluation, so the
    // level is waited for.
    ASSERT_TRUE(test::waitFor([&] { return check(screen, 0).level == c.level; }))
        << check(screen, 0).summary.toStdString();
    EXPECT_TRUE(check(screen, 0).detail.startsWith(QString::fromUtf8(c.detailStart)))
        << check(screen, 0).detail.toStdString();
    if (c.level == HealthLevel::warn) {
        // Today's backup does not hide the obstacle: the summary speaks of the automatic backup
        // instead of the last one.
        EXPECT_EQ(check(screen, 0).summary, QStringLiteral("otomatik yedek alınamıyor"));
        // A damaged box makes the backup's content the urgent point.
        EXPECT_EQ(screen->summaryHeading()->text(),
                  c.damaged ? QStringLiteral("Acil ilgi gerekiyor") : QStringLiteral("Bakılması gereken noktalar var"));
    } else {
        EXPECT_EQ(check(screen, 0).summary, QStringLiteral("bugün"));
    }
    // True for a single case, so the picture is written once.
    if (!c.keyring && c.record) {
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("data_health_auto_backup_no_keyring")));
    }
}

// A personal record or a password already set means that a backup needs a password. Without a
// keychain the automatic backup cannot get one; with a keychain it still fails until a password is
// set. With neither record nor password it runs even without a keychain. A damaged box comes
// before all of this, because no backup is made at all while it is locked.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataHealthAutoBackupTest,
    ::testing::Values(
        AutoBackupCase{"NoKeyringPersonalRecords", false, true, false, HealthLevel::warn,
                       "Otomatik yedek bu oturumda alınamıyor: kişisel kayıtlar (mali/personel/hasta/şifre kasası) "
                       "yedeğe girdiği için parola gerekiyor; otomatik yedek parolayı soramaz, saklamak için de sistem "
                       "anahtarlığı gerekir ve bu oturumda anahtarlık yok. Yedeği Ayarlar ve Yetkilendirme > "
                       "Yedekleme'de \"Şimdi Al\" "
                       "ya da \"Veritabanını Yedekle\" ile parolayı girerek alın."},
        AutoBackupCase{"NoKeyringPasswordSet", false, false, true, HealthLevel::warn,
                       "Otomatik yedek bu oturumda alınamıyor: bir yedek parolası belirlendiği için parola gerekiyor;"},
        AutoBackupCase{"KeyringPersonalRecordsNoPassword", true, true, false, HealthLevel::warn,
                       "Otomatik yedek alınamıyor: kişisel kayıtlar (mali/personel/hasta/şifre kasası) yedeğe girdiği "
                       "için yedek parolası gerekiyor ve henüz belirlenmedi."},
        // A damaged box refuses every backup: no password is asked for.
        AutoBackupCase{"KeyringDamagedBox", true, true, false, HealthLevel::warn,
                       "Otomatik yedek alınamıyor: kişisel veriler açılamadığı için bu giderilene kadar otomatik de "
                       "elle de yedek alınmıyor. Açılamayan bölümün kayıtları yedekte eksik kalırdı; eksik yedek, o "
                       "kayıtları taşıyan önceki yedeklerinizin yerine geçebilirdi. Kayıtları "
                       "açılamayan bölüm: Vergi/SGK Resmi Takvimi (kayıt dosyası bozuk). Kayıtlar silinmedi;",
                       "be_tax_deadlines"},
        AutoBackupCase{"NoKeyringNothingPersonal", false, false, false, HealthLevel::ok, kEveryWeek},
        AutoBackupCase{"KeyringPasswordSet", true, true, true, HealthLevel::ok, kEveryWeek}),
    [](const ::testing::TestParamInfo<AutoBackupCase>& info) { return std::string(info.param.name); });

namespace {

// The whole text when no destination is written automatically, and the first paragraph otherwise.
const char* const kNeverWhileRefused =
    "Bu cihazda henüz hiç yedek alınmamış. Kişisel veriler açılamadığı için bu giderilene kadar yedek alınmıyor.";
// The second paragraph, in the singular because one section is damaged. It points to the notice at
// the top for the way back instead of repeating it.
const char* const kAutomaticRefused =
    "Otomatik yedek alınamıyor: kişisel veriler açılamadığı için bu giderilene kadar otomatik de elle de yedek "
    "alınmıyor. Açılamayan bölümün kayıtları yedekte eksik kalırdı; eksik yedek, o kayıtları taşıyan önceki "
    "yedeklerinizin yerine geçebilirdi. Kayıtları açılamayan bölüm: Vergi/SGK Resmi "
    "Takvimi (kayıt dosyası bozuk). Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor.";

// A device that never took a backup, with a damaged personal box and the
// automatic backup's stored refusal.
struct RefusedCase {
    const char* name;
    bool keyring;
    bool automatic; // a destination is written automatically
    // The complete text, not just its beginning: a second mention of the refusal would make the
    // comparison fail.
    QString detail;
};

class DataHealthRefusedBackupTest : public DataHealthScreenTest, public ::testing::WithParamInterface<RefusedCase> {};

} // namespace

// While a damaged box refuses every backup, the backup line asks for no
// backup by hand, blames no keychain or password, and says the refusal once.
TEST_P(DataHealthRefusedBackupTest, TheBackupLinePromisesNoBackupAndSaysTheRefusalOnce)
{
    const RefusedCase& c = GetParam();
    test::keychain().failing = !c.keyring;
    test::damagePlainBoxes({QStringLiteral("be_tax_deadlines")});
    const PersonalBoxesReport report = test::runTask(PersonalBoxes::open(AppPaths::documentsDir()));
    // Makes sure that the damage really locked this box and no other; otherwise the texts below
    // would be tested for the wrong reason.
    ASSERT_EQ(report.locked, QStringList{QStringLiteral("be_tax_deadlines")});
    // A record that would normally make the backup ask for a password. The expected texts mention
    // none, as the refusal comes first.
    BoxStore::box(QStringLiteral("be_banks"))->put(QStringLiteral("b"), Record{{"id", "b"}, {"name", "Ziraat"}});
    putSetting("destinations",
               Record::parse(std::string(R"([{"id":"1","label":"Flash","kind":"external","path":"/m","autoEnabled":)")
                             + (c.automatic ? "true" : "false") + "}]"));
    // Stores the very message that a refused backup produces, so the page has to recognise it and
    // not add it to its own explanation of the same thing.
    if (c.automatic)
        putSetting("lastAutoError", BackupLockedBoxException(report).message().toStdString());
    openSettingsBox();
    DataHealthScreen* screen = open();
    // An exact comparison, waited for because the text can still change after the first
    // evaluation.
    ASSERT_TRUE(test::waitFor([&] { return check(screen, 0).detail == c.detail; }))
        << check(screen, 0).detail.toStdString();
    // No backup time is stored in these cases, so the summary says that none was ever taken.
    EXPECT_EQ(check(screen, 0).summary, QStringLiteral("hiç alınmadı"));
}

// The first two cases differ in the keychain alone and expect the same text: a locked box stops
// the backup either way. The third has no automatic destination, so the paragraph about the
// automatic backup is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataHealthRefusedBackupTest,
    ::testing::Values(RefusedCase{"Keyring", true, true,
                                  QString::fromUtf8(kNeverWhileRefused) + QStringLiteral("\n\n")
                                      + QString::fromUtf8(kAutomaticRefused)},
                      RefusedCase{"NoKeyring", false, true,
                                  QString::fromUtf8(kNeverWhileRefused) + QStringLiteral("\n\n")
                                      + QString::fromUtf8(kAutomaticRefused)},
                      RefusedCase{"ByHandOnly", true, false, QString::fromUtf8(kNeverWhileRefused)}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(DataHealthScreenTest, AFailedRunWithTheKnownObstacleIsNotRepeated)
{
    test::keychain().failing = true;
    test::runTask(PersonalBoxes::open(AppPaths::documentsDir()));
    putSetting("destinations", Record::parse(R"([{"id":"1","label":"Flash","kind":"external","path":"/m",)"
                                             R"("autoEnabled":true}])"));
    putSetting("lastBackupAt", "2026-03-12T08:15:00.000");
    BoxStore::box(QStringLiteral("be_banks"))->put(QStringLiteral("b"), Record{{"id", "b"}});
    // The stored failure has the same cause that the page finds by itself in this session, so
    // telling both would say one thing twice.
    putSetting("lastAutoError", BackupKeyringRequiredException().message().toStdString());
    DataHealthScreen* screen = open();
    ASSERT_TRUE(test::waitFor([&] { return check(screen, 0).level == HealthLevel::warn; }));
    // A second wait, because the level can already be a warning for the stored failure before the
    // obstacle is known and the failure line is dropped.
    EXPECT_TRUE(test::waitFor([&] { return !check(screen, 0).detail.contains(QStringLiteral("başarısız")); }))
        << check(screen, 0).detail.toStdString();
    EXPECT_TRUE(check(screen, 0).detail.startsWith(QStringLiteral("Otomatik yedek bu oturumda alınamıyor")));
}

TEST_F(DataHealthScreenTest, DamagedPlainBoxesAreNamedByTheirSectionsAndNoKeyIsBlamed)
{
    // Two plain boxes of an earlier version, each with a damaged byte, opened without a keychain.
    test::damagePlainBoxes({QStringLiteral("be_expense_categories"), QStringLiteral("be_tax_deadlines")});
    test::keychain().failing = true;
    const PersonalBoxesReport report = test::runTask(PersonalBoxes::open(AppPaths::documentsDir()));
    ASSERT_EQ(report.locked,
              (QStringList{QStringLiteral("be_expense_categories"), QStringLiteral("be_tax_deadlines")}));
    // Both boxes are locked because of their files and not for want of a key, although the
    // keychain fails in this test. The texts below depend on that difference.
    ASSERT_EQ(report.lockedFor(BoxLockReason::unreadableFile), report.locked);
    // Even a backup taken this morning must not make the content check look good while boxes are
    // locked.
    goodBackups();
    // The refusal an earlier version stored for the automatic backup.
    putSetting("lastAutoError", "Kişisel veriler açılamadı (2 kutu), bu yüzden yedek alınmadı: boş yedek sağlam "
                                "yedeklerinizin yerine geçerdi. Anahtar zincirine erişimi düzeltip yeniden deneyin.");

    DataHealthScreen* screen = open();
    // Two sections are named, so the wording is in the plural. The same passage must close both
    // the content and the encryption text.
    const QString sections = QStringLiteral(
        "Kayıtları açılamayan bölümler: Masraf İşlemleri ve Vergi/SGK Resmi Takvimi "
        "(kayıt dosyaları bozuk). Kayıtlar silinmedi; nasıl geri alınacağı en "
        "üstteki uyarıda yazıyor.");
    const HealthCheck content = check(screen, 1);
    EXPECT_EQ(content.level, HealthLevel::bad);
    EXPECT_EQ(content.summary, QStringLiteral("yedek alınamıyor"));
    EXPECT_EQ(content.detail, QStringLiteral("Kişisel veriler açılamadığı için yedekleme durduruldu: açılamayan "
                                             "bölümlerin kayıtları yedekte eksik kalırdı; eksik yedek, o kayıtları "
                                             "taşıyan önceki yedeklerinizin yerine geçebilirdi.\n")
                                  + sections);
    // The boxes that opened are plain: that is the encryption's state.
    const HealthCheck encryption = check(screen, 2);
    EXPECT_EQ(encryption.level, HealthLevel::warn);
    // Taken from the report, so the expectation holds however many personal boxes there are.
    EXPECT_EQ(encryption.summary, QString::number(report.plain.size()) + QStringLiteral(" kutu şifresiz"));
    EXPECT_EQ(encryption.detail, QStringLiteral("Sistem anahtarlığına erişilemedi; bu açılışta şifresiz "
                                                "çalışılıyor. Sonraki açılışta yeniden denenecek.\n")
                                     + sections);
    // The stored refusal is told with this opening's cause.
    EXPECT_TRUE(check(screen, 0).detail.endsWith(QStringLiteral("Son otomatik yedek denemesi başarısız: ")
                                                 + BackupLockedBoxException(report).message()))
        << check(screen, 0).detail.toStdString();
    // Goes through every check, since each could bring in a wrong cause or an internal box name.
    // The encryption text may say that the keychain could not be reached; the phrases searched for
    // here are those that blame a missing key or ask the user to repair the access.
    for (const HealthCheck& c : screen->checks()) {
        EXPECT_FALSE(c.detail.contains(QStringLiteral("anahtar bulunam"))) << c.title.toStdString();
        EXPECT_FALSE(c.detail.contains(QStringLiteral("anahtarlığına erişimi"))) << c.title.toStdString();
        EXPECT_FALSE(c.detail.contains(QStringLiteral("be_"))) << c.title.toStdString();
    }
    EXPECT_EQ(screen->summaryHeading()->text(), QStringLiteral("Acil ilgi gerekiyor"));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("data_health_damaged_plain_boxes")));
}
