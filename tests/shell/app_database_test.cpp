/*
 * Runs the start of the application's storage against real box files in the test documents folder:
 * the schema version, the opening of the boxes, the tightening of file permissions, the move of
 * old settings keys and the first records. A test that needs data from an earlier start writes it
 * first and closes the box, so that openBoxes meets it as a file on disk. Where both are used,
 * openBoxes runs before seedDefaults, which fills boxes that are already open. Results are read
 * back through BoxStore, and a SyncRecorder shows which files and folders were forced to disk.
 */
#include "accounts/account_boxes.h"
#include "accounts/user_access.h"
#include "central/central_boxes.h"
#include "common/sync_recorder.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/service_registry.h"
#include "finance/finance_boxes.h"
#include "finance/net_worth_history_repository.h"
#include "office/office_boxes.h"
#include "patients/patient_boxes.h"
#include "personal/personal_record_boxes.h"
#include "reference/reference_boxes.h"
#include "shell/app_database.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// BoxStore is reached through static calls, so its open boxes are shared by the whole process.
// Closing them after each test keeps one test's boxes from being found open by the next.
class AppDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { BoxStore::init(test::documentsDir()); }
    // The placeholders and the report go with the shared test main's reset.
    void TearDown() override { BoxStore::closeAll(); }
    static std::shared_ptr<Box> box(const QString& name) { return BoxStore::box(name); }
};

std::vector<Record> values(const QString& boxName) { return BoxStore::box(boxName)->values(); }

} // namespace

TEST_F(AppDatabaseTest, SchemaVersionIsWrittenOnceAndNeverLowered)
{
    // A null stored value means that the version key is missing altogether, not that a null is
    // written under it.
    struct Case {
        Record stored;
        Record expectedVersion;
        bool writesAppVersion;
    };
    // A missing version, the text "1" and the number 0 all end as the number 1. A stored 3 is
    // higher than the current version, so it stays 3 and lastAppVersion is not written either.
    const std::vector<Case> cases{
        {Record(), Record(1), true},  {Record("1"), Record(1), true}, {Record(1), Record(1), true},
        {Record(0), Record(1), true}, {Record(3), Record(3), false},
    };
    for (const Case& c : cases) {
        auto schema = BoxStore::openBox(kSchemaBox);
        // Removes lastAppVersion as well, otherwise the value written for the preceding case would
        // hide a run that wrote none.
        schema->clear();
        if (!c.stored.is_null())
            schema->put(QStringLiteral("version"), c.stored);
        test::runTask(SchemaMigrations::run());
        EXPECT_EQ(schema->get(QStringLiteral("version")), c.expectedVersion) << c.stored.dump();
        const auto written = schema->get(QStringLiteral("lastAppVersion"));
        EXPECT_EQ(written.has_value(), c.writesAppVersion) << c.stored.dump();
        if (written) {
            EXPECT_EQ(*written, Record("1.50.0"));
        }
        // Pins the type as well as the value: the case that starts from the text "1" must end with
        // an integer in the box.
        EXPECT_TRUE(schema->get(QStringLiteral("version"))->is_number_integer());
    }
    // The application version is written when it changed, and only then.
    auto schema = BoxStore::box(kSchemaBox);
    // The schema version is already current here, so the old application version alone has to
    // cause the write.
    schema->putAll({{QStringLiteral("version"), Record(1)}, {QStringLiteral("lastAppVersion"), Record("1.49.0")}});
    test::runTask(SchemaMigrations::run());
    EXPECT_EQ(schema->get(QStringLiteral("lastAppVersion")), Record("1.50.0"));
    test::SyncRecorder recorder;
    // Both keys are current after the run above, so this one must not force anything to disk.
    EXPECT_EQ(recorder.during([] { test::runTask(SchemaMigrations::run()); }), QStringList());
}

