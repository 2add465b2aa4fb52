#include "storage/document_blob_store.h"

#include "core/app_errors.h"
#include "core/durable_file.h"
#include "core/run_heavy.h"
#include "core/storage_error.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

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
    // A temporary file left by an earlier attempt goes first: the new one is
    // a file of its own, which a sweep that found the old one never deletes.
    QFile::remove(temp);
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

bool renameFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The temporary file of a record file while it is written.
QString tempPathOf(const QString& folder, const QString& name) { return folder + QStringLiteral("/.") + name; }

// The n of a version name "<id>~<n>" (1 to kMaxFileVersion, no leading zero),
// or 0 when the name is none.
int fileVersionOf(QStringView id, QStringView name)
{
    if (name.size() < id.size() + 2 || !name.startsWith(id) || name[id.size()] != u'~')
        return 0;
    const QStringView digits = name.sliced(id.size() + 1);
    if (digits.size() > 6 || digits.front() == u'0')
        return 0;
    int n = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

QString versionName(const QString& id, int n) { return n == 0 ? id : id + u'~' + QString::number(n); }

// The record files that writers of this process hold (claimFileName), by
// path: the sweep leaves them and their temporary files alone, and no other
// writer is given them.
struct ClaimedFiles {
    std::mutex mutex;
    QSet<QString> paths;
};

ClaimedFiles& claimedFiles()
{
    static ClaimedFiles claimed;
    return claimed;
}

// The key of a held file: one for every spelling of its folder.
QString claimKey(const QString& folder, const QString& name) { return QDir::cleanPath(folder + u'/' + name); }

bool isClaimed(const QString& folder, const QString& name)
{
    const QString key = claimKey(folder, name);
    ClaimedFiles& claimed = claimedFiles();
    const std::lock_guard lock(claimed.mutex);
    return claimed.paths.contains(key);
}

// Whether anything (a file, a folder, a dangling link) has the path; throws
// StorageError when that cannot be known (the folder cannot be read).
bool pathTaken(const QString& path, const QString& id)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return true;
    if (errno != ENOENT)
        throw StorageError(QStringLiteral("Belge dosyasına ad verilemedi (%1).").arg(id));
    return false;
}

// Releases a claimed name when it goes out of scope.
class ClaimedName {
public:
    ClaimedName(QString folder, QString name) : m_folder(std::move(folder)), m_name(std::move(name)) {}
    ~ClaimedName() { DocumentBlobStore::releaseFileName(m_folder, m_name); }
    ClaimedName(const ClaimedName&) = delete;
    ClaimedName& operator=(const ClaimedName&) = delete;

private:
    QString m_folder;
    QString m_name;
};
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

QString DocumentBlobStore::claimFileName(const QString& folder, const QString& id)
{
    requireSafeStoredId(id);
    ClaimedFiles& claimed = claimedFiles();
    const std::lock_guard lock(claimed.mutex);
    for (int n = 0; n <= kMaxFileVersion; ++n) {
        QString name = versionName(id, n);
        const QString key = claimKey(folder, name);
        if (claimed.paths.contains(key) || pathTaken(folder + QLatin1Char('/') + name, id))
            continue;
        claimed.paths.insert(key);
        return name;
    }
    throw StorageError(QStringLiteral("Belge dosyasına ad verilemedi (%1).").arg(id));
}

void DocumentBlobStore::releaseFileName(const QString& folder, const QString& name)
{
    const QString key = claimKey(folder, name);
    ClaimedFiles& claimed = claimedFiles();
    const std::lock_guard lock(claimed.mutex);
    claimed.paths.remove(key);
}

Record DocumentBlobStore::fileRecord(const Record& record, const QString& fileName)
{
    Record meta = Record::object();
    for (auto field = record.begin(); field != record.end(); ++field)
        if (field.key() != "bytes")
            meta[field.key()] = field.value();
    meta["file"] = fileName.toStdString();
    return meta;
}

std::optional<QString> DocumentBlobStore::namedFileName(const QString& id, const Record& stored)
{
    if (!stored.is_object() || !isSafeStoredId(id))
        return std::nullopt;
    const auto it = stored.find("file");
    if (it == stored.end())
        return std::nullopt;
    // Records written before versions existed name "<id>" by any value.
    if (it->is_string()) {
        QString name = QString::fromStdString(it->get<std::string>());
        if (fileVersionOf(id, name) > 0)
            return name;
    }
    return id;
}

