// The automatic backup at start-up: when it is due, its file name, what it
// records for each outcome, and pruning of old automatic backups.
#include "backup/auto_backup_readiness.h"
#include "backup/auto_backup_service.h"
#include "backup/auto_backup_settings_repository.h"
#include "backup/backup_build.h"
#include "backup/backup_errors.h"
#include "backup/backup_password_store.h"
#include "backup_test_support.h"
#include "core/secure_store.h"
#include "core/tr_date.h"
#include "patients/saved_password_repository.h"
#include "system/personal_boxes.h"

#include <QDir>

#include <functional>

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// Runs the start-up backup against two real folders and checks it from two sides: the files it
// wrote and the outcome it stored in the settings. The clock stands at 10.03.2026 09:05, which is
// where the "20260310_0905" in the expected names comes from. A test that needs several successful
// runs has to move the clock on, or the next one is not due.
class AutoBackupServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openBackupTestBoxes();
        ofis = folder(QStringLiteral("ofis"));
        ev = folder(QStringLiteral("ev"));
        TrClock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 5)));
    }
    void TearDown() override { closeBackupTestBoxes(); }

    static QString folder(const QString& name)
    {
        const QString path = tempDir() + QStringLiteral("/") + name;
        QDir().mkpath(path);
        return path;
    }
    // The label is passed for both of the first two arguments, so a test can later remove a
    // destination by its label. With autoOn false the destination exists but the automatic run
    // passes over it.
    static BackupDestination dest(const QString& label, const QString& path, bool autoOn = true)
    {
        return BackupDestination(label, label, BackupDestinationKind::computer, path, true, autoOn);
    }
    // Sorted by name, which for generated names is also the order of time, so first() is the
    // oldest. Folders are left out.
    static QStringList files(const QString& path)
    {
        return QDir(path).entryList(QDir::Files | QDir::System, QDir::Name);
    }
    static void run() { runTask(AutoBackupService::maybeRunAutoBackup()); }

    AutoBackupSettingsRepository repo;
    QString ofis;
    QString ev;
};

} // namespace

TEST_F(AutoBackupServiceTest, TheFirstRunWritesOneBackupAndRecordsItsStartTime)
{
    // The only destination is switched off for automatic backups. The run then does nothing and
    // records neither a time nor an error.
    repo.addDestination(dest(QStringLiteral("Ofis"), ofis, false));
    run();
    EXPECT_TRUE(files(ofis).isEmpty());
    EXPECT_FALSE(repo.lastBackupAt());
    EXPECT_FALSE(repo.lastAutoError());

    repo.addDestination(dest(QStringLiteral("Ev"), ev));
    run();
    EXPECT_EQ(files(ev), QStringList{"rudo_otomatik_yedek_20260310_0905.zip"});
    EXPECT_TRUE(files(ofis).isEmpty());
    // The recorded time is the moment the run started, the same one that forms the file name.
    EXPECT_EQ(repo.lastBackupAt(), QDateTime(QDate(2026, 3, 10), QTime(9, 5)));
    EXPECT_FALSE(repo.lastAutoError());
    EXPECT_EQ(readDataJson(ev + QStringLiteral("/") + files(ev)[0])["scope"], "full");
    EXPECT_TRUE(noWorkFolderLeft());
}

TEST_F(AutoBackupServiceTest, ABackupIsDueAfterTheIntervalInCalendarDays)
{
    repo.addDestination(dest(QStringLiteral("Ofis"), ofis));
    struct Case {
        int frequency;
        QDateTime last;
        QDateTime now;
        bool due;
    };
    // Only the dates count, not the hours. From 4 March, 10 March is six days and not due even at
    // 23:00; 11 March is seven and due at 00:10, though little more than six full days have
    // passed. With a daily interval three minutes across midnight are enough, while nearly 24
    // hours within one date are not. In the last case the stored time lies in the future, and a
    // backup is made at once.
    const std::vector<Case> cases{
        {7, QDateTime(QDate(2026, 3, 4), QTime(23, 59)), QDateTime(QDate(2026, 3, 10), QTime(23, 0)), false},
        {7, QDateTime(QDate(2026, 3, 4), QTime(23, 59)), QDateTime(QDate(2026, 3, 11), QTime(0, 10)), true},
        {1, QDateTime(QDate(2026, 3, 9), QTime(23, 58)), QDateTime(QDate(2026, 3, 10), QTime(0, 1)), true},
        {1, QDateTime(QDate(2026, 3, 10), QTime(0, 1)), QDateTime(QDate(2026, 3, 10), QTime(23, 58)), false},
        {30, QDateTime(QDate(2026, 3, 11), QTime(8, 0)), QDateTime(QDate(2026, 3, 10), QTime(8, 0)), true},
    };
    for (const Case& c : cases) {
        // Empties the folder, so that the count below shows only what this case wrote.
        QDir(ofis).removeRecursively();
        QDir().mkpath(ofis);
        repo.setFrequencyDays(c.frequency);
        repo.setLastBackupAt(c.last);
        TrClock::setNow(c.now);
        run();
        EXPECT_EQ(files(ofis).size(), c.due ? 1 : 0) << c.now.toString().toStdString();
        // A run that is not due must leave the stored time alone, otherwise the next backup would
        // be put off again and again.
        EXPECT_EQ(repo.lastBackupAt(), c.due ? c.now : c.last);
    }
}

