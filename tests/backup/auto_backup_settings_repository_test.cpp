// The backup settings store: defaults, the map form of a destination, the
// legacy folder's one-time migration (also while writes fail), list edits and
// stored values of the wrong type.
#include "backup/auto_backup_settings_repository.h"
#include "backup/backup_boxes.h"
#include "common/failing_box.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/record_fields.h"
#include "storage/box.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Checks the backup settings store from both sides: what the repository returns, and which records
// lie in the settings box beneath it. Tests either plant raw records with put and read them
// through repo, or edit through repo and inspect the raw result with get. Both routes meet in the
// box registered under kAutoBackupSettingsBox, so swapping that registration changes what both
// see. Boxes are opened before each test body and closed after it.
class AutoBackupSettingsRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        openBackupBoxes();
    }
    void TearDown() override { BoxStore::closeAll(); }

    // Writes beneath the repository, so a test can store types and shapes that its setters would
    // not produce.
    static void put(const char* key, const Record& value)
    {
        BoxStore::box(kAutoBackupSettingsBox)->put(QString::fromLatin1(key), value);
    }
    // An absent key gives nullopt, while a stored null gives a Record that is null; the tests rely
    // on that difference.
    static std::optional<Record> get(const char* key)
    {
        return BoxStore::box(kAutoBackupSettingsBox)->get(QString::fromLatin1(key));
    }
    static QStringList ids(const QList<BackupDestination>& list)
    {
        QStringList out;
        for (const auto& d : list)
            out << d.id();
        return out;
    }
    // The path follows from the label: dest("a", "Ofis") has path "/y/Ofis", with manual backup on
    // and automatic backup off.
    static BackupDestination dest(const QString& id, const QString& label)
    {
        return BackupDestination(id, label, BackupDestinationKind::cloud, QStringLiteral("/y/") + label, true, false);
    }

    // Built with the fixture, before SetUp opens the boxes, so constructing a repository must not
    // need an open box.
    AutoBackupSettingsRepository repo;
};

} // namespace

TEST_F(AutoBackupSettingsRepositoryTest, AFreshBoxGivesTheDefaults)
{
    EXPECT_TRUE(repo.destinations().isEmpty());
    EXPECT_EQ(repo.frequencyDays(), 7);
    EXPECT_FALSE(repo.lastBackupAt());
    EXPECT_FALSE(repo.lastAutoError());
    EXPECT_FALSE(repo.lastAutoErrorAt());
    // Reading the list must not store an empty one, since a stored list would later block the
    // migration of a legacy folder.
    EXPECT_FALSE(get("destinations"));
}

TEST_F(AutoBackupSettingsRepositoryTest, ReadsStoredValuesAndTheDefaultsOfAbsentKeys)
{
    put("destinations", Record::parse(R"([{"id":"1","label":"Flash","kind":"external","path":"/m/f",
        "manualEnabled":false,"autoEnabled":true},{"id":"2","kind":"nas"}])"));
    put("frequencyDays", 30);
    put("lastBackupAt", "2026-03-05T09:07:00.000");
    put("lastAutoError", "Disk dolu");
    put("lastAutoErrorAt", "2026-03-06T10:00:00.000");
    const auto list = repo.destinations();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], BackupDestination("1", "Flash", BackupDestinationKind::external, "/m/f", false, true));
    // The second element has only an id and an unknown kind: "nas" falls back to computer, label
    // and path to empty, manual to on and automatic to off.
    EXPECT_EQ(list[1], BackupDestination("2", "", BackupDestinationKind::computer, "", true, false));
    EXPECT_EQ(repo.frequencyDays(), 30);
    EXPECT_EQ(repo.lastBackupAt(), QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
    EXPECT_EQ(repo.lastAutoError(), QStringLiteral("Disk dolu"));
    EXPECT_EQ(repo.lastAutoErrorAt(), QDateTime(QDate(2026, 3, 6), QTime(10, 0)));
}

TEST_F(AutoBackupSettingsRepositoryTest, TheLegacyFolderIsMigratedOnceWithItsKeysInOrder)
{
    put("folderPath", "/yedek");
    put("enabled", true);
    const auto first = repo.destinations();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].label(), QStringLiteral("Bilgisayar"));
    EXPECT_EQ(first[0].kind(), BackupDestinationKind::computer);
    EXPECT_EQ(first[0].path(), QStringLiteral("/yedek"));
    EXPECT_TRUE(first[0].manualEnabled());
    EXPECT_TRUE(first[0].autoEnabled());
    // 36 characters is the length of a UUID written with hyphens and without braces.
    EXPECT_EQ(first[0].id().size(), 36);

    const auto stored = get("destinations");
    ASSERT_TRUE(stored && stored->is_array());
    ASSERT_EQ(stored->size(), 1u);
    // Comparing dumped text makes the check cover the sequence of the keys as well as their
    // values.
    EXPECT_EQ(stored->at(0).dump(), Record::parse(R"({"id":")" + first[0].id().toStdString()
                                                  + R"(","label":"Bilgisayar","kind":"computer","path":"/yedek",
                                                      "manualEnabled":true,"autoEnabled":true})")
                                        .dump());
    // The second read must take the stored element; migrating again with a new id would show up
    // here.
    EXPECT_EQ(ids(repo.destinations()), ids(first));
    // The legacy keys stay where they were.
    EXPECT_TRUE(get("folderPath"));
    EXPECT_TRUE(get("enabled"));
}

