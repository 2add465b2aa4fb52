#include "storage/document_blob_store.h"

#include "core/app_errors.h"
#include "core/durable_file.h"
#include "core/storage_error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace rudo {

namespace {
QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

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
    out.close();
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
    Record meta = Record::object();
    for (auto field = record.begin(); field != record.end(); ++field)
        if (field.key() != "bytes")
            meta[field.key()] = field.value();
    meta["file"] = id.toStdString();
    m_box->put(id, meta);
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
    if (const auto path = bytesFile(id))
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
    return bytesFile(id).has_value();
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

void DocumentBlobStore::flush() { m_box->flush(); }

std::vector<QString> DocumentBlobStore::keys() const
{
    std::vector<QString> out;
    for (const BoxKey& k : m_box->keys())
        out.push_back(k.toString());
    return out;
}

void DocumentBlobStore::writeRemoteMeta(const QString& id, const Record& meta)
{
    const auto stored = raw(id);
    const auto sameDigest = [&] {
        if (!stored || !meta.is_object())
            return false;
        const auto a = stored->find("sha256");
        const auto b = meta.find("sha256");
        return a != stored->end() && b != meta.end() && a->is_string() && *a == *b;
    };
    if (sameDigest()) {
        Record next = meta;
        for (const char* key : {"bytes", "file"})
            if (auto it = stored->find(key); it != stored->end())
                next[key] = *it;
        m_box->put(id, next);
        return;
    }
    if (const auto path = bytesFile(id)) {
        QFile f(*path);
        if (!f.remove())
            throw StorageError(QStringLiteral("Belge dosyası silinemedi (%1): %2").arg(id, f.errorString()));
    }
    m_box->put(id, meta);
}

int DocumentBlobStore::migrateBytesToFiles()
{
    if (!m_folder)
        return 0;
    int moved = 0;
    int failed = 0;
    const std::vector<QString> snapshot = keys();
    for (const QString& key : snapshot) {
        std::optional<Record> stored;
        try {
            stored = m_box->get(key);
        } catch (const std::exception&) {
            ++failed;
            continue;
        }
        if (!stored || !stored->is_object() || !stored->contains("bytes"))
            continue;
        try {
            requireSafeStoredId(key);
            const auto bytes = bytesFromValue((*stored)["bytes"]);
            if (!bytes) {
                ++failed;
                continue;
            }
            writeFile(key, *bytes, true);
            if (sha256Hex(readWholeFile(*file(key))) != sha256Hex(*bytes)) {
                ++failed;
                continue;
            }
            Record meta = *stored;
            meta.erase("bytes");
            meta["file"] = key.toStdString();
            m_box->put(key, meta);
            ++moved;
        } catch (const std::exception&) {
            ++failed;
        }
    }
    if (moved > 0 && failed == 0)
        m_box->compact();
    return moved;
}

} // namespace rudo
