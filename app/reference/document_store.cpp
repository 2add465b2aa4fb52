/*
 * Keeps the documents that content items point to, one record per id in a lazily opened box, with
 * the content normally in a file the record names. Calls reach the box through blobs(), which
 * opens it first if needed, so callers need no set-up order beyond choosing the folder before
 * documents are stored. Reading checks a file's content against its record, and materialize builds
 * on that read to write a copy under a usable name. The folder and the search texts sit in one
 * shared state; the texts are filled on first request and stay until they are invalidated or the
 * state is reset.
 */
#include "reference/document_store.h"

#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/service_registry.h"
#include "core/size_text.h"
#include "core/storage_error.h"
#include "reference/reference_boxes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <unistd.h>

namespace rudo {

namespace {
struct State {
    // Empty means not set: documentsFolder() then falls back to the default, also after a reset.
    QString folder;
    QHash<QString, QString> searchTexts;
    // Kept apart from the map because a loaded map may be empty; without the flag a box with no
    // texts would be walked again at each call.
    bool searchTextsLoaded = false;
};

// Registered with the ServiceRegistry when first used; its reset forgets
// the folder and the search texts.
State& state()
{
    static State s = [] {
        ServiceRegistry::add(QStringLiteral("DocumentStore"), [] { state() = State{}; });
        return State{};
    }();
    return s;
}

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Whether bytes read from a record's file are the ones the record describes:
// its SHA-256 when it has one (whatever the letter case), else its size. A
// file left by a cut replacement must not be shown under the other record.
bool matchesRecord(const Record& record, const QByteArray& bytes)
{
    if (const auto sha = record.find("sha256"); sha != record.end() && sha->is_string()) {
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        return QString::fromStdString(sha->get<std::string>()).compare(QLatin1String(digest), Qt::CaseInsensitive) == 0;
    }
    if (const auto size = record.find("size"); size != record.end() && size->is_number_integer())
        return size->get<int64_t>() == bytes.size();
    // Reached when the record has neither a text "sha256" nor an integer "size": there is nothing
    // to compare with, so the bytes are accepted.
    return true;
}
} // namespace

void DocumentStore::setDocumentsFolder(const QString& folder) { state().folder = folder; }

QString DocumentStore::documentsFolder()
{
    if (!state().folder.isEmpty())
        return state().folder;
    return AppPaths::documentsDir() + QStringLiteral("/rudo_belgeler");
}

bool DocumentStore::isOpen() { return BoxStore::isBoxOpen(kContentFilesBox); }

void DocumentStore::ensureOpen()
{
    if (isOpen())
        return;
    BoxOptions options;
    options.lazy = true;
    BoxStore::openBox(kContentFilesBox, options);
}

DocumentBlobStore DocumentStore::blobs()
{
    ensureOpen();
    return DocumentBlobStore(BoxStore::box(kContentFilesBox), documentsFolder());
}

Record documentRecord(const QByteArray& bytes, const QString& fileName)
{
    Record r = Record::object();
    r["name"] = fileName.toStdString();
    r["size"] = static_cast<int64_t>(bytes.size());
    r["sha256"] = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    // The migration parses this text back and keeps documents added at or after its own start, so
    // the format must stay one it can read.
    r["addedAt"] = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
    r["bytes"] = bytesValue(bytes);
    return r;
}

QString DocumentStore::put(const QByteArray& bytes, const QString& fileName)
{
    if (bytes.isEmpty())
        throw ArgumentError(QStringLiteral("Dosya boş."));
    // The limit itself is allowed: 26214400 bytes pass, 26214401 are refused.
    if (bytes.size() > kMaxBytes)
        throw ArgumentError(
            QStringLiteral("Dosya çok büyük (%1); en fazla 25 MB yüklenebilir.").arg(fileSizeText(bytes.size())));
    const QString id = newId();
    blobs().write(id, documentRecord(bytes, fileName));
    return id;
}

std::optional<QByteArray> DocumentStore::bytes(const QString& id)
{
    requireSafeStoredId(id);
    auto store = blobs();
    auto record = store.raw(id);
    if (!record)
        return std::nullopt;
    // A record that still carries its bytes is decoded at the end of the method; without them the
    // content comes from the file it names.
    if (!record->contains("bytes")) {
        // Read the record's file straight, without a detour through the record.
        const auto path = store.namedFile(id, *record);
        if (!path)
            return std::nullopt;
        QFile f(*path);
        if (!f.open(QIODevice::ReadOnly))
            throw StorageError(QStringLiteral("Belge dosyası okunamadı (%1): %2").arg(id, f.errorString()));
        // The whole file is read before the check, because the digest covers all of it.
        QByteArray data = f.readAll();
        if (!matchesRecord(*record, data))
            throw StorageError(QStringLiteral("Belge dosyası bozuk: içeriği kaydıyla uyuşmuyor."));
        return data;
    }
    const auto it = record->find("bytes");
    if (it == record->end())
        return std::nullopt;
    return bytesFromValue(*it);
}

std::optional<QString> DocumentStore::name(const QString& id)
{
    requireSafeStoredId(id);
    const auto record = blobs().raw(id);
    if (!record)
        return std::nullopt;
    const auto it = record->find("name");
    if (it == record->end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QString safeFileName(const QString& text)
{
    QString out = text;
    // Replacement is one for one and runs before trimming: "a/b:c.pdf" gives "a_b_c.pdf", and a
    // leading tab becomes "_" instead of being trimmed away. " .. " is trimmed to ".." and so ends
    // as "belge".
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == '\\' || u == '/' || u == ':' || u == '*' || u == '?' || u == '"' || u == '<' || u == '>'
            || u == '|')
            c = QLatin1Char('_');
    }
    out = out.trimmed();
    // "." and ".." name folders, never a file.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("belge");
    return out;
}

QString DocumentStore::materialize(const QString& id, const QString& directory, const std::optional<QString>& fileName)
{
    // The id becomes a folder name below, so it is checked before any path is built.
    requireSafeStoredId(id);
    const auto data = bytes(id);
    if (!data)
        throw StateError(QStringLiteral("Belge veritabanında bulunamadı."));
    QString chosen = id;
    if (fileName && !fileName->trimmed().isEmpty())
        chosen = *fileName;
    else if (const auto stored = name(id); stored && !stored->trimmed().isEmpty())
        chosen = *stored;
    // A folder per id keeps two documents with the same file name from overwriting each other; a
    // second call for one document with the same name rewrites its copy.
    const QString folder = directory + QStringLiteral("/rudo_open/") + id;
    if (!QDir().mkpath(folder))
        throw StorageError(QStringLiteral("Geçici belge klasörü oluşturulamadı."));
    const QString path = folder + QLatin1Char('/') + safeFileName(chosen);
    QFile out(path);
    // The order matters: flush hands the QFile buffer to the system, and fsync can force to disk
    // only what has arrived there. A short write counts as a failure too.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(*data) != data->size() || !out.flush()
        || ::fsync(out.handle()) != 0)
        throw StorageError(QStringLiteral("Belge kopyası yazılamadı: %1").arg(out.errorString()));
    return path;
}

