#include "storage/document_blob_store.h"

#include "core/app_errors.h"
#include "core/durable_file.h"
#include "core/run_heavy.h"
#include "core/storage_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace rudo {

namespace {
// Record files and their folder are this user's alone, as the box files are.
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The folder, made when missing with the mode 0700 and made durable in its
// parent: a file named in it must not lose its folder to a power cut.
void ensureFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    if (!durable::makeFolder(folder, 0700)
        || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw StorageError(QStringLiteral("Belge klasörü oluşturulamadı."));
}

// Writes the bytes to `temp` (private), forced to disk when `sync`; a failure
// leaves no file behind.
void writeTempFile(const QString& temp, const QString& id, const QByteArray& bytes, bool sync)
{
    QFile out(temp);
    // Made private; a temporary file left by an earlier attempt is narrowed too.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, kPrivateFile) || !out.setPermissions(kPrivateFile))
        throw StorageError(QStringLiteral("Belge dosyası yazılamadı (%1): %2").arg(id, out.errorString()));
    if (out.write(bytes) != bytes.size() || !out.flush() || (sync && !durable::syncHandle(out.handle(), temp))) {
        const QString why = out.errorString();
        out.close();
        out.remove();
        throw StorageError(QStringLiteral("Belge dosyası yazılamadı (%1): %2").arg(id, why));
    }
}

QByteArray readWholeFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw StorageError(
            QStringLiteral("Belge dosyası okunamadı (%1): %2").arg(QFileInfo(path).fileName(), f.errorString()));
    return f.readAll();
}
} // namespace

bool isSafeStoredId(const QString& id)
{
    if (id.isEmpty() || id.size() > kMaxStoredIdLength || id.startsWith(QLatin1Char('.'))
        || id.contains(QLatin1String("..")))
        return false;
    for (const QChar c : id) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
                        || u == '.' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

void requireSafeStoredId(const QString& id)
{
    if (!isSafeStoredId(id))
        throw ArgumentError(QStringLiteral("Geçersiz belge kimliği."));
}

std::optional<QByteArray> bytesFromValue(const Record& value)
{
    if (value.is_binary()) {
        const auto& bin = value.get_binary();
        return QByteArray(reinterpret_cast<const char*>(bin.data()), static_cast<qsizetype>(bin.size()));
    }
    if (value.is_array()) {
        QByteArray out;
        out.reserve(static_cast<qsizetype>(value.size()));
        for (const Record& v : value) {
            if (!v.is_number_integer())
                return std::nullopt;
            const auto n = v.get<int64_t>();
            if (n < 0 || n > 255)
                return std::nullopt;
            out.append(static_cast<char>(n));
        }
        return out;
    }
    return std::nullopt;
}

Record bytesValue(const QByteArray& bytes)
{
    std::vector<std::uint8_t> data(static_cast<size_t>(bytes.size()));
    if (!bytes.isEmpty())
        std::memcpy(data.data(), bytes.constData(), data.size());
    return Record::binary(std::move(data));
}

DocumentBlobStore::DocumentBlobStore(std::shared_ptr<Box> box, std::optional<QString> folder)
    : m_box(std::move(box)), m_folder(std::move(folder))
{}

std::optional<QString> DocumentBlobStore::file(const QString& id) const
{
    requireSafeStoredId(id);
    if (!m_folder)
        return std::nullopt;
    return *m_folder + QLatin1Char('/') + id;
}

void DocumentBlobStore::writeFile(const QString& id, const QByteArray& bytes, bool sync) const
{
    const QString path = *file(id);
    const QString temp = path + QStringLiteral(".yazilan");
    ensureFolder(*m_folder);
    writeTempFile(temp, id, bytes, sync);
    // rename(2) replaces an existing record file in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        throw StorageError(QStringLiteral("Belge dosyası yerine konamadı (%1).").arg(id));
    }
    // The new name is durable only once the folder is: before that a power cut
    // can leave the record naming a file that is not there.
    if (sync && !durable::syncFolder(*m_folder))
        throw StorageError(QStringLiteral("Belge dosyası diske yazılamadı (%1).").arg(id));
}