TEST_F(AutoBackupServiceTest, TheNameIsZeroFilledAndMarksAPersonalScope)
{
    // A one-digit month and day at midnight, so every part of the name needs its leading zeros.
    const QDateTime start(QDate(2026, 1, 5), QTime(0, 0));
    EXPECT_EQ(AutoBackupService::autoBackupFileName(start, BackupScope::full), "rudo_otomatik_yedek_20260105_0000.zip");
    EXPECT_EQ(AutoBackupService::autoBackupFileName(start, BackupScope::personal),
              "rudo_otomatik_yedek_20260105_0000_kisisel.zip");
    repo.addDestination(dest(QStringLiteral("Ofis"), ofis));
    // The installed version is the only thing that changes the scope here: with it the run makes a
    // personal backup, without it a full one.
    box(kTestDataPackMetaBox)->put(QStringLiteral("installedVersion"), "2026.01");
    TrClock::setNow(start);
    run();
    EXPECT_EQ(files(ofis), QStringList{"rudo_otomatik_yedek_20260105_0000_kisisel.zip"});
}

// The archive holds what its name says: with a data pack installed the run
// writes a personal backup, which carries none of the pack's reference records
// (a restore of it leaves them alone); without one a full backup.
TEST_F(AutoBackupServiceTest, TheArchiveHoldsTheScopeItsNameSays)
{
    putRecord(kMenuBox, menuNode("paket"));                  // published: from the pack
    putRecord(kMenuBox, menuNode("taslak", nullptr, false)); // the user's draft
    putRecord(kContentBox, contentItem("paketNotu", "paket"));
    putRecord(kContentBox, contentItem("benimNotum", "taslak"));
    box(kCodeListBox)->put(QStringLiteral("paket"), Record::array({"A01", "Bir"}));
    putRecord(kContentVersionsBox, Record{{"id", "v1"}, {"text", "eski"}});
    box(kSettingsBox)->put(QStringLiteral("themeMode"), "dark");
    repo.addDestination(dest(QStringLiteral("Ofis"), ofis));
    // Keeps the order of the list in the archive, so the comparisons below check the order as well
    // as the content.
    const auto ids = [](const Record& list) {
        QStringList out;
        for (const Record& r : list)
            out << QString::fromStdString(r["id"].get<std::string>());
        return out;
    };

    box(kTestDataPackMetaBox)->put(QStringLiteral("installedVersion"), "2026.01");
    run();
    ASSERT_EQ(files(ofis), QStringList{"rudo_otomatik_yedek_20260310_0905_kisisel.zip"});
    Record data = readDataJson(ofis + QStringLiteral("/rudo_otomatik_yedek_20260310_0905_kisisel.zip"));
    EXPECT_EQ(data["scope"], "personal");
    // The published node and the content under it are left out, while the draft and its note stay.
    // Code lists become an empty object rather than missing.
    EXPECT_EQ(ids(data["menuNodes"]), QStringList{"taslak"});
    EXPECT_EQ(ids(data["contentItems"]), QStringList{"benimNotum"});
    EXPECT_EQ(data["codeLists"].dump(), "{}");
    EXPECT_FALSE(data["boxes"].contains("content_versions"));
    // The user's settings travel in a personal backup too.
    EXPECT_EQ(data["boxes"]["be_settings"]["themeMode"], "dark");

    box(kTestDataPackMetaBox)->remove(QStringLiteral("installedVersion"));
    // A week later, since a second run at the same time would not be due. The records are
    // unchanged, so any difference in the archive comes from the scope alone.
    TrClock::setNow(QDateTime(QDate(2026, 3, 17), QTime(9, 5)));
    run();
    ASSERT_EQ(files(ofis).size(), 2);
    // The earlier personal backup is still there: a full one does not replace it.
    EXPECT_EQ(files(ofis)[0], QStringLiteral("rudo_otomatik_yedek_20260310_0905_kisisel.zip"));
    data = readDataJson(ofis + QStringLiteral("/rudo_otomatik_yedek_20260317_0905.zip"));
    EXPECT_EQ(data["scope"], "full");
    EXPECT_EQ(ids(data["menuNodes"]), (QStringList{"paket", "taslak"}));
    EXPECT_EQ(ids(data["contentItems"]), (QStringList{"benimNotum", "paketNotu"}));
    EXPECT_TRUE(data["codeLists"].contains("paket"));
    EXPECT_TRUE(data["boxes"].contains("content_versions"));
}

