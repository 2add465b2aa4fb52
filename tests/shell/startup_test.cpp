/*
 * Runs the start-up sequence on a test data folder with a replaceable keychain and checks what it
 * leaves behind: box files, encryption marks, the installed pack, running services, error records
 * and the window's content. Startup::run() is used where the sequence itself matters,
 * runApplication() where the window must end up with an AppShell or a StartupFailureApp.
 * PersonalBoxes::last() is the report of the latest opening, and personalDataNotice() turns such a
 * report into the warning text. Services and boxes are process-wide, so a test that starts twice
 * calls resetStartupSingletons() in between. Other tests feed errors straight into the recording
 * and read them from a sink or the usage box.
 */
#include "backup/backup_restore.h"
#include "backup/backup_writer.h"
#include "central/central_services.h"
#include "core/background_tasks.h"
#include "core/completer.h"
#include "core/keyring_wait.h"
#include "core/secure_store.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "drugs/drug_boxes.h"
#include "drugs/recall_watcher.h"
#include "reference/reference_boxes.h"
#include "shell/app_database.h"
#include "shell/error_recording.h"
#include "shell/root_view.h"
#include "shell/startup_failure_app.h"
#include "shell/startup_screen.h"
#include "startup_test_support.h"
#include "system/app_settings.h"
#include "system/nav_history.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"
#include "system/usage_tracker.h"
#include "widgets/app_shell.h"

#include <QApplication>
#include <QClipboard>
#include <QCoro/QCoroTimer>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace rudo;

namespace {
using StartupSequenceTest = test::StartupTest;

// Names of the box files directly in the documents folder, without their suffix. Copies such as
// "x.hive.corrupt-1" do not match the pattern. The iterator promises no order, hence the sort.
QStringList hiveFiles()
{
    QStringList names;
    QDirIterator it(test::documentsDir(), {QStringLiteral("*.hive")}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        names << it.fileInfo().completeBaseName();
    }
    names.sort();
    return names;
}

// The three arguments of one call to the error sink. The stack is unset when the error came
// without one, as with handleFrameworkError().
struct Recorded {
    QString message;
    std::optional<QString> stack;
    QString where;
};

// Throws only after control has gone back to the event loop: the zero timer completes the turn,
// which resumes the coroutine. The exception therefore arises when the starter has long moved on,
// and no catch around the starting call could see it. The message is taken by value because the
// coroutine outlives the expression that started it.
QCoro::Task<> failAfterTurn(QString message)
{
    Completer<> turn;
    // The lambda's copy of the Completer shares its state with the local one, so completing the
    // copy ends the wait below.
    QTimer::singleShot(0, [turn]() mutable { turn.complete(); });
    co_await turn.future();
    throw StorageError(message);
}
} // namespace

TEST_F(StartupSequenceTest, FirstStartOnAnEmptyDataFolderOpensEncryptsAndSeedsEverything)
{
    test::runTask(Startup::run(showScreens()));

    // Neither list names the box with the encryption marks, so it is added by hand, as are the
    // boxes that later steps and background work open.
    QStringList expected = AppDatabase::plainBoxNames() + encryptedBoxNames();
    expected << kSecureMetaBox;
    // The drug reference boxes, opened by the last steps.
    expected << kPaidDrugsBox << kPaidDrugMetaBox << kDrugPricesBox << kDrugPriceMetaBox;
    // The document store's lazy box, opened in the background of step 1.
    expected << kContentFilesBox;
    expected.sort();
    const QStringList files = hiveFiles();
    for (const QString& name : expected)
        EXPECT_TRUE(files.contains(name)) << "missing " << name.toStdString();
    // The reverse direction: a box file that no list knows fails as well.
    for (const QString& name : files)
        EXPECT_TRUE(expected.contains(name)) << "unexpected " << name.toStdString();
    // 13 plain boxes, 1 box of marks, 44 encrypted boxes, 4 drug boxes and 1 document box make 63.
    // The sum is written out so that a new box must be counted here on purpose.
    EXPECT_EQ(expected.size(), 13 + 1 + 44 + 4 + 1);

    const auto meta = BoxStore::box(kSecureMetaBox);
    // One mark per encrypted box and nothing else; a later start relies on these marks to know
    // which boxes need the key.
    EXPECT_EQ(meta->length(), 44);
    for (const QString& name : encryptedBoxNames())
        EXPECT_EQ(meta->get(name), Record("enc"));
    // The keychain holds the key as Base64 text, which must decode to 32 bytes, that is 256 bits.
    const QString key = test::keychain().entries.value(SecureBoxKeyStore::entryName());
    EXPECT_EQ(QByteArray::fromBase64(key.toLatin1()).size(), 32);
    EXPECT_TRUE(PersonalBoxes::last().allEncrypted());

    const auto schema = BoxStore::box(kSchemaBox);
    EXPECT_EQ(schema->get(QStringLiteral("version")), Record(1));
    EXPECT_EQ(schema->get(QStringLiteral("lastAppVersion")), Record("1.50.0"));

    // The built-in pack was installed behind its screen: the first menus (five
    // groups with their children) and the sample branch.
    EXPECT_EQ(shownScreens, 1);
    EXPECT_EQ(DataPackService::instance().installedVersion(), QStringLiteral("2000.01.01-ornek"));
    EXPECT_EQ(DataPackService::instance().installedSource(), QStringLiteral("bundled"));
    const auto menus = MainBoxes::menu()->values();
    ASSERT_EQ(menus.size(), 21u + 4u);
    // QMap sorts by key, so values() gives the top menus in their sort order. Two of them with the
    // same number would replace one another and make the list too short.
    QMap<int, QString> roots;
    for (const Record& m : menus) {
        EXPECT_EQ(m["isPublished"], Record(true));
        EXPECT_TRUE(m["colorHex"].is_null());
        if (m["parentId"].is_null())
            roots.insert(m["sortOrder"].get<int>(), QString::fromStdString(m["title"].get<std::string>()));
    }
    EXPECT_EQ(roots.values(), (QStringList{QStringLiteral("HUKUK"), QStringLiteral("SGK"), QStringLiteral("BİLİMSEL"),
                                           QStringLiteral("ECZANE"), QStringLiteral("EDEBİYAT"),
                                           QStringLiteral("ÖRNEK — gerçek veri değildir")}));

    // The hooks and services the sequence starts.
    EXPECT_TRUE(isErrorRecordingInstalled());
    EXPECT_TRUE(RecallWatcher::instance().isStarted());
    EXPECT_TRUE(UsageTracker::instance().isRunning());
    EXPECT_TRUE(static_cast<bool>(NavHistory::visitHook()));
    EXPECT_NE(FeedbackChannel::instance(), nullptr);
    // The channel in general use must be the very object that CentralServices holds, not a second
    // one.
    EXPECT_EQ(FeedbackChannel::instance(), CentralServices::instance()->feedbackChannel());
    EXPECT_EQ(AppSettings::instance().themeMode(), ThemeMode::System);
}

