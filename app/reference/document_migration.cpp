#include "reference/document_migration.h"

#include "core/app_paths.h"
#include "core/run_heavy.h"
#include "core/storage_error.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/document_sweep.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/safe_decode.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <utility>

namespace rudo {

namespace {

std::optional<QString> textField(const Record& record, const char* key)
{
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        return std::nullopt;
    QString text = QString::fromStdString(it->get<std::string>());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The canonical path of a legacy file, only when it is a file inside the data
// folder: a record's path must not reach files the application does not own.
std::optional<QString> ownedFile(const QString& path)
{
    const QString root = QFileInfo(AppPaths::documentsDir()).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    if (!QFileInfo(canonical).isFile())
        return std::nullopt;
    return canonical;
}

std::optional<QDateTime> addedAt(const DocumentBlobStore& store, const QString& id)
{
    const auto stored = store.raw(id);
    if (!stored)
        return std::nullopt;
    const auto text = textField(*stored, "addedAt");
    if (!text)
        return std::nullopt;
    QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(*text, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// Each write starts at once and, while no bulk job holds the content store,
// runs to its end before the next starts: the deferred sync joins them into one
// sync of the box. A write that has to wait for its turn is made, synced, when
// its turn comes.
QCoro::Task<> writeContentRecords(QHash<QString, Record> records)
{
    std::vector<QCoro::Task<>> writes;
    writes.reserve(size_t(records.size()));
    {
        DeferredBoxSync deferred;
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            writes.push_back(ContentStore::write(it.key(), it.value()));
        deferred.commit();
    }
    std::exception_ptr error;
    for (QCoro::Task<>& write : writes) {
        try {
            co_await std::move(write);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    }
    ContentRepository::invalidateCache();
    if (error)
        std::rethrow_exception(error);
}

// The stored content items as they are now. Before release (and in a bulk job)
// the item map is a decoding of the open box that plain box writes do not
// update, so it is decoded afresh; this also renews the count of damaged records.
std::vector<ContentItem> currentContentItems()
{
    if (ContentStore::isOpenState())
        ContentRepository::invalidateCache();
    return ContentRepository::boxItems();
}

// A legacy file to store, and the record naming it.
struct LegacyFile {
    QString contentId;
    QString path;     // canonical, inside the data folder
    QString filePath; // as the record gave it
    QString fileName;
    Record record;
};

struct LegacyJob {
    std::optional<QString> folder;
    std::vector<LegacyFile> files;
};

// A legacy file read and, with a folder, staged under its new id.
struct StoredLegacy {
    size_t index = 0; // into LegacyJob::files
    QString id;
    Record record; // the document record, with "bytes" only without a folder
    std::optional<DocumentBlobStore::StagedFile> staged;
};

struct LegacyOutcome {
    std::vector<StoredLegacy> stored;
    int skipped = 0;
};

// On a worker: reads each legacy file and stages it; a file that cannot be
// read fails the run (its staged files removed).
LegacyOutcome stageLegacyFiles(LegacyJob job)
{
    LegacyOutcome out;
    try {
        for (size_t i = 0; i < job.files.size(); ++i) {
            const LegacyFile& legacy = job.files[i];
            QFile in(legacy.path);
            if (!in.open(QIODevice::ReadOnly))
                throw StorageError(
                    QStringLiteral("Eski belge okunamadı (%1): %2").arg(legacy.filePath, in.errorString()));
            const QByteArray bytes = in.read(DocumentStore::kMaxBytes + 1);
            if (bytes.isEmpty() || bytes.size() > DocumentStore::kMaxBytes) {
                ++out.skipped; // the file changed since its size was taken
                continue;
            }
            StoredLegacy stored;
            stored.index = i;
            stored.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            stored.record = documentRecord(bytes, legacy.fileName);
            if (job.folder) {
                stored.staged = DocumentBlobStore::stageNewFile(*job.folder, stored.id, bytes);
                stored.record = DocumentBlobStore::fileRecord(stored.record, stored.staged->name);
            }
            out.stored.push_back(std::move(stored));
        }
    } catch (...) {
        std::vector<DocumentBlobStore::StagedFile> staged;
        for (const StoredLegacy& stored : out.stored)
            if (stored.staged)
                staged.push_back(*stored.staged);
        if (job.folder)
            DocumentBlobStore::discardStaged(*job.folder, staged);
        throw;
    }
    return out;
}

} // namespace

// The migration once the documents folder was swept.
QCoro::Task<DocumentMigrationResult> migrateSwept(std::vector<Record> records, DocumentBlobStore store,
                                                  DocumentWriteBack writeBack, DocumentReferences currentReferences)
{
    const QDateTime started = QDateTime::currentDateTime();
    DocumentMigrationResult result;
    QSet<QString> referenced;
    LegacyJob job{store.folder(), {}};

    for (const Record& record : records) {
        if (!record.is_object())
            continue;
        if (const auto fileId = textField(record, "fileId")) {
            referenced.insert(*fileId);
            continue;
        }
        if (textField(record, "type") != QStringLiteral("document"))
            continue;
        const auto filePath = textField(record, "filePath");
        if (!filePath)
            continue;
        const auto file = ownedFile(*filePath);
        if (!file) {
            ++result.missing;
            continue;
        }
        const qint64 length = QFileInfo(*file).size();
        if (length <= 0 || length > DocumentStore::kMaxBytes) {
            ++result.skipped;
            continue;
        }
        const QString fileName = textField(record, "fileName").value_or(filePath->section(QLatin1Char('/'), -1));
        job.files.push_back({textField(record, "id").value_or(QString()), *file, *filePath, fileName, record});
    }

    QHash<QString, Record> updated;
    if (!job.files.empty()) {
        // The files are read, written and forced to disk on a worker; here they
        // are put in place (one folder sync) and their records stored in one
        // write, before any content record names them.
        const LegacyOutcome outcome = co_await runHeavy(&stageLegacyFiles, job, true);
        result.skipped += outcome.skipped;
        std::vector<DocumentBlobStore::StagedFile> staged;
        std::vector<std::pair<BoxKey, Record>> documents;
        for (const StoredLegacy& stored : outcome.stored) {
            if (stored.staged)
                staged.push_back(*stored.staged);
            documents.emplace_back(stored.id, stored.record);
        }
        store.placeStagedFiles(staged);
        if (!documents.empty())
            store.box()->putAll(documents);
        // A legacy file in the documents folder stays as it is once no item
        // names it: remembered before the items stop naming it.
        QSet<QString> inFolder;
        for (const StoredLegacy& stored : outcome.stored)
            if (const auto name = job.folder ? legacyFileInFolder(job.files[stored.index].filePath, *job.folder)
                                             : std::nullopt)
                inFolder.insert(*name);
        rememberLegacyFiles(inFolder);
        for (const StoredLegacy& stored : outcome.stored) {
            const LegacyFile& legacy = job.files[stored.index];
            Record copy = legacy.record;
            copy["fileId"] = stored.id.toStdString();
            copy["filePath"] = nullptr;
            copy["fileName"] = legacy.fileName.toStdString();
            if (!legacy.contentId.isEmpty())
                updated.insert(legacy.contentId, std::move(copy));
            referenced.insert(stored.id);
            ++result.moved;
        }
    }

    if (!updated.isEmpty())
        co_await writeBack(std::move(updated));

    // Deleting is only safe against the references as they stand now (records
    // may have been written since the snapshot above), never when some records
    // could not be read, and never for documents stored since the start.
    const std::optional<QSet<QString>> current = currentReferences ? currentReferences() : std::nullopt;
    std::vector<QString> orphanFiles;
    if (current) {
        referenced.unite(*current);
        std::vector<QString> orphans;
        for (const QString& key : store.keys()) {
            if (referenced.contains(key) || !isSafeStoredId(key))
                continue;
            const auto at = addedAt(store, key);
            if (!at || *at >= started)
                continue;
            orphans.push_back(key);
        }
        // The records go in one write; their files once it is on the disk.
        if (!orphans.empty())
            orphanFiles = store.removeRecords(orphans);
        result.orphans = int(orphans.size());
    }

    store.flush();
    co_await DocumentBlobStore::removeFilesAside(std::move(orphanFiles));
    co_return result;
}

QCoro::Task<DocumentMigrationResult> migrateLegacyDocuments(std::vector<Record> records, DocumentBlobStore store,
                                                            DocumentWriteBack writeBack,
                                                            DocumentReferences currentReferences)
{
    // Files that no record names are deleted before anything is staged: those
    // a killed run left, and never the ones this run stages.
    std::optional<ContentFileNames> named = contentFileNames(records, store.folder().value_or(QString()));
    const int unnamed = co_await sweepDocumentsFolder(store, std::move(named));
    DocumentMigrationResult result = co_await migrateSwept(std::move(records), std::move(store), std::move(writeBack),
                                                           std::move(currentReferences));
    result.unnamedFiles = unnamed;
    co_return result;
}

std::optional<QSet<QString>> contentDocumentReferences()
{
    QSet<QString> ids;
    for (const ContentItem& item : currentContentItems())
        if (item.fileId && !item.fileId->isEmpty())
            ids.insert(*item.fileId);
    // Items that could not be read, or that a damaged box lost, may name any
    // document.
    if (CorruptRecords::counts().contains(kContentBox) || referenceBoxDamaged(kContentBox))
        return std::nullopt;
    return ids;
}

QCoro::Task<DocumentMigrationResult> migrateContentDocuments(DocumentBlobStore store)
{
    std::vector<Record> records;
    for (const ContentItem& item : currentContentItems())
        records.push_back(item.toMap());
    // An item that could not be decoded may name a file too.
    std::optional<ContentFileNames> named;
    if (!CorruptRecords::counts().contains(kContentBox))
        named = contentFileNames(records, store.folder().value_or(QString()));
    const int unnamed = co_await sweepDocumentsFolder(store, std::move(named));
    try {
        co_await moveBytesToFiles(store);
    } catch (const std::exception&) {
        // A record that cannot be moved keeps its bytes and is tried at the next start.
    }
    DocumentMigrationResult result = co_await migrateSwept(std::move(records), std::move(store), writeContentRecords,
                                                           contentDocumentReferences);
    result.unnamedFiles = unnamed;
    co_return result;
}

} // namespace rudo