TEST_F(AutoBackupServiceTest, AMissingFolderIsRecordedAndTheOtherStillReceivesAndIsPruned)
{
    // Nine old backups, 1 to 9 February. With the new one there are ten, and eight are kept, so
    // those of 1 and 2 February go and 3 February is the oldest left.
    for (int day = 1; day <= 9; ++day)
        QFile(ofis + QStringLiteral("/rudo_otomatik_yedek_202602%1_1200.zip").arg(day, 2, 10, QLatin1Char('0')))
            .open(QIODevice::WriteOnly);
    const QString missing = tempDir() + QStringLiteral("/flash");
    // The missing folder is added first, so the run has to carry on after a failure to reach the
    // second one.
    repo.addDestination(dest(QStringLiteral("Flash"), missing));
    repo.addDestination(dest(QStringLiteral("Ofis"), ofis));
    run();
    const QStringList kept = files(ofis);
    ASSERT_EQ(kept.size(), 8);
    EXPECT_EQ(kept.first(), "rudo_otomatik_yedek_20260203_1200.zip");
    EXPECT_EQ(kept.last(), "rudo_otomatik_yedek_20260310_0905.zip");
    // The run must not create the folder: a missing one may be a drive that is not plugged in.
    EXPECT_FALSE(QFileInfo::exists(missing));
    // One destination received the file, so the backup counts as made, yet the error for the other
    // is still stored.
    EXPECT_TRUE(repo.lastBackupAt());
    EXPECT_EQ(repo.lastAutoError(),
              QStringLiteral("Bazı yedekleme konumlarına yazılamadı: \"Flash\" klasörü bulunamadı (") + missing
                  + QStringLiteral("). Bağlı/açık mı ya da yolu değişmiş mi kontrol edin; gerekirse "
                                   "konumun yolunu güncelleyin."));
}

TEST_F(AutoBackupServiceTest, NoDestinationReachedNamesThemAllAndKeepsTheLastBackup)
{
    const QDateTime last(QDate(2026, 1, 1), QTime(10, 0));
    // The last backup is more than two months old, so a run is due.
    repo.setLastBackupAt(last);
    repo.addDestination(dest(QStringLiteral("Ofis"), tempDir() + QStringLiteral("/yok1")));
    repo.addDestination(dest(QStringLiteral("Ev"), tempDir() + QStringLiteral("/yok2")));
    run();
    EXPECT_EQ(repo.lastAutoError(), QStringLiteral("Hiçbir yedekleme konumuna yazılamadı: Ofis, Ev"));
    EXPECT_EQ(repo.lastAutoErrorAt(), QDateTime(QDate(2026, 3, 10), QTime(9, 5)));
    // With no file written the old time stays. That keeps the backup due, and the run below can
    // try again although the clock has not moved.
    EXPECT_EQ(repo.lastBackupAt(), last);

    // The next successful run clears the error.
    repo.addDestination(dest(QStringLiteral("Ev2"), ev));
    repo.removeDestination(QStringLiteral("Ofis"));
    repo.removeDestination(QStringLiteral("Ev"));
    run();
    EXPECT_FALSE(repo.lastAutoError());
    EXPECT_FALSE(repo.lastAutoErrorAt());
}