TEST_F(StartupSequenceTest, SettingsStoredEarlierAreLoaded)
{
    BoxStore::init(test::documentsDir());
    auto settings = BoxStore::openBox(kSettingsBox);
    // A scale of 2 is loaded as 1.5, and "gece" is no mode the settings accept, so the theme stays
    // at System. Stored values out of range must not stop the start.
    settings->put(QStringLiteral("app_text_scale"), Record(2));
    settings->put(QStringLiteral("app_theme_mode"), Record("gece"));
    // Closed so that the start-up opens the box from its file, as after a real restart.
    BoxStore::closeAll();
    test::runTask(Startup::run(showScreens()));
    EXPECT_DOUBLE_EQ(AppSettings::instance().textScale(), 1.5);
    EXPECT_EQ(AppSettings::instance().themeMode(), ThemeMode::System);
}

// A missing keychain does not stop a first start: the boxes open unencrypted and the home page
// says so.
TEST_F(StartupSequenceTest, WithoutAKeychainTheHomePageWarnsThatPersonalDataIsNotEncrypted)
{
    test::keychain().failing = true;
    QMainWindow window;
    window.show();
    test::runTask(runApplication(&window));
    EXPECT_EQ(startupState(), StartupState::Succeeded);
    auto* shell = qobject_cast<AppShell*>(window.centralWidget());
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->persistentNotice().contains(QStringLiteral("şifrelenmeden saklanıyor")));
    // No box carries an encryption mark yet, so without a key all 44 open plain. Boxes already
    // marked would be locked instead.
    EXPECT_EQ(PersonalBoxes::last().plain.size(), 44);
    // A Turkish sentence in the notice; the keychain library's own text only
    // under the collapsed technical detail.
    EXPECT_TRUE(shell->persistentNotice().contains(
        QStringLiteral("Anahtar deposuna erişilemedi: Bu oturumda sistem anahtarlığı hizmeti bulunamadı.")));
    EXPECT_FALSE(shell->persistentNotice().contains(QStringLiteral("keychain unavailable")));
    auto* detail = shell->findChild<QLabel*>(QStringLiteral("persistentNoticeDetail"));
    auto* toggle = shell->findChild<QToolButton*>(QStringLiteral("persistentNoticeDetailToggle"));
    ASSERT_TRUE(detail && toggle);
    EXPECT_EQ(detail->text(), QStringLiteral("keychain unavailable"));
    window.resize(1000, 700);
    // isVisible() is false for any widget in a hidden window, so the window must be on screen for
    // the collapsed detail to be tested at all.
    window.show();
    EXPECT_FALSE(detail->isVisible());
    test::saveScreenshot(&window, QStringLiteral("home_without_keychain"));
    toggle->click();
    EXPECT_TRUE(detail->isVisible());
    test::saveScreenshot(&window, QStringLiteral("home_without_keychain_detail"));
}

