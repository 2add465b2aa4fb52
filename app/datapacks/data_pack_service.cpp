#include "datapacks/data_pack_service.h"

#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/data_site.h"
#include "core/mask_home_dir.h"
#include "core/record_time.h"
#include "core/service_registry.h"
#include "core/storage_error.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service_detail.h"
#include "datapacks/pack_download.h"
#include "drugs/drug_boxes.h"
#include "drugs/paid_drug_repository.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"
#include "reference/menu_store.h"
#include "reference/pack_state.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "system/http_fetch.h"
#include "system/net_log.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <algorithm>

namespace rudo {

const QString DataPackService::kInstalledVersionKey = pack_state::kInstalledVersionKey;
const QString DataPackService::kInstalledAtKey = pack_state::kInstalledAtKey;
const QString DataPackService::kInstalledSourceKey = pack_state::kInstalledSourceKey;
const QString DataPackService::kRemoteManifestUrlKey = QStringLiteral("remoteManifestUrl");
const QString DataPackService::kFullRequiredKey = pack_state::kFullRequiredKey;
const QString DataPackService::kDamagedBoxKey = pack_state::kDamagedKey;
const QString DataPackService::kDamagedBoxesKey = pack_state::kDamagedListKey;
const QString DataPackService::kRestoredKey = pack_state::kRestoredKey;
const QString DataPackService::kRestoredVersionUnknownKey = pack_state::kRestoredVersionUnknownKey;
const QString DataPackService::kRestoredRecordsKey = pack_state::kRestoredRecordsKey;
const QString DataPackService::kRestoredInstallBegunKey = pack_state::kRestoredInstallBegunKey;
const QString DataPackService::kSourceBundled = QStringLiteral("bundled");
const QString DataPackService::kSourceRemote = QStringLiteral("remote");
const QString DataPackService::kBundledManifestAsset = QStringLiteral("assets/data/manifest.json");
const QString DataPackService::kBundledPackAsset = QStringLiteral("assets/data/rudo_data_pack.ndjson.gz");
const QString DataPackService::kBusyMessage = QStringLiteral(
    "Başka bir veri paketi işlemi sürüyor; bitince yeniden deneyin.");

namespace {

const QString kManifestTooLarge = QStringLiteral("Manifest beklenenden büyük.");
const QString kManifestNotUtf8 = QStringLiteral("Manifest geçerli UTF-8 metni değil.");
const QString kDigestMismatch = QStringLiteral("İndirilen paketin sağlama toplamı tutmuyor; paket kurulmadı.");
const QString kDeltaOverDamage = QStringLiteral(
    "Kurulu verilerde bozuk bir dosya bulundu; fark paketi uygulanmadı, tam paket kurulacak.");
constexpr std::chrono::milliseconds kManifestTimeout{15000};

} // namespace

namespace datapack_detail {

std::shared_ptr<Box> metaBox() { return BoxStore::box(kDataPackMetaBox); }

std::optional<QString> storedText(const QString& key) { return packStateText(*metaBox(), key); }

bool storedFlag(const QString& key) { return packStateFlag(*metaBox(), key); }

QStringList storedDamagedBoxes()
{
    const std::optional<QString> first = storedText(DataPackService::kDamagedBoxKey);
    if (!first)
        return {};
    QStringList boxes{*first};
    const auto list = metaBox()->get(DataPackService::kDamagedBoxesKey);
    if (list && list->is_array()) {
        for (const Record& name : *list) {
            const QString box = name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString();
            if (!box.isEmpty() && !boxes.contains(box))
                boxes << box;
        }
    }
    return boxes;
}

std::vector<std::pair<BoxKey, Record>> damagedBoxWrites(const QStringList& boxes)
{
    if (boxes.isEmpty())
        return {{DataPackService::kDamagedBoxKey, nullptr}, {DataPackService::kDamagedBoxesKey, nullptr}};
    Record list = Record::array();
    for (const QString& box : boxes)
        list.push_back(box.toStdString());
    return {{DataPackService::kDamagedBoxKey, boxes.first().toStdString()},
            {DataPackService::kDamagedBoxesKey, std::move(list)}};
}

// The address check of every manifest and pack address: http(s) with a host,
// plain http only for a loopback host. Its failure is a format error.
QUrl checkedAddress(const QString& text)
{
    try {
        return parseHttpUri(text, true);
    } catch (const HttpFetchException& e) {
        throw FormatError(e.message());
    }
}

} // namespace datapack_detail

using namespace datapack_detail;

namespace {

QCoro::Task<DataPackManifest> readManifest(QUrl address, NetLogProbe* probe)
{
    const std::function<void(int)> onStatus = [probe](int status) { probe->status = status; };
    // The read stops once the body is larger than the most 65,536 characters take.
    const std::function<void(qint64)> onBytes = [probe](qint64 n) {
        probe->bytes = n;
        if (n > DataPackService::kManifestMaxBytes)
            throw FormatError(kManifestTooLarge);
    };
    const QByteArray method("GET");
    const QByteArray body = co_await http::detail::sendRaw(address, std::nullopt, HttpHeaders{},
                                                           DataPackService::kManifestMaxBytes, method, onBytes,
                                                           onStatus, kManifestTimeout, {}, true);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        throw FormatError(kManifestNotUtf8);
    probe->bytes = text.size();
    if (text.size() > DataPackService::kManifestMaxChars)
        throw FormatError(kManifestTooLarge);
    co_return DataPackManifest::parse(text);
}

} // namespace

namespace datapack_detail {

std::optional<QByteArrayView> DeviceChunks::next()
{
    m_buffer = m_device->read(kDataPackChunkBytes);
    if (m_buffer.isEmpty()) {
        if (!m_device->atEnd())
            throw StorageError(QStringLiteral("İndirilen paket okunamadı: ") + m_device->errorString());
        return std::nullopt;
    }
    return QByteArrayView(m_buffer);
}

// The install itself, inside the bulk job: the full reference boxes are open.
QCoro::Task<DataPackInstallSummary> installJob(InstallArgs* args)
{
    const PaidDrugBoxWriting writing;
    std::shared_ptr<Box> drugs = co_await PaidDrugRepository::openBox();
    std::shared_ptr<Box> drugMeta = BoxStore::isBoxOpen(kPaidDrugMetaBox) ? BoxStore::box(kPaidDrugMetaBox)
                                                                          : openPlainBox(kPaidDrugMetaBox);
    std::shared_ptr<Box> versions = BoxStore::isBoxOpen(kContentVersionsBox) ? BoxStore::box(kContentVersionsBox)
                                                                             : nullptr;
    std::shared_ptr<Box> contents = ContentStore::openBox();
    if (!contents)
        contents = BoxStore::box(kContentBox); // the registry's "not open" error
    co_return co_await installDataPack(std::move(args->source), BoxStore::box(kCodeListBox), contents, drugs, drugMeta,
                                       DocumentStore::blobs(), MenuStore::menuBox(), args->progress, args->keep,
                                       versions, args->mode);
}

DataPackProgress preparingProgress(const DataPackStepProgress& onProgress)
{
    if (!onProgress)
        return {};
    return [onProgress](qint64 done, qint64 total) {
        onProgress(kPreparing, total > 0 ? std::optional<double>(double(done) / double(total)) : std::nullopt);
    };
}

} // namespace datapack_detail

DataPackService& DataPackService::instance()
{
    static RegisteredService<DataPackService> service(QStringLiteral("DataPackService"));
    return service.get([] { return new DataPackService; });
}

DataPackService::DataPackService() = default;

DataPackService::~DataPackService() = default;

// ---- the manifest address ----

QString DataPackService::remoteManifestUrl() const
{
    if (const auto stored = storedText(kRemoteManifestUrlKey)) {
        const QString address = stored->trimmed();
        // Packs are unsigned: only a loopback address may stand in for the built-in one.
        const QUrl url(address, QUrl::TolerantMode);
        if (!address.isEmpty() && url.isValid() && isLoopbackHost(url.host()))
            return address;
    }
    return DataSite::builtInManifestUrl();
}

void DataPackService::setRemoteManifestUrl(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        metaBox()->remove(kRemoteManifestUrlKey);
    else
        metaBox()->put(kRemoteManifestUrlKey, trimmed.toStdString());
}

// ---- the manifest ----

QCoro::Task<DataPackManifest> DataPackService::fetchRemoteManifest(QString address)
{
    const QUrl url = checkedAddress(address);
    const std::function<QCoro::Task<DataPackManifest>(NetLogProbe&)> action = [url](NetLogProbe& probe) {
        return readManifest(url, &probe);
    };
    // A reset of the process state may end this service while the reply is
    // on its way: the manifest is then only handed on.
    const std::weak_ptr<const bool> life = m_life;
    DataPackManifest manifest = co_await withNetLog<DataPackManifest>(url, action);
    if (!life.expired())
        m_lastRemoteManifest = manifest;
    co_return manifest;
}

QCoro::Task<std::optional<DataPackManifest>> DataPackService::checkRemoteUpdate(QString address)
{
    DataPackManifest manifest = co_await fetchRemoteManifest(std::move(address));
    if (!isUpdateVersion(manifest.version))
        co_return std::nullopt;
    co_return manifest;
}

// ---- download and install ----

QCoro::Task<DataPackInstallSummary> DataPackService::downloadAndInstall(QString address, DataPackManifest manifest,
                                                                        DataPackStepProgress onProgress,
                                                                        LocalRecords local)
{
    Operation operation(this);
    QSet<QString> keep;
    for (const DataPackExtra& extra : manifest.extras)
        keep.insert(extra.root);

    // No version is installed while an install is unfinished: no delta then.
    const std::optional<QString> installed = installedVersion();
    if (installed && local == LocalRecords::replace) {
        if (const std::optional<DataPackDelta> delta = manifest.deltaFor(installed)) {
            std::optional<DataPackInstallSummary> viaDelta;
            try {
                viaDelta = co_await downloadThen(address, delta->file, delta->bytes, delta->sha256, onProgress, keep,
                                                 *installed, local);
            } catch (...) {
                // Any failure of the delta costs one full download, nothing more.
            }
            if (viaDelta && viaDelta->header.version == manifest.version)
                co_return DataPackInstallSummary(*viaDelta);
            // Damage found while the delta opened the boxes makes the full
            // pack a repair, which keeps the pharmacist's records.
            if (installDamaged())
                local = LocalRecords::keep;
        }
    }
    co_return co_await downloadThen(address, manifest.file, manifest.bytes, manifest.sha256, onProgress, keep,
                                    std::nullopt, local);
}

QCoro::Task<DataPackInstallSummary> DataPackService::downloadThen(QString manifestAddress, QString file, qint64 bytes,
                                                                  QString sha256, DataPackStepProgress onProgress,
                                                                  QSet<QString> keep, std::optional<QString> deltaFrom,
                                                                  LocalRecords local)
{
    // A file of this user's own, unique and readable by nobody else, removed
    // when this step ends whatever its outcome.
    QTemporaryFile download(AppPaths::cacheDir() + QStringLiteral("/rudo_data_pack_download_XXXXXX"));
    co_await downloadChecked(std::move(manifestAddress), std::move(file), bytes, std::move(sha256), onProgress,
                             &download);
    DataPackInstallSummary summary = co_await install(std::make_unique<DeviceChunks>(&download), onProgress,
                                                      std::move(keep), kSourceRemote, std::move(deltaFrom), local);
    co_return summary;
}

QCoro::Task<> DataPackService::downloadChecked(QString manifestAddress, QString file, qint64 bytes, QString sha256,
                                               DataPackStepProgress onProgress, QTemporaryFile* into)
{
    const QUrl base = checkedAddress(manifestAddress);
    const QUrl target = checkedAddress(base.resolved(QUrl(file)).toString());
    QTemporaryFile& download = *into;
    if (!download.open())
        throw StorageError(QStringLiteral("İndirme dosyası açılamadı: ") + maskHomeDir(download.errorString()));

    QCryptographicHash hash(QCryptographicHash::Sha256);
    const std::function<void(qint64, qint64)> onBytes = [onProgress, bytes](qint64 total, qint64 contentLength) {
        if (!onProgress)
            return;
        const qint64 expected = bytes >= 1 ? bytes : std::max<qint64>(contentLength, 0);
        onProgress(kDownloading, expected > 0
                                     ? std::optional<double>(std::clamp(double(total) / double(expected), 0.0, 1.0))
                                     : std::nullopt);
    };
    PackDownloadLimits limits;
    limits.maxBytes = bytes > 0 ? bytes : kDefaultMaxPackBytes;
    co_await downloadPackTo(target, &download, &hash, limits, onBytes);
    if (!download.flush())
        throw StorageError(QStringLiteral("İndirilen paket yazılamadı: ") + maskHomeDir(download.errorString()));
    if (hash.result().toHex() != sha256.toLower().toLatin1())
        throw FormatError(kDigestMismatch);
    if (!download.seek(0))
        throw StorageError(QStringLiteral("İndirilen paket okunamadı: ") + maskHomeDir(download.errorString()));
}

QCoro::Task<DataPackInstallSummary> DataPackService::install(std::unique_ptr<DataPackChunkSource> source,
                                                             DataPackStepProgress onProgress, QSet<QString> keep,
                                                             QString source_, std::optional<QString> deltaFrom,
                                                             LocalRecords local)
{
    InstallArgs args;
    args.source = std::move(source);
    args.keep = std::move(keep);
    args.progress = preparingProgress(onProgress);
    if (deltaFrom)
        args.mode = DataPackInstallMode::delta(*deltaFrom);
    args.mode.keepLocal = local == LocalRecords::keep;
    // Once the install writes, until record() replaces the mark, the data is
    // no longer the recorded install's, and an install cut short (killed, a
    // failed write or sync) is redone by a full one. A pack refused before
    // that leaves the installed data and its version as they were.
    args.mode.beforeFirstWrite = deltaFrom ? &DataPackService::markDeltaBegun : &DataPackService::markInstallBegun;
    InstallArgs* argsPtr = &args;
    const std::function<QCoro::Task<DataPackInstallSummary>()> job = [argsPtr] { return installJob(argsPtr); };
    DataPackInstallSummary summary = co_await ContentStore::withFullBox<DataPackInstallSummary>(job);

    record(summary, source_, !deltaFrom);
    MenuRepository::invalidateCache();
    ContentRepository::invalidateCache();
    DocumentStore::invalidateSearchTexts();
    PaidDrugRepository::instance().load();
    co_await PaidDrugRepository::instance().releaseBox();
    co_return summary;
}

void DataPackService::markInstallBegun()
{
    // A mark set by damage or a restore stays as it is: the install takes it
    // over, and only its record clears it. Over restored records it says from
    // now on that they are being replaced: what the restore counted no longer
    // stands.
    const DataPackService& service = DataPackService::instance();
    if (service.installRestored()) {
        if (!storedFlag(kRestoredInstallBegunKey))
            metaBox()->putAll({{kRestoredInstallBegunKey, true}, {kRestoredRecordsKey, nullptr}});
    } else if (!service.installIncomplete()) {
        metaBox()->put(kFullRequiredKey, true);
    }
}

void DataPackService::markDeltaBegun()
{
    // A delta is begun only over whole data: marked now, a box it opened was
    // found damaged, and no delta builds on what the damage left.
    if (DataPackService::instance().installIncomplete())
        throw StateError(kDeltaOverDamage);
    metaBox()->put(kFullRequiredKey, true);
}

void DataPackService::record(const DataPackInstallSummary& summary, const QString& source, bool full)
{
    // One batch: the version is recorded exactly when the mark of the
    // unfinished install is cleared, and the tree becomes a base for deltas.
    // A box cut short by damage is whole again only once an install rewrote
    // it whole, and records restored from another pack only after a full
    // install: until then the mark stays, now under this install's version,
    // naming the boxes still cut short.
    const QStringList damaged = storedDamagedBoxes();
    QStringList left;
    for (const QString& box : damaged) {
        if (!summary.rewrittenBoxes.contains(box))
            left << box;
    }
    const bool restored = installRestored();
    std::vector<std::pair<BoxKey, Record>> entries{{kInstalledVersionKey, summary.header.version.toStdString()},
                                                   {kInstalledAtKey, nowLocalIso().toStdString()},
                                                   {kInstalledSourceKey, source.toStdString()},
                                                   {kFullRequiredKey, !left.isEmpty() || (restored && !full)}};
    if (!damaged.isEmpty()) {
        for (auto& write : damagedBoxWrites(left))
            entries.push_back(std::move(write));
    }
    if (full && metaBox()->containsKey(kRestoredKey))
        entries.insert(entries.end(), {{kRestoredKey, nullptr},
                                       {kRestoredVersionUnknownKey, nullptr},
                                       {kRestoredRecordsKey, nullptr},
                                       {kRestoredInstallBegunKey, nullptr}});
    metaBox()->putAll(entries);
}

// ---- the built-in pack ----

std::optional<DataPackManifest> DataPackService::bundledManifest() const
{
    const std::optional<QByteArray> bytes = AssetStore::read(kBundledManifestAsset);
    if (!bytes)
        return std::nullopt;
    try {
        return DataPackManifest::parse(QString::fromUtf8(*bytes));
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<DataPackManifest> DataPackService::newerBundledManifest() const
{
    // Against the recorded version also while the data is unfinished or
    // damaged: an older pack is never offered as newer; nor any, over
    // restored records of an unknown pack.
    auto manifest = bundledManifest();
    if (!manifest || restoredVersionUnknown() || !isNewerDataPackVersion(manifest->version, recordedVersion()))
        return std::nullopt;
    return manifest;
}

QCoro::Task<DataPackInstallSummary> DataPackService::installBundled(DataPackStepProgress onProgress, LocalRecords local)
{
    Operation operation(this);
    std::optional<QByteArray> bytes = AssetStore::read(kBundledPackAsset);
    if (!bytes)
        throw StateError(QStringLiteral("Uygulamayla gelen veri paketi bulunamadı: ") + kBundledPackAsset);
    const QByteArray pack = std::move(*bytes);
    QSet<QString> keep;
    if (const auto manifest = bundledManifest())
        for (const DataPackExtra& extra : manifest->extras)
            keep.insert(extra.root);
    DataPackInstallSummary summary = co_await install(std::make_unique<ByteChunks>(chunkedBytes(pack)), onProgress,
                                                      std::move(keep), kSourceBundled, std::nullopt, local);
    co_return summary;
}

bool DataPackService::databaseIsEmpty() const
{
    return MenuStore::menuBox()->length() == 0 && ContentStore::length() == 0;
}

bool DataPackService::bundledMayRepair() const
{
    const auto manifest = bundledManifest();
    if (!manifest || restoredVersionUnknown())
        return false;
    const std::optional<QString> before = recordedVersion();
    return !before || !isNewerDataPackVersion(*before, manifest->version);
}

QCoro::Task<bool> DataPackService::shouldAutoInstallBundled()
{
    const auto manifest = bundledManifest();
    if (!manifest)
        co_return false;
    // Data left unfinished or damaged is installed again (keeping the
    // pharmacist's records), but never from a pack older than the one
    // installed before: a newer pack comes back by an update, and until then
    // the data stays as it is.
    if (installIncomplete())
        co_return bundledMayRepair();
    const std::optional<QString> installed = installedVersion();
    if (!isNewerDataPackVersion(manifest->version, installed))
        co_return false;
    co_return installed.has_value() || databaseIsEmpty();
}

// ---- extra roots ----

QCoro::Task<QSet<QString>> DataPackService::loadExtraRoots()
{
    QSet<QString> roots;
    if (const auto manifest = bundledManifest())
        for (const DataPackExtra& extra : manifest->extras)
            roots.insert(extra.root);
    m_extraRoots = roots;
    co_return roots;
}

bool DataPackService::isExtraRoot(const std::optional<QString>& menuId) const
{
    return menuId && m_extraRoots.contains(*menuId);
}

// ---- the recorded install ----

bool DataPackService::installIncomplete() const { return storedFlag(kFullRequiredKey); }

std::optional<QString> DataPackService::installDamaged() const
{
    if (!installIncomplete())
        return std::nullopt;
    return storedText(kDamagedBoxKey);
}

QStringList DataPackService::damagedBoxes() const
{
    if (!installIncomplete())
        return {};
    return storedDamagedBoxes();
}

bool DataPackService::installRestored() const { return installIncomplete() && storedFlag(kRestoredKey); }

bool DataPackService::restoredVersionUnknown() const
{
    return installRestored() && storedFlag(kRestoredVersionUnknownKey);
}

bool DataPackService::installBegunOverRestored() const
{
    return installRestored() && storedFlag(kRestoredInstallBegunKey);
}

std::optional<RestoredRecordCounts> DataPackService::restoredRecordCounts() const
{
    if (!restoredVersionUnknown())
        return std::nullopt;
    const std::optional<Record> value = metaBox()->get(kRestoredRecordsKey);
    return value ? restoredRecordCountsFrom(*value) : std::nullopt;
}

void DataPackService::noteDamagedBox(const QString& boxName)
{
    static const QStringList packBoxes{
        kMenuBox, kContentBox, kCodeListBox, kContentFilesBox, kContentVersionsBox, kPaidDrugsBox, kPaidDrugMetaBox};
    if (!packBoxes.contains(boxName))
        return;
    if (!m_notedDamage.contains(boxName))
        m_notedDamage.append(boxName);
    // The box is cut once this returns: the mark must be on the disk first.
    if (!BoxStore::isBoxOpen(kDataPackMetaBox))
        throw StorageError(
            QStringLiteral("Veri paketi kaydı açık değil; %1 kutusunun hasarı kaydedilemedi.").arg(boxName));
    applyNotedDamage();
}

void DataPackService::applyNotedDamage()
{
    if (m_notedDamage.isEmpty() || !BoxStore::isBoxOpen(kDataPackMetaBox))
        return;
    // Added to the boxes the mark names already: each stays named until an
    // install rewrites it whole.
    QStringList boxes = damagedBoxes();
    for (const QString& name : m_notedDamage) {
        if (!boxes.contains(name))
            boxes << name;
    }
    const bool drugsOnly = std::all_of(m_notedDamage.cbegin(), m_notedDamage.cend(), [](const QString& name) {
        return name == kPaidDrugsBox || name == kPaidDrugMetaBox;
    });
    const std::shared_ptr<Box> meta = metaBox();
    std::vector<std::pair<BoxKey, Record>> marks;
    // Without a recorded pack there is nothing to install again; restored
    // records of a pack whose version is not known wait for one all the same.
    if (storedText(kInstalledVersionKey) || restoredVersionUnknown()) {
        marks.emplace_back(kFullRequiredKey, true);
        for (auto& write : damagedBoxWrites(boxes))
            marks.push_back(std::move(write));
    }
    // An extra's records lie in the reference boxes: each installed extra
    // counts as unfinished and is offered again.
    if (!drugsOnly) {
        for (const BoxKey& key : meta->keys()) {
            const QString name = key.toString();
            if (name.startsWith(kExtraVersionPrefix))
                marks.emplace_back(kExtraIncompletePrefix + name.mid(kExtraVersionPrefix.size()), true);
        }
    }
    // On the disk before the noted damage is forgotten (also under a
    // deferred sync): what fails stays noted, and throws.
    if (!marks.empty()) {
        meta->putAll(marks);
        meta->flush();
    }
    m_notedDamage.clear();
}

std::optional<QString> DataPackService::installedVersion() const
{
    if (installIncomplete())
        return std::nullopt;
    return storedText(kInstalledVersionKey);
}

std::optional<QString> DataPackService::recordedVersion() const { return storedText(kInstalledVersionKey); }

bool DataPackService::isUpdateVersion(const QString& version) const
{
    const std::optional<QString> recorded = recordedVersion();
    if (isNewerDataPackVersion(version, recorded))
        return true;
    return installIncomplete() && !isNewerDataPackVersion(*recorded, version);
}

std::optional<QDateTime> DataPackService::installedAt() const
{
    if (installIncomplete())
        return std::nullopt;
    const auto text = storedText(kInstalledAtKey);
    if (!text)
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

std::optional<QString> DataPackService::installedSource() const
{
    if (installIncomplete())
        return std::nullopt;
    return storedText(kInstalledSourceKey);
}

} // namespace rudo
