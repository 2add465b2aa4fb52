// The automatic-backup settings as read from their box: defaults, the legacy
// folder, stored values of the wrong type.
#include "backup/auto_backup_settings_repository.h"
#include "backup/backup_boxes.h"
#include "backup/backup_report.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/record_fields.h"
#include "storage/box.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

class AutoBackupSettingsRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        openBackupBoxes();
    }
    void TearDown() override { BoxStore::closeAll(); }

    static void put(const char* key, const Record& value)
    {
        BoxStore::box(kAutoBackupSettingsBox)->put(QString::fromLatin1(key), value);
    }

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
    EXPECT_TRUE(BackupReport::warnings().isEmpty());
}

TEST_F(AutoBackupSettingsRepositoryTest, ReadsStoredValues)
{
    put("destinations", Record::parse(R"([{"id":"1","label":"Flash","kind":"external","path":"/m/f",
        "manualEnabled":false,"autoEnabled":true},{"id":"2","kind":"nothing"}])"));
    put("frequencyDays", 30);
    put("lastBackupAt", "2026-03-05T09:07:00.000");
    put("lastAutoError", "Disk dolu");
    put("lastAutoErrorAt", "2026-03-06T10:00:00.000");
    const auto list = repo.destinations();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].label, QStringLiteral("Flash"));
    EXPECT_EQ(list[0].kind, BackupDestinationKind::external);
    EXPECT_FALSE(list[0].manualEnabled);
    EXPECT_TRUE(list[0].autoEnabled);
    EXPECT_EQ(list[1].label, QString());
    EXPECT_EQ(list[1].kind, BackupDestinationKind::computer);
    EXPECT_TRUE(list[1].manualEnabled);
    EXPECT_FALSE(list[1].autoEnabled);
    EXPECT_EQ(repo.frequencyDays(), 30);
    EXPECT_EQ(repo.lastBackupAt(), QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
    EXPECT_EQ(repo.lastAutoError(), QStringLiteral("Disk dolu"));
    EXPECT_EQ(repo.lastAutoErrorAt(), QDateTime(QDate(2026, 3, 6), QTime(10, 0)));
}

TEST_F(AutoBackupSettingsRepositoryTest, ALegacyFolderCountsAsOneDestinationWithoutAWrite)
{
    put("folderPath", "/yedek");
    put("enabled", true);
    const auto list = repo.destinations();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].label, QStringLiteral("Bilgisayar"));
    EXPECT_EQ(list[0].kind, BackupDestinationKind::computer);
    EXPECT_EQ(list[0].path, QStringLiteral("/yedek"));
    EXPECT_TRUE(list[0].manualEnabled);
    EXPECT_TRUE(list[0].autoEnabled);
    EXPECT_FALSE(BoxStore::box(kAutoBackupSettingsBox)->containsKey(QStringLiteral("destinations")));

    // A stored list, even an empty one, wins over the legacy folder.
    put("destinations", Record::array());
    EXPECT_TRUE(repo.destinations().isEmpty());
    put("destinations", nullptr);
    put("folderPath", "");
    EXPECT_TRUE(repo.destinations().isEmpty());
}

TEST_F(AutoBackupSettingsRepositoryTest, WrongTypesThrowAndUnparsableTimesReadAsNone)
{
    put("frequencyDays", "7");
    put("destinations", "C:/yedek");
    put("lastAutoError", 12);
    put("lastBackupAt", "dün");
    put("lastAutoErrorAt", "2026-13-45");
    EXPECT_THROW(repo.frequencyDays(), RecordTypeError);
    EXPECT_THROW(repo.destinations(), RecordTypeError);
    EXPECT_THROW(repo.lastAutoError(), RecordTypeError);
    EXPECT_FALSE(repo.lastBackupAt());
    EXPECT_FALSE(repo.lastAutoErrorAt());
    put("destinations", Record::parse(R"([{"id":"1","manualEnabled":"evet"}])"));
    EXPECT_THROW(repo.destinations(), RecordTypeError);
}