TEST_F(StartupSequenceTest, WithoutASessionBusTheTechnicalDetailSaysSoInTurkish)
{
    // No session bus: the probe finds none, and the library answers "Unknown
    // error" a moment later.
    class BuslessKeychain : public MemorySecureStore {
    public:
        // Fails from the event loop after a millisecond, not inside the call, so the caller is
        // really suspended when the error arrives.
        QCoro::Task<std::optional<QString>> read(QString) override
        {
            QTimer later;
            later.setSingleShot(true);
            later.start(1);
            co_await later;
            throw KeychainError(QStringLiteral("Unknown error"));
        }
        // This state lets the detail name the cause; the library's message alone would say nothing
        // about the bus.
        QCoro::Task<KeyringState> probe() override { co_return KeyringState::NoBus; }
    };
    // Replaced before runApplication(), which asks this store for the key.
    SecureStore::setInstance(std::make_unique<BuslessKeychain>());
    QMainWindow window;
    window.resize(1000, 700);
    window.show();
    test::runTask(runApplication(&window));
    ASSERT_EQ(startupState(), StartupState::Succeeded);
    auto* shell = qobject_cast<AppShell*>(window.centralWidget());
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->persistentNotice().contains(
        QStringLiteral("Anahtar deposuna erişilemedi: Bu oturumda sistem anahtarlığı hizmeti bulunamadı.")));
    auto* detail = shell->findChild<QLabel*>(QStringLiteral("persistentNoticeDetail"));
    auto* toggle = shell->findChild<QToolButton*>(QStringLiteral("persistentNoticeDetailToggle"));
    ASSERT_TRUE(detail && toggle);
    // The explanation comes first and the library's own words follow on a second line, so neither
    // is lost.
    EXPECT_EQ(detail->text(), QStringLiteral("Oturumun D-Bus veri yoluna bağlanılamadı (oturum veri yolu yok); sistem "
                                             "anahtarlığına (Secret Service) bu yol üzerinden ulaşılır.\nAnahtarlık "
                                             "kitaplığının iletisi: Unknown error"));
    // The shell has only just become the central widget and may not be on screen yet. Its children
    // count as visible only when it is.
    ASSERT_TRUE(test::waitFor([&] { return shell->isVisible(); }));
    toggle->click();
    EXPECT_TRUE(detail->isVisible());
    test::saveScreenshot(&window, QStringLiteral("home_without_session_bus_detail"));
}

// Follows a start that stays pending on the keyring until the user clicks to go on. Waiting for a
// person must not be cut off by the time limit meant for a keychain that gives no answer.
TEST_F(StartupSequenceTest, TheStartupScreenShowsTheWaitForTheKeyringAndCanGoOnWithoutIt)
{
    // A keyring that asks for its password and is never unlocked.
    class PromptingKeychain : public MemorySecureStore {
    public:
        QCoro::Task<std::optional<QString>> read(QString) override
        {
            // This wait does not end, so the read stays open for the whole test and the return
            // after it is not reached.
            co_await test::neverAnswered();
            co_return std::nullopt;
        }
        // NeedsUser tells the start-up that a person has to act, which is what brings up the
        // waiting view.
        QCoro::Task<KeyringState> probe() override { co_return KeyringState::NeedsUser; }
    };
    SecureStore::setInstance(std::make_unique<PromptingKeychain>());
    QMainWindow window;
    auto* screen = new StartupScreen(&window);
    window.setCentralWidget(screen);
    window.resize(1000, 700);
    window.show();
    EXPECT_FALSE(screen->isShowingKeyringWait());
    // Replacing the central widget deletes the start-up screen. The guarded pointer then becomes
    // null, where the plain one would dangle.
    const QPointer<StartupScreen> guard(screen);
    // Started but not waited for: the sequence has to stay pending while the test looks at the
    // screen.
    auto run = runApplication(&window);
    ASSERT_TRUE(test::waitFor([&] { return guard && guard->isShowingKeyringWait(); }));
    EXPECT_EQ(startupState(), StartupState::Running);
    // Past the time limit of a keychain that does not answer, it still waits.
    test::processEventsFor(static_cast<int>(SecureBoxKeyStore::timeLimit().count()) + 300);
    ASSERT_TRUE(guard && guard->isShowingKeyringWait());
    EXPECT_TRUE(guard->findChild<QLabel*>(QStringLiteral("keyringWaitTitle"))->isVisible());
    test::saveScreenshot(&window, QStringLiteral("startup_keyring_wait"));

    QTest::mouseClick(guard->goOnButton(), Qt::LeftButton);
    ASSERT_EQ(test::waitForStartup(), StartupState::Succeeded);
    // Going on is handled like a keychain that cannot be reached: the reason is kept as the
    // report's error, the 44 boxes open plain and the notice repeats the reason.
    EXPECT_EQ(PersonalBoxes::last().error,
              QStringLiteral("Anahtar deposuna erişilemedi: Anahtarlık beklenmeden devam edildi."));
    EXPECT_EQ(PersonalBoxes::last().plain.size(), 44);
    auto* shell = qobject_cast<AppShell*>(window.centralWidget());
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->persistentNotice().contains(QStringLiteral("Anahtarlık beklenmeden devam edildi.")));
}

// A report of boxes locked for the given reasons, opened from a folder in the home folder.
PersonalBoxesReport lockedReport(const std::vector<std::pair<QString, BoxLockReason>>& boxes,
                                 const QString& error = QStringLiteral("be_expenses açılamadı: Kutu dosyası bozuk "
                                                                       "(sağlama toplamı hatası): be_expenses"))
{
    PersonalBoxesReport report;
    // A folder below the home folder, so that the shortening to "~" can be checked. The report is
    // only data; no such file is needed.
    report.directory = QDir::homePath() + QStringLiteral("/.local/share/rudo/documents");
    for (const auto& [name, reason] : boxes) {
        // The list keeps the order of the boxes, which the notice follows, and the map gives the
        // reason for each name. Both must be filled for a locked box.
        report.locked << name;
        report.lockReasons.insert(name, reason);
    }
    report.error = error;
    return report;
}

