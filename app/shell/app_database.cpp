#include "shell/app_database.h"

#include "core/app_version.h"

#include "storage/box_compaction_rule.h"
#include "central/central_services.h"
#include "reference/code_list_store.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "drugs/drug_price_repository.h"
#include "finance/expense_category_repository.h"
#include "finance/net_worth_history_repository.h"
#include "patients/saved_password_repository.h"
#include "personal/special_tracking_type_repository.h"
#include "finance/tax_deadline_repository.h"
#include "office/vehicle_type_repository.h"
#include "reference/menu_store.h"
#include "drugs/paid_drug_repository.h"
#include "system/personal_boxes.h"
#include "system/usage_service.h"
#include "core/record_time.h"
#include "accounts/user_access.h"
#include "accounts/user_repository.h"
#include "core/app_paths.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"

#include <QDebug>
#include <QDir>

#include <vector>

namespace rudo {
namespace {
const QString kMenuBox = QStringLiteral("menu_nodes");
const QString kContentBox = QStringLiteral("content_items");
const QString kSchemaBox = QStringLiteral("app_schema");

// A plain box that cannot be opened stops start-up; its error names the file.
void openPlain(const QString& name, CompactionRule rule = {})
{
    BoxOptions options;
    options.compactionRule = std::move(rule);
    try {
        BoxStore::openBox(name, options);
    } catch (const StorageError& e) {
        const QString file = QDir::cleanPath(BoxStore::directory()) + QLatin1Char('/') + name + QStringLiteral(".hive");
        throw StorageError(QStringLiteral("%1 kutusu açılamadı (%2): %3").arg(name, file, e.message()));
    }
}

void openIfClosed(const QString& name)
{
    if (!BoxStore::isBoxOpen(name))
        openPlain(name);
}

struct MenuGroup {
    QString title;
    QStringList children;
};

const std::vector<MenuGroup>& initialMenus()
{
    static const std::vector<MenuGroup> groups{
        {QStringLiteral("HUKUK"),
         {QStringLiteral("YASALAR"), QStringLiteral("YÖNETMELİKLER"), QStringLiteral("TÜZÜKLER"),
          QStringLiteral("DİĞER")}},
        {QStringLiteral("SGK"),
         {QStringLiteral("PROTOKOL"), QStringLiteral("SUT"), QStringLiteral("SUT EKLERİ"),
          QStringLiteral("ED-NORMAL"), QStringLiteral("ED-ONKOLOJİ"), QStringLiteral("RESMİ YAZIŞMALAR")}},
        {QStringLiteral("BİLİMSEL"),
         {QStringLiteral("ICD-10"), QStringLiteral("ICD-11"), QStringLiteral("ATC"), QStringLiteral("NFC")}},
        {QStringLiteral("ECZANE"), {QStringLiteral("KISITLI DAĞITIM")}},
        {QStringLiteral("EDEBİYAT"), {QStringLiteral("DENEME")}},
    };
    return groups;
}

Record menuRecord(const QString& id, const QString& title, const std::optional<QString>& parentId, int sortOrder)
{
    Record r = Record::object();
    r["id"] = id.toStdString();
    r["title"] = title.toStdString();
    r["parentId"] = parentId ? Record(parentId->toStdString()) : Record(nullptr);
    r["sortOrder"] = sortOrder;
    r["colorHex"] = nullptr;
    r["isPublished"] = true;
    return r;
}

void seedInitialMenus()
{
    const auto menu = MainBoxes::menu();
    int rootOrder = 0;
    for (const MenuGroup& group : initialMenus()) {
        const QString rootId = newRecordId();
        menu->put(rootId, menuRecord(rootId, group.title, std::nullopt, rootOrder++));
        int childOrder = 0;
        for (const QString& child : group.children) {
            const QString id = newRecordId();
            menu->put(id, menuRecord(id, child, rootId, childOrder++));
        }
    }
}

QCoro::Task<> compactJob()
{
    MainBoxes::menu()->compact();
    BoxStore::box(kContentBox)->compact();
    co_return;
}
} // namespace

const QStringList& AppDatabase::plainBoxNames()
{
    static const QStringList names{
        kMenuBox, kContentBox, QStringLiteral("feedback_items"), QStringLiteral("canned_replies"),
        QStringLiteral("be_auto_backup_settings"), QStringLiteral("be_settings"), QStringLiteral("data_pack_meta"),
        QStringLiteral("code_lists"), QStringLiteral("user_activity"), QStringLiteral("usage_stats"),
        QStringLiteral("net_log"), QStringLiteral("content_versions"), kSchemaBox};
    return names;
}

namespace {
// The document store opens synchronously; run it as a started task so that a
// failure is recorded like every other background step.
QCoro::Task<> openDocumentStore()
{
    DocumentStore::ensureOpen();
    co_return;
}
} // namespace

QCoro::Task<> AppDatabase::openBoxes()
{
    const QString path = AppPaths::documentsDir();
    BoxStore::init(path);

    openPlain(kMenuBox, shouldCompactBox);
    openPlain(kContentBox, shouldCompactBox);
    openPlain(QStringLiteral("feedback_items"));
    openPlain(QStringLiteral("canned_replies"));
    openPlain(QStringLiteral("be_auto_backup_settings"));

    const PersonalBoxesReport report = co_await PersonalBoxes::open(path);
    if (report.error)
        qDebug().noquote() << QStringLiteral("Kişisel kutular: ") + maskHomeDir(*report.error);

    co_await UserRepository().loadSetupMarker();
    DocumentStore::setDocumentsFolder(path + QStringLiteral("/rudo_belgeler"));

    openPlain(QStringLiteral("be_settings"));
    co_await NetWorthHistoryRepository::migrateFromSettings();
    co_await UserAccess::migrateFromSettings();

    for (const char* name : {"data_pack_meta", "code_lists", "user_activity", "usage_stats", "net_log",
                             "content_versions"})
        openPlain(QString::fromLatin1(name));

    co_await SchemaMigrations::run();
    startDetached(openDocumentStore(), QStringLiteral("DocumentStore.ensureOpen"));
}

QCoro::Task<> AppDatabase::seedDefaults()
{
    if (MainBoxes::menu()->isEmpty())
        seedInitialMenus();
    co_await CannedReplyRepository::seedDefaultsIfEmpty();
    co_await VehicleTypeRepository::seedDefaultsIfEmpty();
    co_await SpecialTrackingTypeRepository::seedDefaultsIfEmpty();
    co_await SavedPasswordRepository::seedDefaultsIfEmpty();
    co_await ExpenseCategoryRepository::seedDefaultsIfEmpty();
    co_await TaxDeadlineRepository::seedDefaultsIfEmpty();
}

QCoro::Task<> AppDatabase::openReferenceBoxes()
{
    openIfClosed(PaidDrugRepository::kBoxName);
    openIfClosed(PaidDrugRepository::kMetaBoxName);
    // The prices are an extra of the drug card: a failure of their steps is
    // recorded and the drug list still loads.
    try {
        openIfClosed(DrugPriceRepository::kBoxName);
        openIfClosed(DrugPriceRepository::kMetaBoxName);
        co_await seedDrugPricesFromAsset();
        co_await DrugPriceRepository::instance().releaseBox();
    } catch (...) {
        UsageService::instance().recordError(exceptionText(std::current_exception()), std::nullopt,
                                             QStringLiteral("platform"));
    }
    PaidDrugRepository::instance().ensureLoaded();
    co_await PaidDrugRepository::instance().releaseBox();
}

QCoro::Task<> AppDatabase::compactMainBoxes() { co_await ContentStore::withFullBox(compactJob); }

int AppDatabase::totalContentCount() { return ContentStore::length() + CodeListStore::totalEntries(); }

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
    // No migration step exists yet.
    if (!(storedIsInteger && status.storedVersion == kCurrentVersion))
        box->put(QStringLiteral("version"), Record(kCurrentVersion));
    box->put(QStringLiteral("lastAppVersion"), Record(appVersion().toStdString()));
    status.version = kCurrentVersion;
    co_return status;
}

} // namespace rudo