Record DocumentBlobStore::fileRecord(const QString& id, const Record& record)
{
    Record meta = Record::object();
    for (auto field = record.begin(); field != record.end(); ++field)
        if (field.key() != "bytes")
            meta[field.key()] = field.value();
    meta["file"] = id.toStdString();
    return meta;
}

void DocumentBlobStore::write(const QString& id, const Record& record, bool syncFile)
{
    requireSafeStoredId(id);
    const auto it = record.is_object() ? record.find("bytes") : record.end();
    if (!m_folder || it == record.end()) {
        m_box->put(id, record);
        return;
    }
    const auto bytes = bytesFromValue(*it);
    if (!bytes)
        throw ArgumentError(QStringLiteral("Belge içeriği bayt listesi değil."));
    writeFile(id, *bytes, syncFile);
    m_box->put(id, fileRecord(id, record));
}

DocumentBlobStore::StagedFile DocumentBlobStore::stageFile(const QString& folder, const QString& id,
                                                           const QByteArray& bytes, const QString& suffix)
{
    requireSafeStoredId(id);
    if (suffix.isEmpty() || suffix.size() > kMaxTempSuffixLength)
        throw ArgumentError(QStringLiteral("Geçersiz geçici dosya adı."));
    ensureFolder(folder);
    const QString temp = folder + QLatin1Char('/') + id + suffix;
    writeTempFile(temp, id, bytes, true);
    return StagedFile{id, temp};
}

void DocumentBlobStore::placeStagedFiles(const std::vector<StagedFile>& files) const
{
    if (files.empty())
        return;
    if (!m_folder)
        throw StateError(QStringLiteral("Belge klasörü yok."));
    for (size_t i = 0; i < files.size(); ++i) {
        const StagedFile& staged = files[i];
        // rename(2) replaces an existing record file in one step.
        if (std::rename(QFile::encodeName(staged.path).constData(), QFile::encodeName(*file(staged.id)).constData())
            != 0) {
            for (size_t rest = i; rest < files.size(); ++rest)
                QFile::remove(files[rest].path);
            durable::syncFolder(*m_folder);
            throw StorageError(QStringLiteral("Belge dosyası yerine konamadı (%1).").arg(staged.id));
        }
    }
    // One folder sync makes every new name durable: before it a power cut
    // could leave a record naming a file that is not there.
    if (!durable::syncFolder(*m_folder))
        throw StorageError(QStringLiteral("Belge klasörü diske yazılamadı."));
}

void DocumentBlobStore::writeFiles(const std::vector<FileRecord>& records)
{
    std::vector<std::pair<BoxKey, Record>> batch;
    batch.reserve(records.size());
    if (m_folder && !records.empty())
        ensureFolder(*m_folder);
    for (const FileRecord& r : records) {
        requireSafeStoredId(r.id);
        Record meta = r.meta;
        if (!m_folder) {
            meta["bytes"] = bytesValue(readWholeFile(r.path));
            batch.emplace_back(r.id, std::move(meta));
            continue;
        }
        const QString path = *file(r.id);
        const QByteArray from = QFile::encodeName(r.path);
        const QByteArray to = QFile::encodeName(path);
        if (std::rename(from.constData(), to.constData()) != 0) {
            // Another file system: copied beside the target, then renamed over it.
            const QString temp = path + QStringLiteral(".yazilan");
            QFile::remove(temp);
            if (!QFile::copy(r.path, temp) || std::rename(QFile::encodeName(temp).constData(), to.constData()) != 0) {
                QFile::remove(temp);
                throw StorageError(QStringLiteral("Belge dosyası yerine konamadı (%1).").arg(r.id));
            }
        }
        // A file written elsewhere (or copied with its source's mode) becomes
        // private here; the folder already is, so a failure here is no reason
        // to leave the record out.
        QFile::setPermissions(path, kPrivateFile);
        meta["file"] = r.id.toStdString();
        batch.emplace_back(r.id, std::move(meta));
    }
    if (!batch.empty())
        m_box->putAll(batch);
}