// The notice without its technical detail line.
QString noticeSentences(const QString& notice)
{
    QStringList lines = notice.split(QLatin1Char('\n'));
    // The colon matters: sentences that merely mention "Ayrıntı'daki" are advice to the user and
    // stay.
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("Ayrıntı: ")); });
    return lines.join(QLatin1Char('\n'));
}

// Builds reports by hand, without opening any box, and checks the wording made from them. The
// reason for a lock decides the advice: a damaged file leads to moving it away and restoring a
// backup, a missing key to the keyring and a restart, and any other reason to a new try at the
// next start.
TEST_F(StartupSequenceTest, PersonalDataNoticeNamesTheSectionsAndHowTheirRecordsComeBack)
{
    // With nothing locked, nothing plain and no error there is no notice at all.
    EXPECT_TRUE(personalDataNotice(PersonalBoxesReport{}).isEmpty());
    const auto unreadable = BoxLockReason::unreadableFile;
    // Every encrypted box locked for want of the key: the notice then says "all personal sections"
    // and lists no names.
    std::vector<std::pair<QString, BoxLockReason>> noKey;
    for (const QString& name : encryptedBoxNames())
        noKey.emplace_back(name, BoxLockReason::noKey);
    // Eight boxes from eight sections: the notice names the first five and sums up the rest as 3
    // more.
    std::vector<std::pair<QString, BoxLockReason>> eightSections;
    for (const char* name : {"be_banks", "be_loans", "be_expenses", "be_staff", "be_vehicles", "be_expiry",
                             "be_suppliers", "be_investments"})
        eightSections.emplace_back(QString::fromLatin1(name), BoxLockReason::other);
    const QString restore = QStringLiteral("bu uyarıdan önceki son yedeği yükleyin (Ayarlar ve Yetkilendirme > "
                                           "Yedekleme > Yedekten Geri Yükle)");
    const QString files = QStringLiteral("~/.local/share/rudo/documents/");
    // Both lists hold plain substrings. A text beginning with a line break also pins that the
    // sentence starts a new line.
    struct Case {
        const char* name;
        PersonalBoxesReport report;
        QStringList said;    // in the notice
        QStringList notSaid; // nowhere in it
    };
    // Sections are counted, not boxes: be_expense_categories and be_expenses belong to one
    // section, so four damaged files give three section names but four paths. Boxes with different
    // reasons get a sentence each, as in the last case, where the damaged file comes first
    // although it was reported second. The singular and plural forms depend on these counts, which
    // is why one box and several are separate cases.
    const Case cases[] = {
        {"one damaged file",
         lockedReport({{QStringLiteral("be_expenses"), unreadable}}),
         {QStringLiteral("Kayıtları açılamayan bölüm: Masraf İşlemleri (kayıt dosyası bozuk). Kayıtlar silinmedi, "
                         "dosya olduğu gibi duruyor."),
          QStringLiteral("Ayrıntı'daki dosyayı silmeden başka bir klasöre taşıyın"), restore,
          QStringLiteral("O zamana kadar bu bölüme girilen kayıtlar kaydedilmez."),
          QStringLiteral("\nAyrıntı: be_expenses açılamadı: Kutu dosyası bozuk (sağlama toplamı hatası): be_expenses. "
                         "Bozuk dosya: ")
              + files + QStringLiteral("be_expenses.hive")},
         {QStringLiteral("anahtarlığı")}},
        {"several damaged files, two of one section",
         lockedReport({{QStringLiteral("be_expense_categories"), unreadable},
                       {QStringLiteral("be_expenses"), unreadable},
                       {QStringLiteral("be_banks"), unreadable},
                       {QStringLiteral("be_loans"), unreadable}}),
         {QStringLiteral("Kayıtları açılamayan bölümler: Masraf İşlemleri, Banka Listesi ve Banka Kredi Takibim "
                         "(kayıt dosyaları bozuk). Kayıtlar silinmedi, dosyalar olduğu gibi duruyor."),
          QStringLiteral("Ayrıntı'daki dosyaları"), restore,
          QStringLiteral("bu bölümlere girilen kayıtlar kaydedilmez"),
          QStringLiteral("Bozuk dosyalar: ") + files + QStringLiteral("be_expense_categories.hive, ") + files
              + QStringLiteral("be_expenses.hive, ") + files + QStringLiteral("be_banks.hive, ") + files
              + QStringLiteral("be_loans.hive")},
         {QStringLiteral("Masraf İşlemleri, Masraf İşlemleri")}},
        {"no key",
         lockedReport(noKey, QStringLiteral("Şifreleme anahtarı bulunamadı.")),
         {QStringLiteral("Kayıtları açılamayan bölümler: tüm kişisel bölümler (şifreleme anahtarı okunamadı). Kayıtlar "
                         "silinmedi, dosyalar olduğu gibi duruyor; sistem anahtarlığı ve içindeki RUDO anahtarı "
                         "erişilebilir olunca RUDO'yu yeniden başlatın, kayıtlar yeniden açılır."),
          QStringLiteral("bu bölümlere girilen kayıtlar kaydedilmez"),
          QStringLiteral("\nAyrıntı: Şifreleme anahtarı bulunamadı.")},
         {QStringLiteral("Yedekten Geri Yükle"), QStringLiteral("bozuk")}},
        {"one box without its key",
         lockedReport({{QStringLiteral("be_banks"), BoxLockReason::noKey}}),
         {QStringLiteral(
             "Kayıtları açılamayan bölüm: Banka Listesi (şifreleme anahtarı okunamadı). Kayıtlar silinmedi, "
             "dosya olduğu gibi duruyor; sistem anahtarlığı")},
         {QStringLiteral("dosyalar")}},
        {"a long list",
         lockedReport(eightSections, QStringLiteral("be_banks açılamadı: Kutu kilitli")),
         {QStringLiteral("Kayıtları açılamayan bölümler: Banka Listesi, Banka Kredi Takibim, Masraf İşlemleri, "
                         "Personel Listesi, Araç Muayene ve Sigorta Takibi ve 3 bölüm daha. Kayıtlar silinmedi; RUDO "
                         "yeniden açılınca yeniden denenir.")},
         {QStringLiteral("Yedekten Geri Yükle"), QStringLiteral("Bozuk dosya")}},
        {"a damaged plain file without a keychain",
         [] {
             // Built in a lambda because this report also needs a plain box. That adds the
             // sentence about unencrypted storage, which must come before the one about the locked
             // section.
             PersonalBoxesReport r = lockedReport({{QStringLiteral("be_expenses"), BoxLockReason::unreadableFile}},
                                                  QStringLiteral("Anahtar deposuna erişilemedi: Bu oturumda sistem "
                                                                 "anahtarlığı hizmeti bulunamadı."));
             r.plain << QStringLiteral("be_banks");
             return r;
         }(),
         {QStringLiteral("Sistem anahtarlığına erişilemediği için kişisel verileriniz bu cihazda şifrelenmeden "
                         "saklanıyor.\nKayıtları açılamayan bölüm: Masraf İşlemleri (kayıt dosyası bozuk)."),
          QStringLiteral("\nAyrıntı: Anahtar deposuna erişilemedi: Bu oturumda sistem anahtarlığı hizmeti "
                         "bulunamadı. Bozuk dosya: ")
              + files + QStringLiteral("be_expenses.hive")},
         {}},
        {"a box without a section of its own",
         lockedReport({{QStringLiteral("be_yeni"), BoxLockReason::other}}),
         {QStringLiteral("Kayıtları açılamayan bölüm: Diğer kişisel kayıtlar.")},
         {QStringLiteral("be_yeni")}},
        {"a damaged file and a held one",
         lockedReport(
             {{QStringLiteral("be_loans"), BoxLockReason::other}, {QStringLiteral("be_expenses"), unreadable}}),
         {QStringLiteral("Kayıtları açılamayan bölüm: Masraf İşlemleri (kayıt dosyası bozuk)"),
          QStringLiteral("\nKayıtları açılamayan bölüm: Banka Kredi Takibim. Kayıtlar silinmedi; RUDO yeniden açılınca "
                         "yeniden denenir."),
          QStringLiteral("Bozuk dosya: ") + files + QStringLiteral("be_expenses.hive")},
         {QStringLiteral("be_loans.hive")}},
    };
    // The whole notice is printed on a failure, since the case name alone would not show which
    // word differs.
    for (const Case& c : cases) {
        const QString notice = personalDataNotice(c.report);
        for (const QString& text : c.said)
            EXPECT_TRUE(notice.contains(text)) << c.name << "\n"
                                               << notice.toStdString() << "\nlacks: " << text.toStdString();
        for (const QString& text : c.notSaid)
            EXPECT_FALSE(notice.contains(text)) << c.name << "\n"
                                                << notice.toStdString() << "\nhas: " << text.toStdString();
        // Holds for every case: paths appear with "~", so the user's folder name does not end up
        // on screen.
        EXPECT_FALSE(notice.contains(QDir::homePath())) << c.name;
        // Box and file names stay in the technical detail line.
        const QString sentences = noticeSentences(notice);
        for (const QString& box : encryptedBoxNames())
            EXPECT_FALSE(sentences.contains(box)) << c.name << ": " << box.toStdString();
    }
}

