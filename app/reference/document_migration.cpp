#include "reference/document_migration.h"

#include "core/app_paths.h"
#include "core/storage_error.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/reference_boxes.h"
#include "storage/safe_decode.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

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

QCoro::Task<> writeContentRecords(QHash<QString, Record> records)
{
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        co_await ContentStore::write(it.key(), it.value());
        ContentRepository::invalidateCache();
    }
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

} // namespace

QCoro::Task<DocumentMigrationResult> migrateLegacyDocuments(std::vector<Record> records, DocumentBlobStore store,
                                                            DocumentWriteBack writeBack,
                                                            DocumentReferences currentReferences)
{
    const QDateTime started = QDateTime::currentDateTime();
    DocumentMigrationResult result;
    QSet<QString> referenced;
    QHash<QString, Record> updated;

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
        QFile in(*file);
        if (!in.open(QIODevice::ReadOnly))
            throw StorageError(QStringLiteral("Eski belge okunamadı (%1): %2").arg(*filePath, in.errorString()));
        const QByteArray bytes = in.read(DocumentStore::kMaxBytes + 1);
        if (bytes.isEmpty() || bytes.size() > DocumentStore::kMaxBytes) {
            ++result.skipped; // the file changed since its size was taken
            continue;
        }
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString fileName = textField(record, "fileName").value_or(filePath->section(QLatin1Char('/'), -1));
        store.write(id, documentRecord(bytes, fileName));
        const auto back = store.read(id);
        const auto size = back ? back->find("size") : Record::const_iterator{};
        if (back && size != back->end() && size->is_number_integer() && size->get<qint64>() == bytes.size()) {
            Record copy = record;
            copy["fileId"] = id.toStdString();
            copy["filePath"] = nullptr;
            copy["fileName"] = fileName.toStdString();
            if (const auto contentId = textField(record, "id"))
                updated.insert(*contentId, std::move(copy));
            referenced.insert(id);
            ++result.moved;
        } else {
            store.remove(id);
        }
    }

    if (!updated.isEmpty())
        co_await writeBack(std::move(updated));

    // Deleting is only safe against the references as they stand now (records
    // may have been written since the snapshot above), never when some records
    // could not be read, and never for documents stored since the start.
    const std::optional<QSet<QString>> current = currentReferences ? currentReferences() : std::nullopt;
    if (current) {
        referenced.unite(*current);
        for (const QString& key : store.keys()) {
            if (referenced.contains(key) || !isSafeStoredId(key))
                continue;
            const auto at = addedAt(store, key);
            if (!at || *at >= started)
                continue;
            store.remove(key);
            ++result.orphans;
        }
    }

    store.flush();
    co_return result;
}

std::optional<QSet<QString>> contentDocumentReferences()
{
    QSet<QString> ids;
    for (const ContentItem& item : currentContentItems())
        if (item.fileId && !item.fileId->isEmpty())
            ids.insert(*item.fileId);
    if (CorruptRecords::counts().contains(kContentBox))
        return std::nullopt;
    return ids;
}

QCoro::Task<DocumentMigrationResult> migrateContentDocuments(DocumentBlobStore store)
{
    std::vector<Record> records;
    for (const ContentItem& item : currentContentItems())
        records.push_back(item.toMap());
    co_return co_await migrateLegacyDocuments(std::move(records), std::move(store), writeContentRecords,
                                              contentDocumentReferences);
}

} // namespace rudo
