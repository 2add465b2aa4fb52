/*
 * Keeps attachment bytes as box records and decides when such a record may go. Reads pass through
 * storedRecord, which turns an empty id, a closed box or a missing record into nothing, while
 * writes test the size and the lock first and throw. The second half serves the records that name
 * attachments: the old id is read, the owning record is written, and only then are ids dropped
 * that no other record of that box names. No state is held here between calls.
 */
#include "personal/attachment_store.h"

#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/size_text.h"
#include "core/storage_error.h"
#include "personal/personal_record_boxes.h"
#include "personal/record_box.h"
#include "reference/document_store.h"
#include "storage/document_blob_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace rudo {
namespace {

constexpr QFileDevice::Permissions kPrivateDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Accepts 1 to kMaxBytes inclusive: 26214400 bytes pass, 26214401 are refused.
void checkSize(qint64 size)
{
    if (size <= 0)
        throw ArgumentError(QStringLiteral("Dosya boş."));
    if (size > AttachmentStore::kMaxBytes)
        throw ArgumentError(
            QStringLiteral("Dosya çok büyük (%1); en fazla 25 MB eklenebilir.").arg(fileSizeText(size)));
}

// The store over the open box for reading; nothing while it is closed or locked.
std::optional<DocumentBlobStore> readableStore()
{
    if (!AttachmentStore::isOpen())
        return std::nullopt;
    return DocumentBlobStore(BoxStore::box(kAttachmentsBox), std::nullopt);
}

// The stored record of a checked id; nothing for an empty id or none stored.
std::optional<Record> storedRecord(const QString& id)
{
    // Tested before the id check, so an empty id reads as nothing instead of reaching
    // requireSafeStoredId.
    if (id.isEmpty())
        return std::nullopt;
    requireSafeStoredId(id);
    const auto store = readableStore();
    if (!store)
        return std::nullopt;
    const auto record = store->raw(id);
    if (!record || !record->is_object())
        return std::nullopt;
    return record;
}

// The name of a copy: safeFileName of the name, and "belge" when the name holds
// nothing but characters a file name cannot keep and blanks (safeFileName
// alone would leave underscores).
QString copyName(const QString& name)
{
    // all_of is true for an empty range, so an empty name also becomes "belge", as " ?* " does;
    // "a?" holds a letter and goes to safeFileName.
    const bool nothingLeft = std::all_of(name.begin(), name.end(), [](QChar c) {
        const ushort u = c.unicode();
        return c.isSpace() || u < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c);
    });
    return nothingLeft ? QStringLiteral("belge") : safeFileName(name);
}

// A folder made (with its parents) and kept to its owner.
void makePrivateDir(const QString& path)
{
    // mkpath also succeeds on an existing folder, so the permissions are set again on every call.
    // Only the last folder of the path gets them, hence one call per level in materialize.
    if (!QDir().mkpath(path) || !QFile::setPermissions(path, kPrivateDir))
        throw StorageError(QStringLiteral("Geçici ek klasörü oluşturulamadı."));
}

} // namespace

// Both tests are needed, because a locked box can still be open as a placeholder.
bool AttachmentStore::isOpen() { return BoxStore::isBoxOpen(kAttachmentsBox) && !isLockedRecordBox(kAttachmentsBox); }

QString AttachmentStore::put(const QByteArray& bytes, const QString& fileName)
{
    checkSize(bytes.size());
    const auto box = BoxStore::box(kAttachmentsBox);
    if (isLockedRecordBox(kAttachmentsBox))
        throw StorageError(lockedRecordBoxMessage());
    const QString id = newRecordId();
    DocumentBlobStore(box, std::nullopt).write(id, documentRecord(bytes, fileName));
    return id;
}