// Follows the advice of the notice from end to end: store a record, back it up, damage the file,
// read the warning, move the file away, start again and restore.
TEST_F(StartupSequenceTest, ADamagedPersonalBoxFileIsNamedInTheNoticeAndTheWayBackItGivesWorks)
{
    test::runTask(Startup::run(showScreens()));
    const Record expense{{"id", "m1"}, {"amount", 120}};
    BoxStore::box(QStringLiteral("be_expenses"))->put(QStringLiteral("m1"), expense);
    const QString archive = test::tempDir() + QStringLiteral("/yedek.zip");
    test::runTask(buildBackupFile(archive, QStringLiteral("Parola123"), BackupScope::personal));
    // Ends the first run, so that the file can be changed from outside and the next start reads it
    // afresh.
    test::resetStartupSingletons();
    const QString boxPath = test::documentsDir() + QStringLiteral("/be_expenses.hive");
    // A changed byte in the middle makes the file unreadable. An unfinished end would be
    // different: it is cut off and the box still opens, as a later test shows.
    ASSERT_TRUE(test::flipFileByte(boxPath, QFileInfo(boxPath).size() / 2));
    QFile damaged(boxPath);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    // Kept for the last check, which compares the file with its damaged state, not with the state
    // before the damage.
    const QByteArray bytes = damaged.readAll();
    damaged.close();

    {
        // The window has a block of its own, so it is gone before the singletons it uses are
        // reset.
        QMainWindow window;
        window.resize(1000, 700);
        window.show();
        test::runTask(runApplication(&window));
        ASSERT_EQ(startupState(), StartupState::Succeeded);
        auto* shell = qobject_cast<AppShell*>(window.centralWidget());
        ASSERT_NE(shell, nullptr);
        const QString notice = shell->persistentNotice();
        EXPECT_TRUE(
            notice.startsWith(QStringLiteral("Kayıtları açılamayan bölüm: Masraf İşlemleri (kayıt dosyası bozuk)")))
            << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("/be_expenses.hive"))) << notice.toStdString();
        test::saveScreenshot(&window, QStringLiteral("home_damaged_personal_box"));
        // While the box stands as a placeholder a restore is refused: hence the
        // notice's step of moving the file out first.
        EXPECT_THROW(test::runTask(restoreFromBackupFile(archive, QStringLiteral("Parola123"))), StateError);
    }
    test::resetStartupSingletons();

    // The way back: the file moved to another folder as it is, the latest backup restored.
    const QString aside = test::tempDir() + QStringLiteral("/be_expenses.hive");
    ASSERT_TRUE(QFile::rename(boxPath, aside));
    // With the damaged file out of the way the box is created anew and empty. Nothing is locked,
    // and the restore that was refused above is now accepted.
    test::runTask(Startup::run(showScreens()));
    EXPECT_TRUE(PersonalBoxes::last().locked.isEmpty());
    test::runTask(restoreFromBackupFile(archive, QStringLiteral("Parola123")));
    EXPECT_EQ(BoxStore::box(QStringLiteral("be_expenses"))->get(QStringLiteral("m1")), expense);
    QFile moved(aside);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    // Neither start nor the restore may touch the damaged file; its bytes are all that is left of
    // records made after the backup.
    EXPECT_EQ(moved.readAll(), bytes);
}