TEST_F(AppDatabaseTest, OpeningNarrowsWhatAnEarlierVersionLeftOpenToOthers)
{
    const QString data = test::documentsDir();
    const QString documents = data + QStringLiteral("/rudo_belgeler");
    // One file lies directly in the data folder and one in a subfolder, so a pass that handled the
    // top level only would fail.
    const QStringList files = {data + QStringLiteral("/eski.hive"), documents + QStringLiteral("/belge.pdf")};
    QDir().mkpath(documents);
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto modeOf = [](const QString& path) { return int(QFileInfo(path).permissions()); };
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                      | QFile::ReadOther;
    for (const QString& path : files)
        QFile::setPermissions(path, open);
    // A folder needs its execute bits to be entered; without the owner's bit the file inside could
    // not be reached.
    QFile::setPermissions(documents, open | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther);

    test::runTask(AppDatabase::openBoxes());
    // True once neither file nor the subfolder has a read or execute bit left for group or others.
    // One remaining bit is enough for false.
    const auto ownerOnly = [&] {
        for (const QString& path : files + QStringList{documents}) {
            if (modeOf(path) & int(QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther))
                return false;
        }
        return true;
    };
    // Polled rather than checked once, so the permissions may still be changing when the openBoxes
    // task has ended.
    EXPECT_TRUE(test::waitFor(ownerOnly));
    EXPECT_TRUE(isPrivateDir(data));
    EXPECT_TRUE(isPrivateDir(documents));
}

TEST_F(AppDatabaseTest, OpenBoxesOpensTheRegistryAndSeedsTheDefaults)
{
    test::runTask(AppDatabase::openBoxes());
    for (const QString& name : AppDatabase::plainBoxNames())
        EXPECT_TRUE(BoxStore::isBoxOpen(name)) << name.toStdString();
    EXPECT_EQ(AppDatabase::mainBoxPath(), test::documentsDir() + QStringLiteral("/menu_nodes.hive"));

    test::runTask(AppDatabase::seedDefaults());

    // The first menus: five roots in order, their children under them in order.
    const auto menus = values(kMenuBox);
    // Five roots and 4 + 6 + 4 + 1 + 1 children make 21.
    ASSERT_EQ(menus.size(), 21u);
    // Indexed before the tree is built, because a child may come before its parent in the box and
    // still needs the parent's title.
    QMap<QString, Record> byId;
    for (const Record& m : menus)
        byId.insert(QString::fromStdString(m["id"].get<std::string>()), m);
    // One slot for each root, filled by sortOrder, which must run from 0 to 4. Two roots with the
    // same order would leave a slot empty and fail the comparison below.
    QStringList roots(5);
    QMap<QString, QStringList> children;
    for (const Record& m : menus) {
        EXPECT_EQ(m["isPublished"], Record(true));
        EXPECT_TRUE(m["colorHex"].is_null());
        std::vector<std::string> keys;
        for (auto it = m.begin(); it != m.end(); ++it)
            keys.push_back(it.key());
        // Compared as a list, so the order in which the fields are stored counts as well as their
        // names.
        EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "parentId", "sortOrder", "colorHex", "isPublished"}));
        const QString title = QString::fromStdString(m["title"].get<std::string>());
        const int order = m["sortOrder"].get<int>();
        if (m["parentId"].is_null()) {
            roots[order] = title;
        } else {
            const QString parent = QString::fromStdString(
                byId.value(QString::fromStdString(m["parentId"].get<std::string>()))["title"].get<std::string>());
            QStringList& list = children[parent];
            // Children may arrive in any order. If the one with order 2 comes first, the list
            // grows to three empty entries and the last is filled; a number that no child uses
            // stays empty and fails the comparison below.
            while (list.size() <= order)
                list << QString();
            list[order] = title;
        }
    }
    EXPECT_EQ(roots, (QStringList{"HUKUK", "SGK", "BİLİMSEL", "ECZANE", "EDEBİYAT"}));
    EXPECT_EQ(children["HUKUK"], (QStringList{"YASALAR", "YÖNETMELİKLER", "TÜZÜKLER", "DİĞER"}));
    EXPECT_EQ(children["SGK"],
              (QStringList{"PROTOKOL", "SUT", "SUT EKLERİ", "ED-NORMAL", "ED-ONKOLOJİ", "RESMİ YAZIŞMALAR"}));
    EXPECT_EQ(children["BİLİMSEL"], (QStringList{"ICD-10", "ICD-11", "ATC", "NFC"}));
    EXPECT_EQ(children["ECZANE"], (QStringList{"KISITLI DAĞITIM"}));
    EXPECT_EQ(children["EDEBİYAT"], (QStringList{"DENEME"}));

    // The record defaults.
    QStringList vehicleTypes;
    for (const Record& r : values(kVehicleTypesBox)) {
        vehicleTypes << QString::fromStdString(r["name"].get<std::string>());
        EXPECT_EQ(r.size(), 3u);
    }
    // Sorted so that the check does not depend on the order of the records in the box.
    vehicleTypes.sort();
    EXPECT_EQ(vehicleTypes, (QStringList{"Kurye Aracı", "Şahsi Araç"}));
    EXPECT_EQ(values(kSpecialTrackingTypesBox).size(), 2u);
    const auto passwords = values(kSavedPasswordsBox);
    ASSERT_EQ(passwords.size(), 4u);
    for (const Record& p : passwords) {
        EXPECT_TRUE(p["username"].is_null());
        EXPECT_EQ(p["value"], Record(""));
        EXPECT_TRUE(p["note"].is_null());
    }
    const auto deadlines = values(kTaxDeadlinesBox);
    ASSERT_EQ(deadlines.size(), 3u);
    for (const Record& d : deadlines) {
        // This deadline falls in four months of the year, on the 17th; the other two fall in all
        // twelve, on the 26th.
        if (d["title"] == Record("Geçici Vergi Beyannamesi")) {
            EXPECT_EQ(d["monthsDue"], Record::array({2, 5, 8, 11}));
            EXPECT_EQ(d["dayOfMonth"], Record(17));
        } else {
            EXPECT_EQ(d["monthsDue"].size(), 12u);
            EXPECT_EQ(d["dayOfMonth"], Record(26));
        }
        EXPECT_TRUE(d["lastCompletedCycleKey"].is_null());
    }
    // The sixteen expense categories.
    ASSERT_EQ(values(kExpenseCategoriesBox).size(), 16u);
    EXPECT_EQ(values(kCannedRepliesBox).size(), 6u);

    // A second seeding writes nothing into boxes that hold records.
    box(kVehicleTypesBox)->remove(box(kVehicleTypesBox)->keys().front());
    // One of the two vehicle types was just removed. The box still holds a record, so the missing
    // one must not come back: seeding goes by whether a box is empty, not by single records.
    test::runTask(AppDatabase::seedDefaults());
    EXPECT_EQ(values(kMenuBox).size(), 21u);
    EXPECT_EQ(values(kVehicleTypesBox).size(), 1u);
    EXPECT_EQ(values(kTaxDeadlinesBox).size(), 3u);
}