std::vector<QString> DocumentBlobStore::placedFiles(const std::vector<FileRecord>& records) const
{
    std::vector<QString> out;
    if (!m_folder)
        return out;
    out.reserve(records.size());
    for (const FileRecord& r : records)
        out.push_back(*file(r.id));
    return out;
}

std::optional<Record> DocumentBlobStore::raw(const QString& id) const
{
    requireSafeStoredId(id);
    auto stored = m_box->get(id);
    if (!stored)
        return std::nullopt;
    if (!stored->is_object())
        throw StorageError(QStringLiteral("Belge kaydı bozuk (%1).").arg(id));
    return stored;
}

std::optional<Record> DocumentBlobStore::read(const QString& id) const
{
    auto stored = raw(id);
    if (!stored || stored->contains("bytes"))
        return stored;
    if (const auto path = namedFile(id, *stored))
        (*stored)["bytes"] = bytesValue(readWholeFile(*path));
    return stored;
}

bool DocumentBlobStore::hasBytes(const QString& id) const
{
    const auto stored = raw(id);
    if (!stored)
        return false;
    if (stored->contains("bytes"))
        return true;
    return namedFile(id, *stored).has_value();
}

std::optional<QString> DocumentBlobStore::namedFile(const QString& id, const Record& stored) const
{
    if (!stored.is_object() || !stored.contains("file"))
        return std::nullopt;
    return bytesFile(id);
}

std::optional<QString> DocumentBlobStore::bytesFile(const QString& id) const
{
    const auto path = file(id);
    if (path && QFileInfo(*path).isFile())
        return path;
    return std::nullopt;
}

void DocumentBlobStore::remove(const QString& id)
{
    requireSafeStoredId(id);
    m_box->remove(id);
    if (const auto path = bytesFile(id)) {
        QFile f(*path);
        if (!f.remove())
            throw StorageError(QStringLiteral("Belge dosyası silinemedi (%1): %2").arg(id, f.errorString()));
    }
}

std::vector<QString> DocumentBlobStore::removeRecords(const std::vector<QString>& ids)
{
    std::vector<BoxKey> keys;
    std::vector<QString> files;
    keys.reserve(ids.size());
    for (const QString& id : ids) {
        requireSafeStoredId(id);
        keys.emplace_back(id);
        if (const auto path = bytesFile(id))
            files.push_back(*path);
    }
    m_box->removeAll(keys);
    return files;
}

void DocumentBlobStore::removeFiles(const std::vector<QString>& paths)
{
    for (const QString& path : paths)
        QFile::remove(path);
}

QCoro::Task<> DocumentBlobStore::removeFilesAside(std::vector<QString> paths)
{
    constexpr size_t kFewFiles = 16;
    const bool many = paths.size() >= kFewFiles;
    co_await runHeavy(&DocumentBlobStore::removeFiles, std::move(paths), many);
}

void DocumentBlobStore::flush() { m_box->flush(); }

std::vector<QString> DocumentBlobStore::keys() const
{
    std::vector<QString> out;
    for (const BoxKey& k : m_box->keys())
        out.push_back(k.toString());
    return out;
}

Record DocumentBlobStore::remoteRecord(const std::optional<Record>& stored, const Record& meta)
{
    const auto sameDigest = [&] {
        if (!stored || !stored->is_object() || !meta.is_object())
            return false;
        const auto a = stored->find("sha256");
        const auto b = meta.find("sha256");
        return a != stored->end() && b != meta.end() && a->is_string() && *a == *b;
    };
    if (!sameDigest())
        return meta;
    Record next = meta;
    for (const char* key : {"bytes", "file"})
        if (auto it = stored->find(key); it != stored->end())
            next[key] = *it;
    return next;
}

