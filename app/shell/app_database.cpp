#include "shell/app_database.h"

#include "accounts/user_access.h"
#include "accounts/user_repository.h"
#include "backup/backup_boxes.h"
#include "backup/restore_journal.h"
#include "central/canned_reply_repository.h"
#include "central/central_boxes.h"
#include "core/app_paths.h"
#include "core/app_version.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/run_heavy.h"
#include "datapacks/data_pack_boxes.h"
#include "drugs/drug_boxes.h"
#include "drugs/drug_price_repository.h"
#include "drugs/paid_drug_repository.h"
#include "finance/expense_category_repository.h"
#include "finance/finance_boxes.h"
#include "finance/net_worth_history_repository.h"
#include "finance/tax_deadline_repository.h"
#include "office/vehicle_type_repository.h"
#include "patients/patient_boxes.h"
#include "patients/saved_password_repository.h"
#include "personal/record_box.h"
#include "personal/special_tracking_type_repository.h"
#include "reference/code_list_store.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"
#include "system/usage_service.h"

#include <QDebug>

namespace rudo {
namespace {
// The document store opens synchronously; run it as a started task so that a
// failure is recorded like every other background step.
QCoro::Task<> openDocumentStore()
{
    DocumentStore::ensureOpen();
    co_return;
}

// Records an earlier version left open to others become this user's alone; on
// a worker, since the walk reads every entry of the data folder.
QCoro::Task<> narrowDataFolder(QString path) { co_await runHeavy(&narrowToOwner, std::move(path), true); }
} // namespace

const QStringList& AppDatabase::plainBoxNames()
{
    static const QStringList names{
        kMenuBox,     kContentBox,         kFeedbackBox, kCannedRepliesBox, kAutoBackupSettingsBox,
        kSettingsBox, kDataPackMetaBox,    kCodeListBox, kUserActivityBox,  kUsageStatsBox,
        kNetLogBox,   kContentVersionsBox, kSchemaBox};
    return names;
}

QCoro::Task<> AppDatabase::openBoxes()
{
    const QString path = AppPaths::documentsDir();
    startDetached(narrowDataFolder(path), QStringLiteral("AppPaths.narrowToOwner"));
    // A restore that a crash interrupted is finished or undone before any box opens.
    recoverInterruptedRestore();
    BoxStore::init(path);

    // First the usage log, then the data packs' state: the damage of every
    // box opened after them is recorded there (the log's entry and a
    // reference box's mark) before the box is cut short.
    openUsageBoxes();
    openDataPackBoxes();
    openMainReferenceBoxes();
    openCentralBoxes();
    openBackupBoxes();

    const PersonalBoxesReport report = co_await PersonalBoxes::open(path);
    if (report.error)
        qDebug().noquote() << QStringLiteral("Kişisel kutular: ") + maskHomeDir(*report.error);

    co_await UserRepository().loadSetupMarker();
    DocumentStore::setDocumentsFolder(path + QStringLiteral("/rudo_belgeler"));

    openSettingsBox();
    co_await NetWorthHistoryRepository::migrateFromSettings();
    co_await UserAccess::migrateFromSettings();

    openCodeListBox();
    openContentVersionsBox();

    co_await SchemaMigrations::run();
    startDetached(openDocumentStore(), QStringLiteral("DocumentStore.ensureOpen"));
}

QCoro::Task<> AppDatabase::seedDefaults()
{
    // One step: each seed is one batch into its own box, and the boxes are
    // forced to disk together at the end (their new files' folder once).
    DeferredBoxSync step;
    seedInitialMenus(*MainBoxes::menu());
    CannedReplyRepository::writeDefaultsIfEmpty();
    // A personal box locked in this session is an empty placeholder: its
    // defaults would be lost at exit, and its writes are refused, so it is
    // skipped (the named-type seeds skip it themselves).
    VehicleTypeRepository::writeDefaultsIfEmpty();
    SpecialTrackingTypeRepository::writeDefaultsIfEmpty();
    if (!isLockedRecordBox(kSavedPasswordsBox))
        SavedPasswordRepository::writeDefaultsIfEmpty();
    if (!isLockedRecordBox(kExpenseCategoriesBox))
        ExpenseCategoryRepository::writeDefaultsIfEmpty();
    if (!isLockedRecordBox(kTaxDeadlinesBox))
        TaxDeadlineRepository::writeDefaultsIfEmpty();
    step.commit();
    co_return;
}

QCoro::Task<> AppDatabase::openReferenceBoxes()
{
    // A refusal is recorded by the caller; the drug list says that its file
    // could not be opened rather than that no list was ever installed.
    try {
        openPaidDrugBoxes();
        PaidDrugRepository::instance().setOpenError(std::nullopt);
    } catch (...) {
        PaidDrugRepository::instance().setOpenError(maskHomeDir(exceptionText(std::current_exception())));
        throw;
    }
    // The prices are an extra of the drug card: a failure of their steps is
    // recorded and the drug list still loads.
    try {
        openDrugPriceBoxes();
        co_await seedDrugPricesFromAsset();
        co_await DrugPriceRepository::instance().releaseBox();
    } catch (...) {
        UsageService::instance().recordError(exceptionText(std::current_exception()), std::nullopt,
                                             QStringLiteral("platform"));
    }
    // A long list is read on a worker, so that the first screen does not wait for it.
    if (PaidDrugRepository::instance().wantsBackgroundRead())
        co_await PaidDrugRepository::instance().ensureLoadedInBackground();
    else
        PaidDrugRepository::instance().ensureLoaded();
    co_await PaidDrugRepository::instance().releaseBox();
}

QCoro::Task<> AppDatabase::compactMainBoxes() { co_await ContentStore::compactMainBoxes(); }

int AppDatabase::totalContentCount() { return ContentStore::totalEntries(); }

QString AppDatabase::mainBoxPath() { return MainBoxes::menu()->path(); }

std::shared_ptr<Box> MainBoxes::menu()
{
    if (auto view = MenuStore::releasedView())
        return view;
    return BoxStore::box(kMenuBox);
}

std::shared_ptr<Box> MainBoxes::content() { return BoxStore::box(kContentBox); }

QCoro::Task<SchemaStatus> SchemaMigrations::run()
{
    const auto box = BoxStore::isBoxOpen(kSchemaBox) ? BoxStore::box(kSchemaBox) : BoxStore::openBox(kSchemaBox);
    const auto stored = box->get(QStringLiteral("version"));
    const bool storedIsInteger = stored && stored->is_number_integer();
    SchemaStatus status;
    status.storedVersion = storedIsInteger ? stored->get<long long>() : 0;
    status.version = status.storedVersion;
    if (status.storedVersion >= 2)
        co_return status;
    // No migration step exists yet. What changed is written in one batch; a
    // start of the same version writes nothing.
    std::vector<std::pair<BoxKey, Record>> changed;
    if (!(storedIsInteger && status.storedVersion == kCurrentVersion))
        changed.emplace_back(QStringLiteral("version"), Record(kCurrentVersion));
    const Record version(appVersion().toStdString());
    if (box->get(QStringLiteral("lastAppVersion")) != version)
        changed.emplace_back(QStringLiteral("lastAppVersion"), version);
    box->putAll(changed);
    status.version = kCurrentVersion;
    co_return status;
}

} // namespace rudo