// A first start writes each seeded box once and makes their new names durable
// with one folder sync; the next start writes nothing at all.
TEST_F(AppDatabaseTest, AFirstStartSeedsEachBoxInOneWriteAndTheNextStartWritesNothing)
{
    test::SyncRecorder recorder;
    const QStringList opening = recorder.during([] { test::runTask(AppDatabase::openBoxes()); });
    for (const QString& sync : opening) {
        // Entries with this prefix are folder syncs, which may repeat; a file may be synced only
        // once during the opening.
        if (!sync.startsWith(QStringLiteral("klasör:"))) {
            EXPECT_EQ(opening.count(sync), 1) << opening.join(u' ').toStdString();
        }
    }
    EXPECT_LE(opening.size(), 4) << opening.join(u' ').toStdString();

    QStringList seeding = recorder.during([] { test::runTask(AppDatabase::seedDefaults()); });
    // The new files' names: one sync of the folder at most (none when a sync
    // of it begun after they were made is already done).
    EXPECT_LE(seeding.removeAll(QStringLiteral("klasör:documents")), 1);
    // The order in which the boxes are seeded is left open; only the set of files and one sync for
    // each are fixed.
    seeding.sort();
    QStringList seeded{kMenuBox + QStringLiteral(".hive"), kCannedRepliesBox + QStringLiteral(".hive")};
    // The personal boxes refuse damage: their first data is forced to disk in
    // a staging file that then takes the box file's name.
    for (const QString& name :
         {kVehicleTypesBox, kSpecialTrackingTypesBox, kSavedPasswordsBox, kExpenseCategoriesBox, kTaxDeadlinesBox})
        seeded << name + QStringLiteral(".hivenew");
    seeded.sort();
    EXPECT_EQ(seeding, seeded);
    EXPECT_EQ(values(kExpenseCategoriesBox).size(), 16u);

    // The next process: the same boxes, already seeded and of this version.
    ServiceRegistry::resetForTests({QStringLiteral("SecureStore"), QStringLiteral("TrClock")});
    BoxStore::closeAll();
    // The store starts again on the same folder, so what follows is read from the files the first
    // start left.
    BoxStore::init(test::documentsDir());
    test::SyncRecorder next;
    EXPECT_EQ(next.during([] {
        test::runTask(AppDatabase::openBoxes());
        test::runTask(AppDatabase::seedDefaults());
    }),
              QStringList());
    EXPECT_EQ(values(kExpenseCategoriesBox).size(), 16u);
}