std::optional<QString> AttachmentStore::putFile(const QString& path, const QString& fileName)
{
    const QFileInfo info(path);
    // A folder or a missing path gives nothing; a file that exists but cannot be read throws.
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    // Refused by its size before anything is read.
    checkSize(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StorageError(QStringLiteral("Dosya okunamadı: %1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so without this test a cut-off file would
    // be stored as if whole.
    if (file.error() != QFileDevice::NoError)
        throw StorageError(QStringLiteral("Dosya okunamadı: %1").arg(file.errorString()));
    // put checks the size again, now of the bytes really read, which covers a file that changed
    // after the first check.
    return put(bytes, fileName);
}

std::optional<QByteArray> AttachmentStore::bytes(const QString& id)
{
    const auto record = storedRecord(id);
    if (!record)
        return std::nullopt;
    const auto value = record->find("bytes");
    if (value == record->end())
        return std::nullopt;
    return bytesFromValue(*value);
}

std::optional<QString> AttachmentStore::name(const QString& id)
{
    const auto record = storedRecord(id);
    if (!record)
        return std::nullopt;
    const auto value = record->find("name");
    if (value == record->end() || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

QString AttachmentStore::materialize(const QString& id, const std::optional<QString>& fileName)
{
    // The id becomes a folder name below, so it has to pass the check before any path is built.
    requireSafeStoredId(id);
    const auto data = bytes(id);
    if (!data)
        throw StateError(QStringLiteral("Ek veritabanında bulunamadı."));
    // A name of blanks counts as missing at each step: with "  " given and "scan.pdf" stored,
    // "scan.pdf" is chosen. The stored name is read only when the given one is not usable.
    QString chosen = id;
    if (fileName && !fileName->trimmed().isEmpty())
        chosen = *fileName;
    else if (const auto stored = name(id); stored && !stored->trimmed().isEmpty())
        chosen = *stored;
    const QString root = AppPaths::tempDir() + QStringLiteral("/rudo_ek");
    makePrivateDir(root);
    // One folder per id keeps two attachments with the same file name from overwriting each other.
    const QString folder = root + QLatin1Char('/') + id;
    makePrivateDir(folder);
    const QString path = folder + QLatin1Char('/') + copyName(chosen);
    QFile out(path);
    // The order matters: permissions are narrowed before the first byte is written, and flush
    // empties QFile's buffer before fsync, which only covers data already handed to the system. A
    // short write counts as a failure.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !out.setPermissions(kPrivateFile)
        || out.write(*data) != data->size() || !out.flush() || ::fsync(out.handle()) != 0)
        throw StorageError(QStringLiteral("Ek kopyası yazılamadı: %1").arg(out.errorString()));
    return path;
}

AttachmentStore::Stats AttachmentStore::stats()
{
    Stats stats;
    const auto store = readableStore();
    if (!store)
        return stats;
    for (const QString& key : store->keys()) {
        std::optional<Record> record;
        // Caught per key, so one unreadable record does not lose the totals of the rest.
        try {
            record = store->raw(key);
        } catch (const StorageError&) {
            continue; // a record that cannot be read is not counted
        }
        if (!record || !record->is_object())
            continue;
        ++stats.count;
        // A record without a numeric size is still counted: sizes 100, none and 50 give count 3
        // and 150 bytes.
        const auto size = record->find("size");
        if (size != record->end() && size->is_number())
            stats.bytes += size->get<qint64>();
    }
    return stats;
}

void AttachmentStore::deleteQuietly(const std::optional<QString>& id)
{
    if (!id || id->isEmpty())
        return;
    // The id check sits inside the try as well, so a malformed id ends here silently instead of
    // failing a save that is already done.
    try {
        requireSafeStoredId(*id);
        if (!isOpen())
            return;
        DocumentBlobStore store(BoxStore::box(kAttachmentsBox), std::nullopt);
        if (store.box()->containsKey(*id))
            store.remove(*id);
    } catch (...) {
        // Nothing to report: the record that named it is already saved.
    }
}

// ---- record keys

void RecordAttachment::pick(const QString& id, const QString& fileName)
{
    fileId = id;
    name = fileName;
    // isSet is true for a path alone, so an old path left here would outlive the new id.
    path.reset();
}

// Absent values are written as null rather than left out, so a map that already held these keys
// does not keep its old attachment.
void RecordAttachment::writeTo(Record& map) const
{
    map["attachmentFileId"] = fields::textOrNull(fileId);
    map["attachmentPath"] = fields::textOrNull(path);
    map["attachmentName"] = fields::textOrNull(name);
}

RecordAttachment RecordAttachment::readFrom(const Record& map)
{
    const auto text = [&map](const char* key) -> std::optional<QString> {
        const auto it = map.find(key);
        return it == map.end() ? std::nullopt : fields::asText(*it);
    };
    // The order must follow the struct's declaration; all three are optional texts, so a swap
    // would still compile.
    return {text("attachmentFileId"), text("attachmentPath"), text("attachmentName")};
}

// Keeps the order of before and lists an id once: before {a, b, b, c}, after {c} and
// namedElsewhere {a} give {b}.
QStringList attachmentsToDrop(const QStringList& before, const QStringList& after, const QSet<QString>& namedElsewhere)
{
    QStringList drop;
    for (const QString& id : before)
        if (!id.isEmpty() && !after.contains(id) && !namedElsewhere.contains(id) && !drop.contains(id))
            drop << id;
    return drop;
}

QSet<QString> attachmentIdsNamedIn(const QString& boxName, const QString& exceptRecordId)
{
    QSet<QString> ids;
    const RecordBox box(boxName);
    if (!box.isOpen() || box.isLocked())
        return ids;
    const auto records = box.decodeAll<Record>([](const Record& map) { return map; });
    for (const Record& map : records) {
        // A record without a text id never equals exceptRecordId, so the attachment it names still
        // counts as in use.
        const auto id = map.find("id");
        if (id != map.end() && fields::asText(*id) == exceptRecordId)
            continue;
        if (const auto fileId = RecordAttachment::readFrom(map).fileId; fileId && !fileId->isEmpty())
            ids.insert(*fileId);
    }
    return ids;
}

void dropUnusedAttachments(const QString& boxName, const QString& recordId, const QStringList& before,
                           const QStringList& after)
{
    // Filtered before the box is scanned, so a save that keeps its attachment decodes no records.
    QStringList candidates;
    for (const QString& id : before)
        if (!id.isEmpty() && !after.contains(id))
            candidates << id;
    if (candidates.isEmpty())
        return;
    QSet<QString> named;
    try {
        named = attachmentIdsNamedIn(boxName, recordId);
    } catch (...) {
        return; // unsure whether another record names them: keep them
    }
    for (const QString& id : attachmentsToDrop(candidates, after, named))
        AttachmentStore::deleteQuietly(id);
}

namespace {

// The attachment id the stored record names; none when it cannot be read.
QStringList storedAttachmentIds(const RecordBox& box, const QString& id)
{
    std::optional<QString> fileId;
    try {
        if (const std::optional<Record> stored = box.get(id))
            fileId = RecordAttachment::readFrom(*stored).fileId;
    } catch (...) {
        return {}; // unsure what it named: nothing is released
    }
    return fileId && !fileId->isEmpty() ? QStringList{*fileId} : QStringList{};
}

} // namespace

void putReleasingAttachment(const RecordBox& box, const QString& id, const Record& map)
{
    // Must be read before the put, which replaces the map holding the old id. If put throws,
    // nothing has been released. When a record naming a1 is saved with b2, a1 is the only
    // candidate and goes unless another record names it.
    const QStringList before = storedAttachmentIds(box, id);
    box.put(id, map);
    const std::optional<QString> after = RecordAttachment::readFrom(map).fileId;
    dropUnusedAttachments(box.name(), id, before, after ? QStringList{*after} : QStringList{});
}

void removeReleasingAttachment(const RecordBox& box, const QString& id)
{
    // Read before the removal for the same reason; with no after list, the id the record named is
    // always a candidate.
    const QStringList before = storedAttachmentIds(box, id);
    box.remove(id);
    dropUnusedAttachments(box.name(), id, before);
}

} // namespace rudo