TEST_F(AutoBackupServiceTest, RefusalsOfTheBuildBecomeTheLastErrorAndWriteNoFile)
{
    repo.addDestination(dest(QStringLiteral("Ofis"), ofis));
    // The flag says a password was set, but none is stored. The run must refuse rather than write
    // an archive without one.
    box(kSettingsBox)->put(SecureBackupPasswordStore::kFlagKey, true);
    run();
    EXPECT_EQ(repo.lastAutoError(), BackupPasswordUnavailable().message());
    EXPECT_TRUE(files(ofis).isEmpty());
    EXPECT_FALSE(repo.lastBackupAt());

    box(kSettingsBox)->put(SecureBackupPasswordStore::kFlagKey, false);
    // Now the flag is off, but a bank record needs a password, which leads to a different refusal.
    box(QStringLiteral("be_banks"))->put(QStringLiteral("b"), Record{{"id", "b"}});
    run();
    EXPECT_EQ(repo.lastAutoError(), BackupPasswordRequiredException().message());
    EXPECT_TRUE(files(ofis).isEmpty());
    EXPECT_TRUE(noWorkFolderLeft());

    runTask(backupPasswordStore().write(QStringLiteral("Parola123")));
    // Succeeds at the same clock time, because the refused runs did not record a backup.
    run();
    EXPECT_EQ(files(ofis).size(), 1);
    EXPECT_FALSE(repo.lastAutoError());
}

TEST_F(AutoBackupServiceTest, WithoutAKeychainOnlyABackupThatNeedsNoPasswordIsTaken)
{
    repo.addDestination(dest(QStringLiteral("Ofis"), ofis));
    keychain().failing = true;
    // Nothing that needs a password: it runs as before, plain.
    run();
    ASSERT_EQ(files(ofis).size(), 1);
    EXPECT_FALSE(readZip(ofis + QStringLiteral("/") + files(ofis).first()).front().encrypted);
    EXPECT_FALSE(repo.lastAutoError());

    // Personal records, or a password the owner set: the stored outcome says
    // a keychain is needed, and no file is written.
    const std::function<void()> needsPassword[] = {
        [] {
            box(QStringLiteral("be_banks"))->put(QStringLiteral("b"), Record{{"id", "b"}});
        },
        [] {
            box(QStringLiteral("be_banks"))->clear();
            box(kSettingsBox)->put(SecureBackupPasswordStore::kFlagKey, true);
        },
    };
    for (const auto& arrange : needsPassword) {
        // Removes the file of the first run, so that an empty folder afterwards means nothing new
        // was written. On the second pass the folder is already empty, and value(0) then gives an
        // empty string instead of reading past the end.
        QFile::remove(ofis + QStringLiteral("/") + files(ofis).value(0));
        // The first run succeeded and stored its time. Without the step forward no run would be
        // due, and the refusal would never be reached.
        TrClock::setNow(TrClock::now().addDays(8));
        arrange();
        run();
        EXPECT_EQ(repo.lastAutoError(), BackupKeyringRequiredException().message());
        EXPECT_TRUE(files(ofis).isEmpty());
        EXPECT_TRUE(noWorkFolderLeft());
    }
}

// A backup that a damaged box refuses is refused before its password is
// asked, and the automatic one records that refusal, not the missing keychain.
TEST_F(AutoBackupServiceTest, ADamagedBoxRefusesTheBackupBeforeAnyPasswordIsAsked)
{
    box(QStringLiteral("be_loans"))->put(QStringLiteral("l"), Record{{"id", "l"}});
    reopenWithDamagedFiles({QStringLiteral("be_loans")});
    ASSERT_EQ(PersonalBoxes::last().locked, QStringList{"be_loans"});
    // Built from the state of the reopened boxes, since the message depends on which of them are
    // locked.
    const QString refusal = BackupLockedBoxException(PersonalBoxes::last()).message();
    repo.addDestination(dest(QStringLiteral("Ofis"), ofis));
    keychain().failing = true;
    // Records that need a password: without the damaged box a password would be asked.
    box(QStringLiteral("be_banks"))->put(QStringLiteral("b"), Record{{"id", "b"}});
    // Guards the test itself: if these records needed no password, an asked count of 0 would prove
    // nothing.
    ASSERT_NE(backupPasswordNeed(), AutoBackupPasswordNeed::none);

    int asked = 0;
    BackupBuildRequest manual;
    manual.workPrefix = QStringLiteral("rudo_test_elle_");
    manual.fileName = QStringLiteral("yedek.zip");
    // A coroutine lambda reads its captures through the lambda object, so the request that holds
    // it has to live until the task has ended.
    manual.ask = [&asked]() -> QCoro::Task<std::optional<QString>> {
        ++asked;
        co_return QStringLiteral("Parola123");
    };
    // The damaged box must stop the build before the password step; the counter stays at 0 only in
    // that order.
    EXPECT_EQ(errorOfTask(buildBackupInWorkFolder(manual)), refusal);
    EXPECT_EQ(asked, 0);

    // The owner wants encrypted backups: the keychain is not blamed either.
    box(kSettingsBox)->put(SecureBackupPasswordStore::kFlagKey, true);
    run();
    EXPECT_EQ(repo.lastAutoError(), refusal);
    EXPECT_TRUE(files(ofis).isEmpty());
    EXPECT_TRUE(noWorkFolderLeft());
}

