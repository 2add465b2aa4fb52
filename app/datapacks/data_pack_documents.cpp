// Documents that a pack lists only by address: fetched from the data server on
// their first opening, checked by their SHA-256 and kept on the device.
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/mask_home_dir.h"
#include "core/storage_error.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_service_detail.h"
#include "datapacks/pack_download.h"
#include "reference/document_store.h"
#include "system/http_fetch.h"

#include <QCryptographicHash>
#include <QTemporaryFile>
#include <algorithm>

namespace rudo {

using namespace datapack_detail;

namespace {

const QString kNotFound = QStringLiteral("Belge veritabanında bulunamadı.");
const QString kBadAddress = QStringLiteral("Belgenin indirileceği adres geçersiz.");
const QString kTooLarge = QStringLiteral("İndirilen belge beklenenden büyük; kaydedilmedi.");
const QString kDigest = QStringLiteral("İndirilen belgenin sağlama toplamı tutmuyor; kaydedilmedi.");
const QString kOffline = QStringLiteral("Bu belge henüz cihaza indirilmemiş. İndirmek için internet bağlantısı "
                                        "gerekiyor; bağlantı kurulunca yeniden açın.");

// The stored record as it is; a value that is not a map counts as none.
std::optional<Record> storedRecord(const DocumentBlobStore& blobs, const QString& id)
{
    // A StorageError counts as no record, so wantedDocuments skips the entry,
    // documentNeedsDownload answers false and fetchDocument reports kNotFound.
    try {
        return blobs.raw(id);
    } catch (const StorageError&) {
        return std::nullopt;
    }
}

// The record's "url" when it is a non-empty text.
std::optional<QString> urlOf(const Record& record)
{
    if (!record.is_object() || !record.contains("url") || !record["url"].is_string())
        return std::nullopt;
    const QString url = QString::fromStdString(record["url"].get<std::string>());
    if (url.isEmpty())
        return std::nullopt;
    return url;
}

// The record's "size" as a whole number, 0 when absent.
qint64 sizeOf(const Record& record)
{
    // 0 also stands for an unknown size: fetchDocument then falls back to the store's limit and
    // reports progress without a fraction.
    if (!record.is_object() || !record.contains("size") || !record["size"].is_number())
        return 0;
    return wholeNumber(record["size"]);
}

struct Wanted {
    QString id;
    qint64 size = 0;
};

// The extra's documents that need a download, in order, with their sizes.
std::vector<Wanted> wantedDocuments(const QStringList& ids)
{
    std::vector<Wanted> out;
    const DocumentBlobStore blobs = DocumentStore::blobs();
    for (const QString& id : ids) {
        // Skipping what is already on the device lets a repeated downloadAllDocuments go on where
        // an earlier run stopped.
        if (blobs.hasBytes(id))
            continue;
        const std::optional<Record> record = storedRecord(blobs, id);
        if (!record || !urlOf(*record))
            continue;
        out.push_back({id, sizeOf(*record)});
    }
    return out;
}

} // namespace

// True only when the bytes are missing and the record has an address. A missing record also gives
// false, so false does not mean that the document can be opened.
QCoro::Task<bool> DataPackService::documentNeedsDownload(QString id)
{
    const DocumentBlobStore blobs = DocumentStore::blobs();
    if (blobs.hasBytes(id))
        co_return false;
    const std::optional<Record> record = storedRecord(blobs, id);
    co_return record&& urlOf(*record).has_value();
}

// Requests for the same id share one download: the first caller registers a Completer and starts
// it, later callers wait for the same outcome, a failure included. Only the first caller's
// onProgress is used.
QCoro::Task<> DataPackService::ensureDocument(QString id, std::function<void(std::optional<double>)> onProgress)
{
    if (const auto running = m_documentDownloads.constFind(id); running != m_documentDownloads.constEnd()) {
        // Copied out of the map, because runDocumentDownload removes the entry while this caller
        // is still waiting.
        const Completer<> shared = running.value();
        co_await shared.future();
        co_return;
    }
    const Completer<> done;
    // Registered before the start, since the download can finish without suspending (the bytes may
    // already be there). Inserted afterwards, a finished entry would stay in the map and answer
    // later requests.
    m_documentDownloads.insert(id, done);
    runDocumentDownload(id, std::move(onProgress), done);
    co_await done.future();
}

// Nobody awaits this task, so every exception is caught here and handed to the waiters through
// `done`.
QCoro::Task<> DataPackService::runDocumentDownload(QString id, std::function<void(std::optional<double>)> onProgress,
                                                   Completer<> done)
{
    // Taken before the first suspension; after it `this` may be gone, and only this local copy can
    // tell.
    const std::weak_ptr<const bool> life = m_life;
    std::exception_ptr error;
    try {
        co_await fetchDocument(id, std::move(onProgress));
    } catch (...) {
        error = std::current_exception();
    }
    // The service may have ended meanwhile (a reset of the process state).
    if (!life.expired())
        m_documentDownloads.remove(id);
    // Waiters are released after the entry is removed, so one that retries at once after a failure
    // starts a new download instead of joining the failed one.
    if (error)
        done.fail(error);
    else
        done.complete();
}

QCoro::Task<QUrl> DataPackService::documentUri(QString url)
{
    const QString manifestAddress = remoteManifestUrl();
    std::optional<DataPackManifest> manifest = m_lastRemoteManifest;
    if (!manifest) {
        try {
            manifest = co_await fetchRemoteManifest(manifestAddress);
        } catch (...) {
            // Without a manifest the documents resolve against its address.
        }
    }
    QString base = manifestAddress;
    if (manifest && manifest->filesBaseUrl)
        base = *manifest->filesBaseUrl;
    // A relative address replaces whatever follows the last slash of the base: "a.pdf" against a
    // base ending in "/x/manifest.json" gives "/x/a.pdf". An absolute one replaces the whole base,
    // which is why the result is checked again.
    const QUrl resolved = checkedAddress(base).resolved(QUrl(url));
    co_return checkedAddress(resolved.toString());
}

// The body is hashed while it goes to a temporary file and reaches the store only after the digest
// matches, so a failed download leaves the stored record as it was.
QCoro::Task<> DataPackService::fetchDocument(QString id, std::function<void(std::optional<double>)> onProgress)
{
    DocumentBlobStore blobs = DocumentStore::blobs();
    if (blobs.hasBytes(id))
        co_return;
    const std::optional<Record> record = storedRecord(blobs, id);
    if (!record || !urlOf(*record) || !record->contains("sha256") || !(*record)["sha256"].is_string())
        throw DocumentDownloadException(kNotFound, false);
    const QString url = *urlOf(*record);
    // Lower case, because toHex() yields lower-case digits and the comparison below is exact.
    const QString sha256 = QString::fromStdString((*record)["sha256"].get<std::string>()).toLower();

    PackDownloadLimits limits;
    limits.headTimeout = m_documentHeadTimeout;
    limits.idleTimeout = m_documentIdleTimeout;
    QUrl address;
    try {
        address = co_await documentUri(url);
    } catch (const FormatError&) {
        throw DocumentDownloadException(kBadAddress, false);
    }
    const qint64 expected = sizeOf(*record);

    // The body goes to a file of this user's own (0600), never whole into
    // memory, and is capped by the recorded size or the store's limit.
    QTemporaryFile download(AppPaths::cacheDir() + QStringLiteral("/rudo_belge_indirme_XXXXXX"));
    if (!download.open())
        throw StorageError(QStringLiteral("İndirme dosyası açılamadı: ") + maskHomeDir(download.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    limits.maxBytes = expected > 0 ? expected : DocumentStore::kMaxBytes;
    const std::function<void(qint64, qint64)> onBytes = [onProgress, expected](qint64 total, qint64) {
        if (!onProgress)
            return;
        // With 2,000,000 bytes expected, 500,000 received reports 0.25.
        onProgress(expected < 1 ? std::nullopt
                                : std::optional<double>(std::clamp(double(total) / double(expected), 0.0, 1.0)));
    };
    try {
        co_await downloadPackTo(address, &download, &hash, limits, onBytes);
    } catch (const FormatError&) {
        // The only format error of the transfer: the body passed its limit.
        throw DocumentDownloadException(kTooLarge, false);
    } catch (const HttpFetchException& e) {
        if (e.statusCode())
            throw DocumentDownloadException(
                QStringLiteral("Belge indirilemedi: sunucu %1 döndürdü.").arg(*e.statusCode()), false);
        // No status code means that no server answer was obtained; of the errors thrown here, only
        // this one passes true.
        throw DocumentDownloadException(kOffline, true);
    }
    if (QString::fromLatin1(hash.result().toHex()) != sha256)
        throw DocumentDownloadException(kDigest, false);

    // The transfer leaves the position at the end of the file; without the seek, readAll would
    // return nothing.
    if (!download.flush() || !download.seek(0))
        throw StorageError(QStringLiteral("İndirilen belge okunamadı: ") + maskHomeDir(download.errorString()));
    const QByteArray bytes = download.readAll();
    // Starting from a copy keeps the record's other keys, such as its address and digest; "size"
    // becomes the real byte count even when none was recorded.
    Record stored = *record;
    stored["size"] = static_cast<int64_t>(bytes.size());
    stored["bytes"] = bytesValue(bytes);
    blobs.write(id, stored);
    blobs.flush();
}

// `total` counts every document the extra names, `count` only those to fetch. A document with
// neither bytes nor an address is in `total` alone, so the difference is not the number on the
// device.
QCoro::Task<PendingDocuments> DataPackService::pendingDocuments(DataPackExtra extra)
{
    const QStringList ids = extraFileIds(extra);
    PendingDocuments pending;
    pending.total = static_cast<int>(ids.size());
    // Only what downloadAllDocuments fetches: a record with an empty address
    // could never clear.
    for (const Wanted& w : wantedDocuments(ids)) {
        pending.bytes += w.size;
        ++pending.count;
    }
    co_return pending;
}

// Fetches one document after another. The first failure ends the run with its exception; documents
// stored before it remain.
QCoro::Task<int> DataPackService::downloadAllDocuments(DataPackExtra extra, DataPackStepProgress onProgress)
{
    const std::vector<Wanted> wanted = wantedDocuments(extraFileIds(extra));
    const int n = static_cast<int>(wanted.size());
    qint64 total = 0;
    for (const Wanted& w : wanted)
        total += w.size;
    qint64 done = 0;
    int fetched = 0;
    for (int i = 0; i < n; ++i) {
        const Wanted& w = wanted[std::size_t(i)];
        const QString step = QStringLiteral("Belgeler indiriliyor (%1/%2)").arg(i + 1).arg(n);
        if (onProgress)
            onProgress(step, total < 1 ? std::nullopt : std::optional<double>(double(done) / double(total)));
        const qint64 before = done;
        const qint64 size = w.size;
        std::function<void(std::optional<double>)> each;
        if (onProgress) {
            each = [onProgress, step, before, size, total](std::optional<double> fraction) {
                if (total < 1 || !fraction) {
                    onProgress(step, std::nullopt);
                    return;
                }
                // With sizes 300 and 700, the second document at one half reports (300 + 0.5 *
                // 700) / 1000 = 0.65.
                onProgress(step, std::clamp((double(before) + *fraction * double(size)) / double(total), 0.0, 1.0));
            };
        }
        co_await ensureDocument(w.id, each);
        // Adds the recorded size, not the bytes received, so that `done` stays in step with
        // `total`.
        done += size;
        ++fetched;
    }
    co_return fetched;
}

} // namespace rudo