void DocumentStore::remove(const QString& id)
{
    requireSafeStoredId(id);
    auto store = blobs();
    if (store.raw(id))
        store.remove(id);
    // Done even when no record was found, so a leftover text does not outlive its document.
    state().searchTexts.remove(id);
}

const QHash<QString, QString>& DocumentStore::loadSearchTexts()
{
    State& s = state();
    if (s.searchTextsLoaded)
        return s.searchTexts;
    auto store = blobs();
    for (const QString& id : store.keys()) {
        std::optional<Record> stored;
        try {
            stored = store.box()->get(id);
        } catch (const StorageError&) {
            continue; // an unreadable record has no search text
        }
        if (!stored || !stored->is_object())
            continue;
        const auto it = stored->find("text");
        if (it != stored->end() && it->is_string() && !it->get<std::string>().empty())
            s.searchTexts.insert(id, QString::fromStdString(it->get<std::string>()));
    }
    // Set only after the full walk: if an exception ends it early, the next call walks the box
    // again, and inserting the same ids twice does no harm.
    s.searchTextsLoaded = true;
    return s.searchTexts;
}

// Needed after a record's "text" changes, since a loaded map is not refreshed from the box. It
// also empties the map that loadSearchTexts returned by reference, so callers should not hold on
// to that.
void DocumentStore::invalidateSearchTexts()
{
    state().searchTexts.clear();
    state().searchTextsLoaded = false;
}

} // namespace rudo