TEST_F(AutoBackupSettingsRepositoryTest, AFailedMigrationWriteKeepsTheSameIdUntilAWriteSucceeds)
{
    put("folderPath", "/yedek");
    // Keeps hold of the working box so that it can be registered again once the failing one has
    // done its part.
    const auto real = BoxStore::box(kAutoBackupSettingsBox);
    test::FailingBox::install(kAutoBackupSettingsBox);
    const auto first = repo.destinations();
    ASSERT_EQ(first.size(), 1);
    // No "enabled" key was stored, and that reads as automatic backup off.
    EXPECT_FALSE(first[0].autoEnabled());
    EXPECT_EQ(ids(repo.destinations()), ids(first));
    // A second repository object gives the same id, so the id cannot depend on the object that
    // first read the folder.
    EXPECT_EQ(ids(AutoBackupSettingsRepository().destinations()), ids(first));

    EXPECT_FALSE(get("destinations"));
    BoxStore::registerBox(kAutoBackupSettingsBox, real);
    // The update finds its element by id. Had the id changed since the failed write, nothing would
    // match and the label would stay "Bilgisayar".
    repo.updateDestination(first[0].withLabel(QStringLiteral("Ofis")));
    const auto stored = repo.destinations();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].id(), first[0].id());
    EXPECT_EQ(stored[0].label(), QStringLiteral("Ofis"));
    EXPECT_TRUE(get("destinations"));
}

TEST_F(AutoBackupSettingsRepositoryTest, AStoredListEvenEmptyWinsOverTheLegacyFolder)
{
    put("folderPath", "/yedek");
    // An empty list is still a stored choice: a user who removed every destination must not get
    // the legacy folder back.
    put("destinations", Record::array());
    EXPECT_TRUE(repo.destinations().isEmpty());
    EXPECT_EQ(get("destinations")->dump(), "[]");

    // Unlike the text value in the wrong-type test, null does not throw, and an empty folder path
    // gives nothing to migrate.
    put("destinations", nullptr);
    put("folderPath", "");
    EXPECT_TRUE(repo.destinations().isEmpty());
    EXPECT_TRUE(get("destinations")->is_null()); // nothing written
}

TEST_F(AutoBackupSettingsRepositoryTest, EditsKeepOrderAndMatchEveryElementOfAnId)
{
    repo.addDestination(dest("a", "Ofis"));
    repo.addDestination(dest("b", "Ev"));
    repo.addDestination(dest("a", "Kopya"));
    EXPECT_EQ(ids(repo.destinations()), (QStringList{"a", "b", "a"}));

    const Record before = *get("destinations");
    // An unknown id is neither appended nor an error; the stored record stays equal to the copy
    // taken before.
    repo.updateDestination(dest("zzz", "Yok"));
    EXPECT_EQ(*get("destinations"), before);

    repo.updateDestination(dest("b", "Ev").withAutoEnabled(true));
    const auto updated = repo.destinations();
    EXPECT_EQ(updated[0].label(), QStringLiteral("Ofis"));
    EXPECT_TRUE(updated[1].autoEnabled());
    EXPECT_EQ(updated[2].label(), QStringLiteral("Kopya"));

    // Removal drops every match, so a, b, a becomes just b.
    repo.removeDestination(QStringLiteral("a"));
    EXPECT_EQ(ids(repo.destinations()), QStringList{"b"});
}

TEST_F(AutoBackupSettingsRepositoryTest, TimesAndTheAutomaticErrorRoundTrip)
{
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5));
    repo.setLastBackupAt(at);
    repo.setFrequencyDays(1);
    EXPECT_EQ(repo.lastBackupAt(), at);
    EXPECT_EQ(QString::fromStdString(get("lastBackupAt")->get<std::string>()),
              QStringLiteral("2026-01-02T03:04:05.000"));
    EXPECT_EQ(repo.frequencyDays(), 1);

    repo.setLastAutoError(QStringLiteral("Hiçbir yedekleme konumuna yazılamadı: Ofis"));
    EXPECT_EQ(repo.lastAutoError(), QStringLiteral("Hiçbir yedekleme konumuna yazılamadı: Ofis"));
    // The setter stamps the time itself, so only its presence can be checked.
    EXPECT_TRUE(repo.lastAutoErrorAt());
    repo.setLastAutoError(std::nullopt);
    // Clearing removes both keys; a stored null would still make get return a value.
    EXPECT_FALSE(get("lastAutoError"));
    EXPECT_FALSE(get("lastAutoErrorAt"));
    EXPECT_FALSE(repo.lastAutoError());
    EXPECT_FALSE(repo.lastAutoErrorAt());
}

TEST_F(AutoBackupSettingsRepositoryTest, WrongTypesThrowAndUnparsableTimesReadAsNone)
{
    // The text "7" is not converted to a number.
    put("frequencyDays", "7");
    put("destinations", "C:/yedek");
    put("lastAutoError", 12);
    put("lastBackupAt", "dün");
    // Month 13 does not parse, and an unreadable time counts as no time instead of throwing.
    put("lastAutoErrorAt", "2026-13-45");
    EXPECT_THROW(repo.frequencyDays(), RecordTypeError);
    EXPECT_THROW(repo.destinations(), RecordTypeError);
    EXPECT_THROW(repo.lastAutoError(), RecordTypeError);
    EXPECT_FALSE(repo.lastBackupAt());
    EXPECT_FALSE(repo.lastAutoErrorAt());
    // One bad element fails the whole read: a flag as text, a kind as number, an element that is
    // no object. An unknown kind given as text, by contrast, is accepted.
    for (const char* list : {R"([{"id":"1","manualEnabled":"evet"}])", R"([{"kind":3}])", R"(["yol"])"}) {
        put("destinations", Record::parse(list));
        EXPECT_THROW(repo.destinations(), RecordTypeError) << list;
    }
}