void DocumentBlobStore::writeRemoteMeta(const QString& id, const Record& meta)
{
    const Record next = remoteRecord(raw(id), meta);
    m_box->put(id, next);
    // The record no longer names a file of other content: it goes once the
    // record is on the disk.
    if (next.is_object() && !next.contains("file"))
        if (const auto path = bytesFile(id))
            QFile::remove(*path);
}

namespace {

// A round of the move: at most this many records or bytes.
constexpr size_t kMoveRoundRecords = 400;
constexpr qint64 kMoveRoundBytes = 64 * 1024 * 1024;

struct InlineRecord {
    QString id;
    Record stored;
    QByteArray bytes;
};

struct MoveRound {
    QString folder;
    std::vector<InlineRecord> records;
};

struct StagedRound {
    std::vector<InlineRecord> records; // those staged, in order
    std::vector<DocumentBlobStore::StagedFile> files;
    int failed = 0;
};

// On a worker: each record's bytes staged under "<id>.tasinan" (a name of its
// own, so that a write of the same id meanwhile never shares its file).
StagedRound stageRound(MoveRound round)
{
    StagedRound out;
    for (InlineRecord& r : round.records) {
        try {
            out.files.push_back(DocumentBlobStore::stageFile(round.folder, r.id, r.bytes, QStringLiteral(".tasinan")));
        } catch (const std::exception&) {
            ++out.failed;
            continue;
        }
        r.bytes.clear();
        out.records.push_back(std::move(r));
    }
    return out;
}

} // namespace

QCoro::Task<int> moveBytesToFiles(DocumentBlobStore store)
{
    if (!store.folder())
        co_return 0;
    const std::shared_ptr<Box> box = store.box();
    int moved = 0;
    int failed = 0;
    const std::vector<QString> snapshot = store.keys();
    size_t next = 0;
    while (next < snapshot.size()) {
        MoveRound round{*store.folder(), {}};
        qint64 bytes = 0;
        for (; next < snapshot.size() && round.records.size() < kMoveRoundRecords && bytes < kMoveRoundBytes; ++next) {
            const QString& key = snapshot[next];
            std::optional<Record> stored;
            try {
                stored = box->get(key);
            } catch (const std::exception&) {
                ++failed;
                continue;
            }
            if (!stored || !stored->is_object() || !stored->contains("bytes"))
                continue;
            std::optional<QByteArray> inlineBytes;
            if (isSafeStoredId(key))
                inlineBytes = bytesFromValue((*stored)["bytes"]);
            if (!inlineBytes) {
                ++failed;
                continue;
            }
            bytes += inlineBytes->size();
            round.records.push_back({key, std::move(*stored), std::move(*inlineBytes)});
        }
        if (round.records.empty())
            continue;
        StagedRound staged = co_await runHeavy(&stageRound, std::move(round), true);
        failed += staged.failed;

        // Back on this thread, in one go: a record written while the files
        // were staged keeps its new value (and its file is not replaced).
        std::vector<DocumentBlobStore::StagedFile> place;
        std::vector<std::pair<BoxKey, Record>> records;
        for (size_t i = 0; i < staged.records.size(); ++i) {
            const InlineRecord& r = staged.records[i];
            std::optional<Record> now;
            try {
                now = box->get(r.id);
            } catch (const std::exception&) {
            }
            if (!now || *now != r.stored) {
                QFile::remove(staged.files[i].path);
                continue;
            }
            place.push_back(staged.files[i]);
            records.emplace_back(r.id, DocumentBlobStore::fileRecord(r.id, r.stored));
        }
        store.placeStagedFiles(place);
        if (!records.empty())
            box->putAll(records);
        moved += int(records.size());
    }
    if (moved > 0 && failed == 0)
        box->compact();
    co_return moved;
}

} // namespace rudo