std::optional<QString> DocumentBlobStore::storedFileName(const QString& id) const
{
    if (!isSafeStoredId(id))
        return std::nullopt;
    const std::optional<Record> stored = rawOrNone(id);
    return stored ? namedFileName(id, *stored) : std::nullopt;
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
    const QString& folder = *m_folder;
    const std::optional<QString> replaced = storedFileName(id);

    // A name no file has: the file the stored record names stays as it is
    // until the new record is stored.
    const QString name = claimFileName(folder, id);
    const ClaimedName held(folder, name);
    const QString path = folder + QLatin1Char('/') + name;
    const QString temp = tempPathOf(folder, name);
    ensureFolder(folder);
    writeTempFile(temp, id, *bytes, syncFile);
    if (!renameFile(temp, path)) {
        QFile::remove(temp);
        throw StorageError(QStringLiteral("Belge dosyası yerine konamadı (%1).").arg(id));
    }
    // The new name is durable only once the folder is: before that a power cut
    // can leave the record naming a file that is not there.
    if (syncFile && !durable::syncFolder(folder)) {
        QFile::remove(path);
        throw StorageError(QStringLiteral("Belge dosyası diske yazılamadı (%1).").arg(id));
    }
    try {
        m_box->put(id, fileRecord(record, name));
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    if (replaced && *replaced != name && syncFile) {
        // The replaced file goes once the record that no longer names it is
        // on the disk (at once for a box with durable writes).
        m_box->flush();
        QFile::remove(folder + QLatin1Char('/') + *replaced);
    }
}

DocumentBlobStore::StagedFile DocumentBlobStore::stageFile(const QString& folder, const QString& id,
                                                           const QString& name, const QByteArray& bytes)
{
    try {
        requireSafeStoredId(id);
        if (name != id && fileVersionOf(id, name) == 0)
            throw ArgumentError(QStringLiteral("Geçersiz belge dosyası adı."));
        ensureFolder(folder);
        const QString temp = tempPathOf(folder, name);
        writeTempFile(temp, id, bytes, true);
        return StagedFile{id, name, temp};
    } catch (...) {
        releaseFileName(folder, name);
        throw;
    }
}

DocumentBlobStore::StagedFile DocumentBlobStore::stageNewFile(const QString& folder, const QString& id,
                                                              const QByteArray& bytes)
{
    return stageFile(folder, id, claimFileName(folder, id), bytes);
}

void DocumentBlobStore::discardStaged(const QString& folder, const std::vector<StagedFile>& files)
{
    for (const StagedFile& staged : files) {
        QFile::remove(staged.path);
        releaseFileName(folder, staged.name);
    }
}

void DocumentBlobStore::placeStagedFiles(const std::vector<StagedFile>& files) const
{
    if (files.empty())
        return;
    if (!m_folder)
        throw StateError(QStringLiteral("Belge klasörü yok."));
    const QString& folder = *m_folder;
    // The names are released once the files are in place (or gone): the
    // caller writes the records that name them at once, on this thread.
    const auto releaseAll = qScopeGuard([&] {
        for (const StagedFile& staged : files)
            releaseFileName(folder, staged.name);
    });
    for (size_t i = 0; i < files.size(); ++i) {
        const StagedFile& staged = files[i];
        // The name is one that no file had when it was claimed.
        if (!renameFile(staged.path, folder + QLatin1Char('/') + staged.name)) {
            for (size_t rest = i; rest < files.size(); ++rest)
                QFile::remove(files[rest].path);
            durable::syncFolder(folder);
            throw StorageError(QStringLiteral("Belge dosyası yerine konamadı (%1).").arg(staged.id));
        }
    }
    // One folder sync makes every new name durable: before it a power cut
    // could leave a record naming a file that is not there.
    if (!durable::syncFolder(folder))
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
        if (!renameFile(r.path, path)) {
            // Another file system: copied beside the target, then renamed over it.
            const QString temp = tempPathOf(*m_folder, r.id);
            QFile::remove(temp);
            if (!QFile::copy(r.path, temp) || !renameFile(temp, path)) {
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

std::optional<Record> DocumentBlobStore::rawOrNone(const QString& id) const
{
    try {
        return raw(id);
    } catch (const StorageError&) {
        return std::nullopt;
    }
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
    if (!m_folder)
        return std::nullopt;
    const std::optional<QString> name = namedFileName(id, stored);
    if (!name)
        return std::nullopt;
    QString path = *m_folder + QLatin1Char('/') + *name;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> DocumentBlobStore::bytesFile(const QString& id) const
{
    requireSafeStoredId(id);
    if (!m_folder)
        return std::nullopt;
    const std::optional<Record> stored = rawOrNone(id);
    return stored ? namedFile(id, *stored) : std::nullopt;
}

void DocumentBlobStore::remove(const QString& id)
{
    requireSafeStoredId(id);
    const std::optional<QString> path = bytesFile(id);
    m_box->remove(id);
    if (path) {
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
    const std::optional<Record> stored = raw(id);
    const Record next = remoteRecord(stored, meta);
    const std::optional<QString> before = stored ? namedFile(id, *stored) : std::nullopt;
    m_box->put(id, next);
    // The record no longer names a file of other content: it goes once the
    // record is on the disk.
    if (before && !namedFileName(id, next)) {
        m_box->flush();
        QFile::remove(*before);
    }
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

// On a worker: each record's bytes staged under a name of their own, so that a
// write of the same id meanwhile never shares its file.
StagedRound stageRound(MoveRound round)
{
    StagedRound out;
    for (InlineRecord& r : round.records) {
        try {
            out.files.push_back(DocumentBlobStore::stageNewFile(round.folder, r.id, r.bytes));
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
        std::vector<DocumentBlobStore::StagedFile> dropped;
        std::vector<std::pair<BoxKey, Record>> records;
        for (size_t i = 0; i < staged.records.size(); ++i) {
            const InlineRecord& r = staged.records[i];
            std::optional<Record> now;
            try {
                now = box->get(r.id);
            } catch (const std::exception&) {
            }
            if (!now || *now != r.stored) {
                dropped.push_back(staged.files[i]);
                continue;
            }
            place.push_back(staged.files[i]);
            records.emplace_back(r.id, DocumentBlobStore::fileRecord(r.stored, staged.files[i].name));
        }
        DocumentBlobStore::discardStaged(*store.folder(), dropped);
        store.placeStagedFiles(place);
        if (!records.empty())
            box->putAll(records);
        moved += int(records.size());
    }
    if (moved > 0 && failed == 0)
        box->compact();
    co_return moved;
}

namespace {

// A file of the documents folder as the sweep found it: the deletion checks
// that the name still holds the same file.
struct SweptFile {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
};

// On a worker: the files directly in the folder (not its folders).
std::vector<SweptFile> listSweptFiles(const QString& folder)
{
    std::vector<SweptFile> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        QString path = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        out.push_back({std::move(path), st.st_dev, st.st_ino});
    }
    return out;
}

// Deletes each file that its name still holds; yields how many went.
int removeSweptFiles(const std::vector<SweptFile>& files)
{
    int removed = 0;
    for (const SweptFile& file : files) {
        const QByteArray native = QFile::encodeName(file.path);
        struct stat st;
        if (::lstat(native.constData(), &st) != 0 || st.st_dev != file.device || st.st_ino != file.inode)
            continue;
        if (::unlink(native.constData()) == 0)
            ++removed;
    }
    return removed;
}

// Whether the sweep keeps the file of the folder named `name`: a record names
// it, a writer of this process holds it (or it is that one's temporary file),
// the record it could belong to cannot be read or has an id the store
// refuses, or `keeps` keeps it.
bool sweepKeeps(const Box& box, const QString& folder, const QString& name, const UnnamedFileKeeps& keeps)
{
    if (keeps.names.contains(name))
        return true;
    const bool temporary = name.startsWith(QLatin1Char('.'));
    const QString target = temporary ? name.sliced(1) : name;
    if (isClaimed(folder, target))
        return true;
    const qsizetype tilde = target.indexOf(QLatin1Char('~'));
    const QString id = tilde < 0 ? target : target.first(tilde);
    // A record of an id the store refuses (written before the rule) names no
    // file the store knows of, but may name one of its id.
    if (!temporary)
        for (const QString& key : {target, id})
            if (!isSafeStoredId(key) && box.containsKey(key))
                return true;
    const bool storeName = isSafeStoredId(id) && (tilde < 0 || fileVersionOf(id, target) > 0);
    // No record owns the file: only something outside the box may name it (a
    // temporary file is never a record's file).
    const auto unowned = [&] { return keeps.unowned || (storeName && !temporary && keeps.ids.contains(id)); };
    if (!storeName || !box.containsKey(id))
        return unowned();
    if (temporary)
        return false;
    std::optional<Record> stored;
    try {
        stored = box.get(id);
    } catch (const std::exception&) {
        return true;
    }
    if (!stored)
        return unowned();
    if (!stored->is_object())
        return true; // a damaged record might have named it
    // A record alone says which of its files is current.
    return DocumentBlobStore::namedFileName(id, *stored) == target;
}

} // namespace

QCoro::Task<int> removeUnnamedFiles(DocumentBlobStore store, UnnamedFileKeeps keeps)
{
    if (!store.folder())
        co_return 0;
    const QString folder = *store.folder();
    const std::vector<SweptFile> listed = co_await runHeavy(&listSweptFiles, folder, true);
    // Each file costs a read of its record: the window thread gets its turn
    // between rounds. A file found unnamed stays so meanwhile (no writer
    // gives a new file a name that a file has).
    constexpr size_t kFilesPerRound = 256;
    std::vector<SweptFile> unnamed;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (i > 0 && i % kFilesPerRound == 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!sweepKeeps(*store.box(), folder, QFileInfo(listed[i].path).fileName(), keeps))
            unnamed.push_back(listed[i]);
    }
    if (unnamed.empty())
        co_return 0;
    // The records as this process sees them are made durable first: a record
    // a killed run wrote but never forced to disk could otherwise be lost to
    // a power cut, bringing back an older one that names a file deleted here.
    const QString boxPath = store.box()->path();
    if (!boxPath.isEmpty()) {
        const bool synced = co_await runHeavy(&durable::syncFile, boxPath, true);
        if (!synced)
            co_return 0;
    }
    // Nothing goes when what the keeps came from changed meanwhile (the
    // caller sweeps again later).
    if (keeps.current && !keeps.current())
        co_return 0;
    constexpr size_t kFewFiles = 16;
    const bool many = unnamed.size() >= kFewFiles;
    co_return co_await runHeavy(&removeSweptFiles, std::move(unnamed), many);
}

} // namespace rudo
