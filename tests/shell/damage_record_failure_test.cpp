// Starts over a damaged reference box whose damage cannot be recorded on the
// disk: the box is cut only once its damaged copy and the data pack's damage
// mark are there, so while either cannot be forced to disk the box is left as
// it is, the start fails and says which box could not be opened, and the next
// start records the damage, cuts the box and installs the pack again.
#include "startup_test_support.h"

#include "central/central_boxes.h"
#include "common/failing_syncs.h"
#include "core/app_paths.h"
#include "core/secure_store.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "drugs/drug_boxes.h"
#include "drugs/paid_drug_repository.h"
#include "drugs/ui/paid_drugs_screen.h"
#include "reference/reference_boxes.h"
#include "shell/error_recording.h"
#include "shell/startup_failure_app.h"
#include "storage/box_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>

using namespace rudo;
using test::SyncsFail;

namespace {

using DamageRecordFailureTest = test::StartupTest;

QString deviceBoxFile(const QString& name) { return boxFilePath(AppPaths::documentsDir(), name); }

QStringList damagedCopiesOf(const QString& name)
{
    return QDir(AppPaths::documentsDir()).entryList({name + QStringLiteral(".hive.corrupt-*")}, QDir::Files);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// menu_nodes damaged on a device with the built-in pack installed; at the
// next start the sync of data_pack_meta (the damage mark) fails, or the
// folder sync that makes the damaged copy's name durable does.
TEST_F(DamageRecordFailureTest, ADamagedBoxIsLeftUncutUntilItsDamageIsOnTheDisk)
{
    const struct {
        const char* what;
        QString failing; // below the device's documents folder
        QString says;
    } cases[] = {
        {"the damage mark", QStringLiteral("/data_pack_meta.hive"),
         QStringLiteral("hasar kaydedilemediği için dosya kesilmedi")},
        {"the damaged copy's name", QString(), QStringLiteral("kopyası diske yazılamadı; dosya kesilmedi")},
    };
    int device = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = test::tempDir() + QStringLiteral("/cihaz-") + QString::number(++device);
        test::useDevice(root);

        // The first start installs the built-in pack.
        test::runTask(Startup::run(showScreens()));
        const std::optional<QString> version = DataPackService::instance().installedVersion();
        ASSERT_TRUE(version);
        const int menus = BoxStore::box(kMenuBox)->length();
        test::resetStartupSingletons();
        const QString menuFile = deviceBoxFile(kMenuBox);
        ASSERT_TRUE(test::flipFileByte(menuFile, QFileInfo(menuFile).size() / 2));
        const QByteArray damaged = fileBytes(menuFile);

        {
            SyncsFail fail(AppPaths::documentsDir() + c.failing);
            QMainWindow window;
            window.resize(900, 640);
            window.show();
            test::runTask(runApplication(&window));
            EXPECT_EQ(startupState(), StartupState::Failed);
            auto* failure = qobject_cast<StartupFailureApp*>(window.centralWidget());
            ASSERT_NE(failure, nullptr);
            EXPECT_TRUE(failure->errorText().startsWith(kMenuBox + QStringLiteral(" kutusu açılamadı")))
                << failure->errorText().toStdString();
            EXPECT_TRUE(failure->errorText().contains(c.says)) << failure->errorText().toStdString();
            test::saveScreenshot(&window, QStringLiteral("startup_failure_damage_unrecorded_%1").arg(device));
        }
        test::resetStartupSingletons();
        EXPECT_TRUE(fileBytes(menuFile) == damaged);
        EXPECT_TRUE(damagedCopiesOf(kMenuBox).isEmpty());
        BoxStore::init(AppPaths::documentsDir());
        EXPECT_NE(BoxStore::openBox(kDataPackMetaBox)->get(DataPackService::kFullRequiredKey), Record(true));
        BoxStore::closeAll();

        // The next start records the damage, then cuts the box, and installs
        // the pack again.
        test::runTask(Startup::run(showScreens()));
        EXPECT_EQ(damagedCopiesOf(kMenuBox).size(), 1);
        EXPECT_FALSE(DataPackService::instance().installIncomplete());
        EXPECT_EQ(DataPackService::instance().installedVersion(), version);
        EXPECT_EQ(BoxStore::box(kMenuBox)->length(), menus);
        test::resetStartupSingletons();
    }
}

// A damaged box of no data pack (the canned replies) is named in the usage
// records before it is cut short: a start killed right after the cut leaves
// its entry there beside the damaged copy.
TEST_F(DamageRecordFailureTest, ADamagedBoxIsLoggedBeforeItIsCut)
{
    test::runTask(Startup::run(showScreens()));
    test::resetStartupSingletons();
    const QString file = deviceBoxFile(kCannedRepliesBox);
    ASSERT_TRUE(test::flipFileByte(file, QFileInfo(file).size() / 2));
    const qint64 damagedSize = QFileInfo(file).size();

    // The size of the box file whenever a damage entry is recorded.
    std::vector<qint64> sizesWhenLogged;
    setErrorSink([&](const QString& message, const std::optional<QString>&, const QString&) {
        if (message.startsWith(kCannedRepliesBox + QStringLiteral(" kutusunun dosyası bozuk")))
            sizesWhenLogged.push_back(QFileInfo(file).size());
    });
    test::runTask(Startup::run(showScreens()));
    EXPECT_EQ(damagedCopiesOf(kCannedRepliesBox).size(), 1);
    EXPECT_EQ(sizesWhenLogged, std::vector<qint64>{damagedSize});
    test::resetStartupSingletons();
}

// The drug list's boxes open after the first screen: while the damage of
// paid_drugs cannot be recorded the program runs, and the drug list says that
// its file could not be opened, not that no list was ever installed.
TEST_F(DamageRecordFailureTest, ADrugListLeftUncutSaysItsFileCouldNotBeOpened)
{
    test::runTask(Startup::run(showScreens()));
    ASSERT_TRUE(test::waitFor([] { return PaidDrugRepository::instance().isLoaded(); }, 20000));
    const qsizetype drugs = PaidDrugRepository::instance().count();
    ASSERT_GT(drugs, 0);
    test::resetStartupSingletons();
    const QString drugFile = deviceBoxFile(kPaidDrugsBox);
    ASSERT_TRUE(test::flipFileByte(drugFile, QFileInfo(drugFile).size() / 2));
    const QByteArray damaged = fileBytes(drugFile);

    {
        SyncsFail fail(AppPaths::documentsDir() + QStringLiteral("/data_pack_meta.hive"));
        test::runTask(Startup::run(showScreens()));
        ASSERT_TRUE(test::waitFor([] { return PaidDrugRepository::instance().openError().has_value(); }, 20000));
    }
    PaidDrugsScreen screen;
    screen.resize(900, 640);
    auto* text = screen.findChild<QLabel*>(QStringLiteral("drugListEmpty"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("Ödenen ilaç listesinin dosyası bu açılışta açılamadı.\n\n")))
        << text->text().toStdString();
    EXPECT_TRUE(text->text().contains(QStringLiteral("sonraki açılışta yeniden denenecek")));
    test::saveScreenshot(&screen, QStringLiteral("paid_drugs_damage_unrecorded"));
    test::resetStartupSingletons();
    EXPECT_TRUE(fileBytes(drugFile) == damaged);

    // The next start records the damage, cuts the box and installs the pack again.
    test::runTask(Startup::run(showScreens()));
    ASSERT_TRUE(test::waitFor([] { return PaidDrugRepository::instance().isLoaded(); }, 20000));
    EXPECT_FALSE(PaidDrugRepository::instance().openError());
    EXPECT_EQ(damagedCopiesOf(kPaidDrugsBox).size(), 1);
}