TEST_F(AutoBackupServiceTest, TheVaultRowsTheProgramSeedsAreNoPersonalRecordsUntilTheUserFillsThem)
{
    repo.addDestination(dest(QStringLiteral("Ofis"), ofis));
    keychain().failing = true;
    int asked = 0;
    BackupBuildRequest manual;
    manual.workPrefix = QStringLiteral("rudo_test_elle_");
    manual.fileName = QStringLiteral("yedek.zip");
    manual.ask = [&asked]() -> QCoro::Task<std::optional<QString>> {
        ++asked;
        co_return QStringLiteral("Parola123");
    };
    // The manual backup's archive: whether it was encrypted.
    const auto manualEncrypted = [&] {
        // The result is kept in a variable while its archive is read, because the archive lies in
        // a work folder that is expected to be gone at the end of the test. No result counts as
        // not encrypted.
        const std::optional<BuiltBackup> built = runTask(buildBackupInWorkFolder(manual));
        return built && readZip(built->archive).front().encrypted;
    };
    // Clears both boxes before seeding, so that an edit or a PIN from an earlier pass cannot make
    // the next one succeed by accident.
    const auto seedAfresh = [] {
        box(kSavedPasswordsBox)->clear();
        box(kPasswordLockBox)->clear();
        runTask(SavedPasswordRepository::seedDefaultsIfEmpty());
    };

    // The four seeded rows alone: the health line, the automatic backup and
    // the manual one all take them for the program's own.
    seedAfresh();
    EXPECT_EQ(backupPasswordNeed(), AutoBackupPasswordNeed::none);
    EXPECT_FALSE(autoBackupBlock(backupPasswordNeed(), false));
    run();
    ASSERT_EQ(files(ofis).size(), 1);
    const QString automatic = ofis + QStringLiteral("/") + files(ofis).first();
    EXPECT_FALSE(readZip(automatic).front().encrypted);
    // The seeded rows need no password, but they are still written to the archive.
    EXPECT_EQ(readDataJson(automatic)["boxes"][kSavedPasswordsBox.toStdString()].size(), 4u);
    EXPECT_FALSE(repo.lastAutoError());
    EXPECT_FALSE(manualEncrypted());
    // The manual backup takes the same decision as the automatic one and does not ask for a
    // password.
    EXPECT_EQ(asked, 0);

    // Anything the user put in makes them personal records: a field of a
    // seeded row, a row of the user's (even without a secret), a vault PIN.
    std::vector<std::pair<std::string, std::function<void()>>> filled;
    for (const auto& edit : std::vector<std::pair<std::string, Record>>{{"value", "enc1:abc"},
                                                                        {"username", "enc1:abc"},
                                                                        {"note", "enc1:abc"},
                                                                        {"label", "Modem (ev)"},
                                                                        {"url", "x"}})
        filled.emplace_back(edit.first, [edit] {
            // Changes one field of the first seeded row and writes it back under its own key, so
            // the number of rows stays the same and only the content tells it apart. The edit is
            // captured by value because the function runs after this loop has ended.
            const BoxKey key = box(kSavedPasswordsBox)->keys().front();
            Record row = *box(kSavedPasswordsBox)->get(key);
            row[edit.first] = edit.second;
            box(kSavedPasswordsBox)->put(key.toString(), row);
        });
    // The value is empty on purpose: a row the user added counts as personal even if it holds no
    // secret.
    for (const std::string label : {"Banka", "Modem"})
        filled.emplace_back("row " + label, [label] {
            box(kSavedPasswordsBox)->put(QStringLiteral("u"), Record{{"id", "u"}, {"label", label}, {"value", ""}});
        });
    // Leaves the rows untouched, so here the PIN data alone must be enough.
    filled.emplace_back("PIN", [] { box(kPasswordLockBox)->put(QStringLiteral("salt"), Record("x")); });
    for (const auto& [what, fill] : filled) {
        SCOPED_TRACE(what);
        seedAfresh();
        fill();
        EXPECT_EQ(backupPasswordNeed(), AutoBackupPasswordNeed::personalRecords);
        QFile::remove(automatic);
        // Moves past the interval since the successful run above, so that the run is due and
        // reaches the refusal.
        TrClock::setNow(TrClock::now().addDays(8));
        run();
        EXPECT_TRUE(files(ofis).isEmpty());
        EXPECT_EQ(repo.lastAutoError(), BackupKeyringRequiredException().message());
        asked = 0;
        EXPECT_TRUE(manualEncrypted());
        // The manual backup can ask for a password where the automatic one has to give up. It asks
        // exactly once, and the answer encrypts the archive.
        EXPECT_EQ(asked, 1);
    }
    EXPECT_TRUE(noWorkFolderLeft());
}