// One plain box that cannot be opened ends the whole start, unlike a personal box, which is locked
// and reported on the home page.
TEST_F(StartupSequenceTest, APlainBoxHeldByAnotherProcessShowsTheFailureScreen)
{
    // The documents folder lies inside the home folder of this run.
    const QByteArray oldHome = qgetenv("HOME");
    // The parent of the documents folder becomes the home folder, so the box path must be shown as
    // "~/documents/menu_nodes.hive".
    const QString home = QFileInfo(test::documentsDir()).absolutePath();
    qputenv("HOME", home.toUtf8());

    QProcess holder;
    // Another process takes an exclusive lock on the box's lock file. It prints its word only
    // after it has the lock, so the wait for output below makes sure the start-up meets a held
    // box.
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-x"), test::documentsDir() + QStringLiteral("/menu_nodes.lock"), QStringLiteral("-c"),
                  QStringLiteral("echo held; sleep 30")});
    ASSERT_TRUE(holder.waitForReadyRead(5000));

    QMainWindow window;
    window.resize(900, 640);
    test::runTask(runApplication(&window));
    holder.kill();
    holder.waitForFinished();

    EXPECT_EQ(startupState(), StartupState::Failed);
    auto* failure = qobject_cast<StartupFailureApp*>(window.centralWidget());
    ASSERT_NE(failure, nullptr);
    // The message must name both the box and its file, with the home folder shortened.
    EXPECT_TRUE(failure->errorText().contains(kMenuBox));
    EXPECT_TRUE(failure->errorText().contains(QStringLiteral("~/documents/menu_nodes.hive")))
        << failure->errorText().toStdString();
    EXPECT_FALSE(failure->errorText().contains(home));
    // Here the stack is the name of the failed start-up step, not a list of functions.
    EXPECT_EQ(failure->stackText(), QStringLiteral("_startup › 1. AppDatabase.openBoxes"));

    QStringList texts;
    for (auto* label : failure->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("RUDO açılamadı")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Uygulama açılırken bir hata oluştu ve başlatılamadı.")));
    EXPECT_TRUE(texts.contains(failure->errorText()));
    // The window is not shown yet, so isVisible() would be false in any case. isVisibleTo() asks
    // whether the label would show together with its parent.
    EXPECT_FALSE(failure->detailsLabel()->isVisibleTo(failure));

    failure->copyButton()->click();
    // The copied text has the message, an empty line and the step, even while the details are
    // folded away.
    EXPECT_EQ(QApplication::clipboard()->text(), failure->errorText() + QStringLiteral("\n\n") + failure->stackText());

    window.show();
    test::saveScreenshot(&window, QStringLiteral("startup_failure"));
    failure->detailsToggle()->click();
    EXPECT_TRUE(failure->detailsLabel()->isVisibleTo(failure));
    // The environment belongs to the whole process, so the old value is put back for the tests
    // that follow.
    qputenv("HOME", oldHome);
}

