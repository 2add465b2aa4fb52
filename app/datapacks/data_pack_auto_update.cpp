#include "datapacks/data_pack_auto_update.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/remote_notice_service.h"
#include "storage/box.h"
#include "system/usage_service.h"

#include <QDateTime>
#include <QNetworkInformation>
#include <QPointer>

namespace rudo {

const QString DataPackAutoUpdate::kEnabledKey = QStringLiteral("autoUpdateEnabled");
const QString DataPackAutoUpdate::kSkippedVersionKey = QStringLiteral("autoUpdateSkippedVersion");
const QString DataPackAutoUpdate::kAttemptAtKey = QStringLiteral("autoUpdateAttemptAt");
const QString DataPackAutoUpdate::kAttemptVersionKey = QStringLiteral("autoUpdateAttemptVersion");

namespace {

// A version is not tried again within a day of its last attempt.
constexpr qint64 kRetryAfterMs = qint64(24) * 60 * 60 * 1000;

// The kind a test set; nothing: ask the system.
std::optional<ConnectionKind> g_probedConnection;

// The state box, or nothing when it is not open.
std::shared_ptr<Box> metaBoxIfOpen()
{
    if (!BoxStore::isBoxOpen(kDataPackMetaBox))
        return nullptr;
    return BoxStore::box(kDataPackMetaBox);
}

std::optional<QString> text(const Box& box, const QString& key)
{
    const auto value = box.get(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// The bytes the update takes: the delta's for the installed version when the
// service would use one, else the full pack's (also after an unfinished
// install, which leaves no installed version).
qint64 downloadBytes(const DataPackManifest& manifest, const std::optional<QString>& installed)
{
    if (const std::optional<DataPackDelta> delta = manifest.deltaFor(installed))
        return delta->bytes;
    return manifest.bytes;
}

// Without an installed version the update is left to the first-run install,
// unless an install was left unfinished: the update redoes that one too.
bool leftToFirstRun(const std::optional<QString>& installed)
{
    return !installed && !DataPackService::instance().installIncomplete();
}

// The user sees nothing of a failed update; the usage error list keeps why.
void recordFailure(const std::exception_ptr& error)
{
    UsageService::instance().recordError(maskHomeDir(exceptionText(error)), std::nullopt, QStringLiteral("platform"));
}

} // namespace

QCoro::Task<ConnectionKind> probeConnection()
{
    if (g_probedConnection)
        co_return *g_probedConnection;
    // The system's network manager tells a metered connection (mobile data,
    // a phone's hotspot) apart where it runs; without one every connection
    // counts as unmetered.
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Metered);
    const QNetworkInformation* information = loaded ? QNetworkInformation::instance() : nullptr;
    co_return information && information->isMetered() ? ConnectionKind::metered : ConnectionKind::unmetered;
}

void setProbedConnection(ConnectionKind kind)
{
    const auto reset = [] { g_probedConnection.reset(); };
    ServiceRegistry::add(QStringLiteral("probeConnection"), reset, reset);
    g_probedConnection = kind;
}

DataPackAutoUpdate& DataPackAutoUpdate::instance()
{
    static RegisteredService<DataPackAutoUpdate> service(QStringLiteral("DataPackAutoUpdate"));
    return service.get([] { return new DataPackAutoUpdate; });
}

// ---- the switch ----

bool DataPackAutoUpdate::enabled() const
{
    const auto box = metaBoxIfOpen();
    if (!box)
        return true;
    const auto value = box->get(kEnabledKey);
    return !(value && value->is_boolean() && !value->get<bool>());
}

void DataPackAutoUpdate::setEnabled(bool on)
{
    if (const auto box = metaBoxIfOpen())
        box->put(kEnabledKey, on);
    if (!on)
        m_pending.reset();
    emit changed();
}

// ---- the pending update ----

std::optional<DataPackPendingUpdate> DataPackAutoUpdate::pending() const
{
    if (!m_pending || !metaBoxIfOpen())
        return std::nullopt;
    const DataPackService& service = DataPackService::instance();
    const std::optional<QString> installed = service.installedVersion();
    if (leftToFirstRun(installed) || !service.isUpdateVersion(m_pending->version))
        return std::nullopt;
    return DataPackPendingUpdate{downloadBytes(*m_pending, installed), m_pending->version};
}

bool DataPackAutoUpdate::mayStart() const { return !m_installing && !DataPackService::instance().isBusy(); }

QCoro::Task<bool> DataPackAutoUpdate::installPending()
{
    if (!m_pending || !mayStart())
        co_return false;
    const bool installed = co_await install(DataPackManifest(*m_pending));
    co_return installed;
}

void DataPackAutoUpdate::skipPending()
{
    if (!m_pending)
        return;
    if (const auto box = metaBoxIfOpen())
        box->put(kSkippedVersionKey, m_pending->version.toStdString());
    m_pending.reset();
    emit changed();
}

// ---- the decision ----

QCoro::Task<> DataPackAutoUpdate::run()
{
    try {
        co_await decide(DataPackService::instance().lastRemoteManifest());
    } catch (...) {
        recordFailure(std::current_exception());
    }
}

QCoro::Task<> DataPackAutoUpdate::decide(std::optional<DataPackManifest> manifest)
{
    const auto box = metaBoxIfOpen();
    if (!box || !manifest || !mayStart() || !enabled())
        co_return;
    const std::optional<QString> installed = DataPackService::instance().installedVersion();
    if (leftToFirstRun(installed))
        co_return;
    if (!DataPackService::instance().isUpdateVersion(manifest->version)) {
        if (m_pending) {
            m_pending.reset();
            emit changed();
        }
        co_return;
    }

    if (downloadBytes(*manifest, installed) > kLargeDownloadBytes) {
        QPointer<DataPackAutoUpdate> self(this);
        const ConnectionKind kind = co_await probeConnection();
        if (!self)
            co_return;
        if (kind != ConnectionKind::unmetered) {
            if (text(*box, kSkippedVersionKey) != manifest->version) {
                m_pending = *manifest;
                emit changed();
            }
            co_return;
        }
        if (!mayStart())
            co_return;
    }

    const QDateTime now = TrClock::now();
    if (const auto attemptAt = text(*box, kAttemptAtKey);
        attemptAt && text(*box, kAttemptVersionKey) == manifest->version) {
        const QDateTime at = QDateTime::fromString(*attemptAt, Qt::ISODateWithMs);
        if (at.isValid() && at.msecsTo(now) < kRetryAfterMs)
            co_return;
    }
    box->putAll({{kAttemptAtKey, now.toString(Qt::ISODateWithMs).toStdString()},
                 {kAttemptVersionKey, manifest->version.toStdString()}});
    co_await install(std::move(*manifest));
}

QCoro::Task<bool> DataPackAutoUpdate::install(DataPackManifest manifest)
{
    QPointer<DataPackAutoUpdate> self(this);
    m_installing = true;
    emit changed();
    bool installed = false;
    try {
        DataPackService& service = DataPackService::instance();
        const QString address = service.remoteManifestUrl();
        // Redoing an install left unfinished, or data damaged since, keeps
        // the pharmacist's records; an update of finished data replaces.
        const LocalRecords local = service.installIncomplete() ? LocalRecords::keep : LocalRecords::replace;
        const DataPackStepProgress noProgress;
        co_await service.downloadAndInstall(address, std::move(manifest), noProgress, local);
        installed = true;
    } catch (...) {
        recordFailure(std::current_exception());
    }
    if (!self)
        co_return installed;
    if (installed) {
        m_pending.reset();
        RemoteNoticeService::instance().notifyListeners();
    }
    m_installing = false;
    emit changed();
    co_return installed;
}

} // namespace rudo