TEST_F(AutoBackupServiceTest, PruningDeletesOnlyGeneratedNamesBeyondTheNewestEight)
{
    // Each name misses the generated pattern in one way: a manual backup, no date and another
    // extension, a date with seven digits, and an unrelated file.
    const QStringList survivors{"rudo_yedek_20200101_0000.zip", "rudo_otomatik_yedek_x.txt",
                                "rudo_otomatik_yedek_2020101_0000.zip", "notlar.txt"};
    for (const QString& name : survivors)
        QFile(ofis + QStringLiteral("/") + name).open(QIODevice::WriteOnly);
    // A folder and a link whose names fit the pattern and look older than all the files. They must
    // neither be deleted nor counted: together with the seven files they would make nine, and one
    // file would have to go.
    QDir(ofis).mkdir(QStringLiteral("rudo_otomatik_yedek_20000101_0000.zip"));
    QFile::link(tempDir(), ofis + QStringLiteral("/rudo_otomatik_yedek_20000102_0000.zip"));
    // Seven backups from 1 to 7 January; those of even days have the personal ending.
    for (int i = 0; i < 7; ++i)
        QFile(ofis
              + QStringLiteral("/rudo_otomatik_yedek_2025010%1_0900%2.zip")
                    .arg(i + 1)
                    .arg(i % 2 ? QStringLiteral("_kisisel") : QString()))
            .open(QIODevice::WriteOnly);
    runTask(AutoBackupService::pruneOldBackups(ofis));
    // Eight or fewer: all kept.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(QFileInfo::exists(ofis
                                      + QStringLiteral("/rudo_otomatik_yedek_2025010%1_0900%2.zip")
                                            .arg(i + 1)
                                            .arg(i % 2 ? QStringLiteral("_kisisel") : QString())));

    for (int i = 0; i < 4; ++i)
        QFile(ofis + QStringLiteral("/rudo_otomatik_yedek_2025020%1_0900.zip").arg(i + 1)).open(QIODevice::WriteOnly);
    // Now there are 7 + 4 = 11 generated files, so the three oldest go, 1 to 3 January. Full and
    // personal backups share one limit of eight, which is why the personal one of 2 January goes
    // as well.
    runTask(AutoBackupService::pruneOldBackups(ofis));
    const QStringList left = QDir(ofis).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : survivors)
        EXPECT_TRUE(left.contains(name)) << name.toStdString();
    EXPECT_TRUE(left.contains("rudo_otomatik_yedek_20000101_0000.zip"));
    EXPECT_TRUE(left.contains("rudo_otomatik_yedek_20000102_0000.zip"));
    EXPECT_FALSE(left.contains("rudo_otomatik_yedek_20250101_0900.zip"));
    EXPECT_FALSE(left.contains("rudo_otomatik_yedek_20250102_0900_kisisel.zip"));
    EXPECT_FALSE(left.contains("rudo_otomatik_yedek_20250103_0900.zip"));
    EXPECT_TRUE(left.contains("rudo_otomatik_yedek_20250104_0900_kisisel.zip"));

    // Called directly, pruning reports a folder it cannot read by throwing, so a caller has to be
    // ready for it.
    EXPECT_THROW(runTask(AutoBackupService::pruneOldBackups(tempDir() + QStringLiteral("/yok"))), StorageError);
}

TEST_F(AutoBackupServiceTest, ARunNeverThrowsEvenWithTheSettingsBoxClosed)
{
    // Without this box the run can neither read its destinations nor store an error. It must still
    // end quietly, since an exception here would reach the start-up of the program.
    BoxStore::closeBox(kAutoBackupSettingsBox);
    EXPECT_NO_THROW(run());
}