// Errors of detached tasks reach the sink with "platform" as their place, the task's name as their
// stack and the home folder shortened in the message.
TEST_F(StartupSequenceTest, AFailingBackgroundTaskIsRecordedAsAPlatformErrorAndTheProgramGoesOn)
{
    std::vector<Recorded> recorded;
    setErrorSink([&recorded](const QString& m, const std::optional<QString>& s, const QString& w) {
        recorded.push_back({m, s, w});
    });

    // Before the recording is installed the error is only printed.
    startDetached(failAfterTurn(QStringLiteral("erken")), QStringLiteral("Erken.iş"));
    test::processEventsFor(30);
    EXPECT_TRUE(recorded.empty());

    installErrorRecording();
    const QString home = QDir::homePath();
    startDetached(failAfterTurn(home + QStringLiteral("/belge.pdf okunamadı")), QStringLiteral("Arka.iş"));
    // A later timer that still fires shows that the exception did not end the event loop.
    bool laterRan = false;
    QTimer::singleShot(20, [&laterRan] { laterRan = true; });
    ASSERT_TRUE(test::waitFor([&] { return recorded.size() == 1u && laterRan; }));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].where, QStringLiteral("platform"));
    EXPECT_EQ(recorded[0].message, QStringLiteral("~/belge.pdf okunamadı"));
    EXPECT_EQ(recorded[0].stack, QStringLiteral("Arka.iş"));
    EXPECT_TRUE(laterRan);
}

// Uses no sink of its own, so the errors take the usual way into the "errors" list of the usage
// box.
TEST_F(StartupSequenceTest, RecordedErrorsReachTheUsageRecords)
{
    BoxStore::init(test::documentsDir());
    auto usage = BoxStore::openBox(kUsageStatsBox);
    installErrorRecording();
    // Started first but recorded second: this task throws a loop turn later, while the framework
    // error below is recorded during its call. The order checked at the end depends on this.
    startDetached(failAfterTurn(QStringLiteral("arka plan hatası")), QStringLiteral("İş"));
    handleFrameworkError(std::make_exception_ptr(std::runtime_error("olay hatası")));
    // Waits for both entries, since the background error needs the event loop before it can be
    // stored.
    ASSERT_TRUE(test::waitFor([&] {
        const auto stored = usage->get(QStringLiteral("errors"));
        return stored && stored->is_array() && stored->size() == 2u;
    }));

    const auto errors = usage->get(QStringLiteral("errors"));
    ASSERT_TRUE(errors && errors->is_array());
    ASSERT_EQ(errors->size(), 2u);
    EXPECT_EQ((*errors)[0]["m"], Record("olay hatası"));
    EXPECT_EQ((*errors)[0]["w"], Record("widgets"));
    // An error without a stack leaves the key out; it is not stored as null or as an empty text.
    EXPECT_FALSE((*errors)[0].contains("s"));
    EXPECT_EQ((*errors)[1]["m"], Record("arka plan hatası"));
    EXPECT_EQ((*errors)[1]["w"], Record("platform"));
}

TEST_F(StartupSequenceTest, FrameworkErrorsAreRecordedOnlyOnceInstalled)
{
    std::vector<Recorded> recorded;
    setErrorSink([&recorded](const QString& m, const std::optional<QString>& s, const QString& w) {
        recorded.push_back({m, s, w});
    });
    // Before the installation a framework error must not reach the sink, even though one is set.
    handleFrameworkError(std::make_exception_ptr(std::runtime_error("önce")));
    EXPECT_TRUE(recorded.empty());
    installErrorRecording();
    handleFrameworkError(std::make_exception_ptr(StorageError(QDir::homePath() + QStringLiteral("/a yazılamadı"))));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].message, QStringLiteral("~/a yazılamadı"));
    EXPECT_EQ(recorded[0].where, QStringLiteral("widgets"));
    EXPECT_FALSE(recorded[0].stack.has_value());
}

TEST_F(StartupSequenceTest, AnExceptionEscapingAnEventHandlerIsRecordedAndTheEventDropped)
{
    std::vector<Recorded> recorded;
    setErrorSink([&recorded](const QString& m, const std::optional<QString>& s, const QString& w) {
        recorded.push_back({m, s, w});
    });
    installErrorRecording();
    // Without an exception the handler's own result is passed on unchanged.
    EXPECT_TRUE(deliverGuarded([] { return true; }));
    // The exception must stop inside deliverGuarded(): it is recorded as a "widgets" error and the
    // event is reported as not handled.
    const bool handled = deliverGuarded([]() -> bool { throw std::runtime_error("tıklama işlenemedi"); });
    EXPECT_FALSE(handled);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].message, QStringLiteral("tıklama işlenemedi"));
    EXPECT_EQ(recorded[0].where, QStringLiteral("widgets"));
}