TEST_F(AppDatabaseTest, AMenuBoxWithAnyRecordIsNotSeeded)
{
    auto menu = BoxStore::openBox(kMenuBox);
    menu->put(QStringLiteral("x"), Record{{"id", "x"}, {"title", "Kendi"}});
    // Closed so that openBoxes has to read the record back from the file.
    BoxStore::closeBox(kMenuBox);
    test::runTask(AppDatabase::openBoxes());
    test::runTask(AppDatabase::seedDefaults());
    EXPECT_EQ(values(kMenuBox).size(), 1u);
}

TEST_F(AppDatabaseTest, APlainBoxLockedByAnotherProcessFailsTheOpening)
{
    QProcess holder;
    const QString lock = test::documentsDir() + QStringLiteral("/content_items.lock");
    // A separate process takes the exclusive lock, and prints only once it holds it. The sleep
    // keeps the lock while the opening is tried.
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-x"), lock, QStringLiteral("-c"), QStringLiteral("echo held; sleep 30")});
    // Waiting for that output rules out a race in which openBoxes gets to the box before the lock
    // is taken.
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    try {
        test::runTask(AppDatabase::openBoxes());
        ADD_FAILURE() << "expected the opening to fail";
    } catch (const StorageError& e) {
        // The error has to name both the box and the folder, so that the user can tell which file
        // is in use.
        EXPECT_TRUE(e.message().contains(kContentBox)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(test::documentsDir())) << e.message().toStdString();
    }
    holder.kill();
    holder.waitForFinished();
    // The boxes before it stay open; nothing after it was opened.
    EXPECT_TRUE(BoxStore::isBoxOpen(kMenuBox));
    // In the fixed opening order menu_nodes comes first, the locked content_items second and
    // be_settings later, which makes these two boxes mark both sides of the failure.
    EXPECT_FALSE(BoxStore::isBoxOpen(kSettingsBox));
}

TEST_F(AppDatabaseTest, OldSettingsKeysMoveIntoTheirPersonalBoxes)
{
    auto settings = BoxStore::openBox(kSettingsBox);
    settings->put(QStringLiteral("net_worth_snapshots"), Record::array({1, 2}));
    settings->put(QStringLiteral("access_feature_market"), Record(false));
    settings->put(QStringLiteral("access_require_membership"), Record(true));
    settings->put(QStringLiteral("app_theme_mode"), Record("dark"));
    BoxStore::closeBox(kSettingsBox);
    auto access = BoxStore::openBox(kAccessBox);
    // The same key holds true in the settings box and false here. The value already in the access
    // box must win over the old one.
    access->put(QStringLiteral("access_require_membership"), Record(false));
    BoxStore::closeBox(kAccessBox);

    test::runTask(AppDatabase::openBoxes());
    // The earlier pointer belongs to the box closed above, so the one openBoxes opened is fetched.
    settings = box(kSettingsBox);
    EXPECT_EQ(box(kNetWorthBox)->get(QStringLiteral("net_worth_snapshots")), Record::array({1, 2}));
    EXPECT_FALSE(settings->containsKey(QStringLiteral("net_worth_snapshots")));
    EXPECT_EQ(box(kAccessBox)->get(QStringLiteral("access_feature_market")), Record(false));
    EXPECT_EQ(box(kAccessBox)->get(QStringLiteral("access_require_membership")), Record(false));
    // Covers the conflicting key too: its old value is not carried over, yet it must still leave
    // the settings box.
    for (const BoxKey& k : settings->keys())
        EXPECT_FALSE(k.text().startsWith(QStringLiteral("access_"))) << k.text().toStdString();
    // A key that belongs to neither personal box stays where it was.
    EXPECT_EQ(settings->get(QStringLiteral("app_theme_mode")), Record("dark"));
}