TEST_F(StartupSequenceTest, TheInstallDoneCallbackCountsOnlyOnce)
{
    Completer<> installed;
    // The captured copy shares its state with the outer Completer. complete() returns true for the
    // call that completes it and false afterwards, so a callback fired twice has no second effect.
    auto done = [installed]() mutable { return installed.complete(); };
    EXPECT_TRUE(done());
    EXPECT_FALSE(done());
    EXPECT_TRUE(installed.isCompleted());
}

// Tears the same box before each of five starts. Each start must cut off the unfinished end, keep
// the older record and record the cut.
TEST_F(StartupSequenceTest, ABoxTornAtEveryStartKeepsNoCopyAndRecordsEachCut)
{
    test::runTask(Startup::run(showScreens()));
    BoxStore::box(QStringLiteral("be_banks"))->put(QStringLiteral("b1"), Record{{"name", "Ziraat"}});
    test::resetStartupSingletons();
    const QString banks = test::documentsDir() + QStringLiteral("/be_banks.hive");
    for (int start = 0; start < 5; ++start) {
        // A crash in the middle of a write: a last frame the file ends inside.
        QFile f(banks);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // The length is given because the bytes contain zeros; read as a C string, the text would
        // end at the first one. The number added makes the torn end differ from start to start.
        f.write(QByteArray("\x00\x10\x00\x00\x01\x02", 6) + QByteArray::number(start));
        f.close();
        test::runTask(Startup::run(showScreens()));
        // The cut must not cost the box its encryption or turn it into a locked placeholder.
        EXPECT_TRUE(PersonalBoxes::last().allEncrypted());
        EXPECT_EQ(BoxStore::box(QStringLiteral("be_banks"))->get(QStringLiteral("b1")), (Record{{"name", "Ziraat"}}));
        // The last start is left open, because the checks below read the usage box from it.
        if (start < 4)
            test::resetStartupSingletons();
    }
    // The torn write was never confirmed: nothing is lost, and no copy is kept.
    EXPECT_TRUE(QDir(test::documentsDir()).entryList({QStringLiteral("be_banks.hive.corrupt-*")}).isEmpty());

    const auto errors = BoxStore::box(kUsageStatsBox)->get(QStringLiteral("errors"));
    ASSERT_TRUE(errors && errors->is_array());
    // Each cut is recorded (a repeat of the entry before it as its count).
    const QString torn = QStringLiteral(
        "be_banks kutusunun dosyası yazılırken yarıda kalmış; tamamlanmamış son kayıt atıldı.");
    int recorded = 0;
    for (const Record& e : *errors) {
        const QString message = QString::fromStdString(e["m"].get<std::string>());
        // Other start-up errors may be in the list too, so only entries about this box are
        // counted.
        if (!message.startsWith(QStringLiteral("be_banks kutusunun dosyası")))
            continue;
        // An entry without "c" stands for one cut. Five separate entries, or one entry with a
        // count of 5, both add up to 5.
        recorded += e.value("c", 1);
        EXPECT_EQ(e["w"], Record("platform"));
        EXPECT_EQ(message, torn);
    }
    EXPECT_EQ(recorded, 5);
}

// Compares two starts on the same data folder.
TEST_F(StartupSequenceTest, TheBuiltInPackIsInstalledAtTheFirstStartOnly)
{
    test::runTask(Startup::run(showScreens()));
    EXPECT_EQ(shownScreens, 1);
    const auto installedAt = BoxStore::box(kDataPackMetaBox)->get(DataPackService::kInstalledAtKey);
    test::resetStartupSingletons();
    test::runTask(Startup::run(showScreens()));
    // The reset leaves the fixture's counter alone, so a second install screen would make it 2.
    EXPECT_EQ(shownScreens, 1);
    // The unchanged time also rules out a second installation without a screen. The 25 menus are
    // the 21 first ones and the 4 of the sample branch.
    EXPECT_EQ(BoxStore::box(kDataPackMetaBox)->get(DataPackService::kInstalledAtKey), installedAt);
    EXPECT_EQ(MainBoxes::menu()->length(), 25);
}

// A menu box with content but no recorded pack version means that the records came from elsewhere.
// The start-up then leaves the built-in pack out.
TEST_F(StartupSequenceTest, RecordsThatCameFromNoPackAreNeverOverwrittenAtStartUp)
{
    BoxStore::init(test::documentsDir());
    // Has the same fields as a pack's menu; only the missing pack version tells them apart.
    BoxStore::openBox(kMenuBox)->put(QStringLiteral("kendi"), Record{{"id", "kendi"},
                                                                     {"title", "Kendi menüm"},
                                                                     {"parentId", nullptr},
                                                                     {"sortOrder", 0},
                                                                     {"colorHex", nullptr},
                                                                     {"isPublished", true}});
    // Closed so that the start-up finds the record in the file, as left by an earlier run.
    BoxStore::closeAll();
    test::runTask(Startup::run(showScreens()));
    // No installation means no install screen and no version afterwards, and the one menu stays as
    // it was.
    EXPECT_EQ(shownScreens, 0);
    EXPECT_FALSE(DataPackService::instance().installedVersion());
    EXPECT_EQ(MainBoxes::menu()->length(), 1);
    EXPECT_TRUE(MainBoxes::menu()->get(QStringLiteral("kendi")));
}
