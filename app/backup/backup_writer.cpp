/*
 * Builds a backup archive and copies finished ones to their destinations. buildBackupFile runs
 * buildJob through ContentStore::withFullBox; there prepare reads the boxes in one synchronous
 * pass, streams data.json into a private work folder and lists the documents and picked files by
 * path. The resulting BackupZipJob holds paths and the password but no box, so the zip can be
 * written on a worker thread when the backup is large. Which records count as published is decided
 * by walking a menu node's parents; that answer keeps published documents out of every backup and
 * picks the records of a personal one. writeBackupToDestinations is a separate, later step that
 * copies an existing archive to each folder and reports on each by itself.
 */
#include "backup/backup_writer.h"

#include "backup/backup_boxes.h"
#include "backup/backup_errors.h"
#include "backup/backup_work_dir.h"
#include "backup/backup_zip_writer.h"
#include "backup/restore_journal.h"
#include "central/central_boxes.h"
#include "core/app_paths.h"
#include "core/app_version.h"
#include "core/background_tasks.h"
#include "core/record_time.h"
#include "core/run_heavy.h"
#include "core/service_registry.h"
#include "core/storage_error.h"
#include "patients/patient_boxes.h"
#include "patients/saved_password_repository.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/menu_store.h"
#include "reference/pack_state.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/document_blob_store.h"
#include "system/system_boxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rudo {

namespace {

constexpr qint64 kFlushChars = 262144;
// Work above either bound is handed to runHeavy as heavy: 1,000 records stay light, 1,001 do not.
// kWorkerBytes also decides for the copy of a finished archive.
constexpr qint64 kWorkerRecords = 1000;
constexpr qint64 kWorkerBytes = 1048576;

// The heavy flag of the latest zip, kept so that lastZipOnWorker can report it.
bool g_lastZipOnWorker = false;

// One shared set of limits for all builds; prepare takes its own copy at the start, so one build
// measures everything by the same values.
BackupSizeLimits& writerLimits()
{
    static BackupSizeLimits l;
    return l;
}

// True for an object with a non-empty text "id". The type is tested before get_ref, which would
// throw on a value that is not text.
bool hasTextId(const Record& r)
{
    if (!r.is_object())
        return false;
    const auto it = r.find("id");
    return it != r.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// An empty array passes; a single element that is not text refuses the whole list.
bool isTextList(const Record& r)
{
    if (!r.is_array())
        return false;
    for (const Record& e : r)
        if (!e.is_string())
            return false;
    return true;
}

// data.json, streamed to disk and flushed every 262,144 characters or more.
// Byte arrays become arrays of numbers; NaN and infinity end the build.
class JsonFileWriter {
public:
    // Starts the top-level object whose brace close() ends. Nothing else writes the rest of the
    // buffer, so a writer that is dropped without close() leaves an incomplete file.
    explicit JsonFileWriter(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw StorageError(QStringLiteral("data.json yazılamadı: ") + m_file.errorString());
        // The buffer is flushed after a whole record, so it runs past the threshold by up to one
        // record. The extra 65,536 characters let an ordinary record do so without a reallocation.
        m_buffer.reserve(kFlushChars + 65536);
        m_buffer += '{';
    }

    // The member's name also stands in for the box in an error message, as there is no record to
    // name. The flush threshold is not tested here, so the text waits in the buffer for the next
    // list, map or close().
    void value(const char* name, const Record& v)
    {
        key(name);
        append(v, name, {});
    }

    // name: [ "\n" item, ... ]
    template <typename Each>
    void list(const char* name, Each each)
    {
        // `each` is handed an adder and calls it once per record, so records can be fetched one at
        // a time and just the buffered text is held, not the whole document. An `each` that adds
        // nothing leaves "[]".
        key(name);
        m_buffer += '[';
        bool first = true;
        each([&](const Record& item, const QString& box, const QString& id) {
            m_buffer += first ? "\n" : ",\n";
            first = false;
            append(item, box, id);
            pending();
        });
        m_buffer += ']';
    }

    // name: { "\n" key: value, ... }
    template <typename Each>
    void map(const char* name, Each each)
    {
        key(name);
        entries(each);
    }

    // "boxes": { "\n" box: { "\n" key: record, ... }, ... }
    template <typename Each>
    void nested(const char* name, Each each)
    {
        // `each` passes a box name and a second producer, which entries() runs at once. The
        // producer may therefore refer to variables of the calling loop.
        key(name);
        m_buffer += '{';
        bool first = true;
        each([&](const QString& box, auto records) {
            m_buffer += first ? "\n" : ",\n";
            first = false;
            appendString(box.toStdString());
            m_buffer += ':';
            entries(records);
        });
        m_buffer += '}';
    }

    // Must be the last call. QFile buffers too, so its flush is checked here: a full disk may show
    // up only now, and the caller measures the file's size right after.
    void close()
    {
        m_buffer += "\n}\n";
        flush();
        if (!m_file.flush())
            throw StorageError(QStringLiteral("data.json yazılamadı: ") + m_file.errorString());
        m_file.close();
    }

private:
    // Writes one object from (key, value, box name) triples. The keys come from QString, whose
    // conversion gives UTF-8, so they go through appendString without the error translation that
    // stored texts need. Keys are not checked for duplicates.
    template <typename Each>
    void entries(Each each)
    {
        m_buffer += '{';
        bool first = true;
        each([&](const QString& k, const Record& v, const QString& where) {
            m_buffer += first ? "\n" : ",\n";
            first = false;
            appendString(k.toStdString());
            m_buffer += ':';
            append(v, where, k);
            pending();
        });
        m_buffer += '}';
    }

    // m_first belongs to the top-level members alone; lists and maps keep their own flag for
    // commas, so nesting cannot disturb this one.
    void key(const char* name)
    {
        m_buffer += m_first ? "\n" : ",\n";
        m_first = false;
        appendString(name);
        m_buffer += ':';
    }

    // dump() of a text value adds the quotes and escapes, and throws type_error on invalid UTF-8.
    void appendString(const std::string& text) { m_buffer += Record(text).dump(); }

    // A text that is not valid UTF-8 cannot go into data.json either.
    void appendText(const std::string& text, const QString& box, const QString& id)
    {
        try {
            appendString(text);
        } catch (const Record::type_error&) {
            throw unwritable(box, id);
        }
    }

    // Names the box and the record's key, such as "box/key", so that the user can find the one
    // record that stops the backup.
    static StateError unwritable(const QString& box, const QString& id)
    {
        return StateError(QStringLiteral("Yedeğe yazılamayan değer: ") + box + QStringLiteral("/") + id);
    }

    // Walks the value itself instead of calling dump() on the whole of it, because dump() would
    // write NaN and infinity as null and a binary value as an object with "bytes" and "subtype".
    // The box and id are passed down unchanged for the error message. The recursion is as deep as
    // the record is nested.
    void append(const Record& v, const QString& box, const QString& id)
    {
        switch (v.type()) {
        case Record::value_t::object: {
            m_buffer += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first)
                    m_buffer += ',';
                first = false;
                appendText(it.key(), box, id);
                m_buffer += ':';
                append(it.value(), box, id);
            }
            m_buffer += '}';
            break;
        }
        case Record::value_t::array: {
            m_buffer += '[';
            bool first = true;
            for (const Record& e : v) {
                if (!first)
                    m_buffer += ',';
                first = false;
                append(e, box, id);
            }
            m_buffer += ']';
            break;
        }
        case Record::value_t::binary: {
            m_buffer += '[';
            bool first = true;
            for (const std::uint8_t byte : v.get_binary()) {
                if (!first)
                    m_buffer += ',';
                first = false;
                // to_string gives the number's digits, where appending the byte itself would add a
                // raw character. The bytes 0, 7, 255 become [0,7,255], so a byte takes up to four
                // characters with its comma.
                m_buffer += std::to_string(byte);
            }
            m_buffer += ']';
            break;
        }
        case Record::value_t::number_float:
            // Ends the build rather than storing a null that would silently replace the number on
            // restore.
            if (!std::isfinite(v.get<double>()))
                throw unwritable(box, id);
            m_buffer += v.dump();
            break;
        case Record::value_t::string:
            appendText(v.get_ref<const std::string&>(), box, id);
            break;
        // Null, booleans and integers, which dump() writes exactly.
        default:
            m_buffer += v.dump();
        }
    }

    // Called between records, not inside one, so a single large record is built whole in memory
    // before it reaches the file.
    void pending()
    {
        if (static_cast<qint64>(m_buffer.size()) >= kFlushChars)
            flush();
    }

    // A short write counts as a failure. An empty buffer is skipped, so close() and pending() may
    // call this freely.
    void flush()
    {
        const qint64 size = static_cast<qint64>(m_buffer.size());
        if (size && m_file.write(m_buffer.data(), size) != size)
            throw StorageError(QStringLiteral("data.json yazılamadı: ") + m_file.errorString());
        m_buffer.clear();
    }

    QFile m_file;
    std::string m_buffer;
    bool m_first = true;
};

// Lives in the frame of buildBackupFile, which waits for the job; buildJob receives a pointer to
// it.
struct BuildArgs {
    QString target;
    // The encoded password; empty means the archive has none, and then no box with personal
    // records may go in.
    QByteArray password;
    BackupScope scope = BackupScope::full;
};

// A box chosen for the "boxes" member. The shared pointer keeps it alive until prepare has written
// it.
struct CopiedBox {
    QString name;
    std::shared_ptr<Box> box;
};

// For optional boxes: one that is not open is left out, where BoxStore::box would report an error
// and end the build.
std::shared_ptr<Box> openOrNull(const QString& name)
{
    return BoxStore::isBoxOpen(name) ? BoxStore::box(name) : nullptr;
}

// Throws for a box of personal records when there is no password. It runs over the whole set
// before data.json is begun, and again for each box just before its records are written.
void requirePasswordFor(const CopiedBox& copied, bool hasPassword)
{
    if (!hasPassword && holdsPersonalRecords(copied.name))
        throw BackupPasswordRequiredException();
}

QString tooLargeWarning(const QString& entry)
{
    return QStringLiteral("\"") + entry + QStringLiteral("\" 25 MB'tan büyük olduğu için yedeğe alınmadı.");
}

// The flush is part of the test because a buffered write can fail only when the bytes reach the
// disk, and the destructor would not report that.
void writeBytesFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw StorageError(QStringLiteral("Belge yedeğe hazırlanamadı: ") + f.errorString());
}

// The size a record states, for the report on skipped documents, whose bytes are not read. A
// missing record, or a size that is not a number, counts as 0.
qint64 storedSize(const std::optional<Record>& record)
{
    if (!record || !record->is_object())
        return 0;
    const auto it = record->find("size");
    return it != record->end() && it->is_number() ? it->get<qint64>() : 0;
}

// Gives JSON null for a missing or non-text value, so "name" and "sha256" stand in every
// documentFiles entry.
Record textOrNullOf(const Record& record, const char* key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? *it : Record(nullptr);
}

// Steps that read boxes, all synchronous, so every box is copied in one pass.
BackupZipJob prepare(const BuildArgs& args, const BackupWorkDir& work, bool* heavy)
{
    const BackupSizeLimits lim = writerLimits();
    const bool full = args.scope == BackupScope::full;
    const bool hasPassword = !args.password.isEmpty();

    // Comes first, so that a refusal ends the build before any box is read or file written.
    BackupLockedBoxException::throwIfRefused();

    const std::shared_ptr<Box> menu = MenuStore::menuBox();
    std::shared_ptr<Box> content = ContentStore::openBox();
    if (!content)
        content = BoxStore::box(kContentBox); // the registry's "not open" error
    // Optional, unlike the menu and content boxes: when closed, their members are written empty.
    const std::shared_ptr<Box> feedback = openOrNull(kFeedbackBox);
    const std::shared_ptr<Box> canned = openOrNull(kCannedRepliesBox);

    // The box set, each only when open.
    std::vector<CopiedBox> boxes;
    QStringList warnings;
    for (const QString& name : backupPersonalBoxNames())
        if (auto box = openOrNull(name))
            boxes.push_back({name, box});
    // The vault boxes go in as a group or not at all: while secrets are still stored as plain
    // text, the whole group is left out and the user is warned. If the saved-passwords box is not
    // open, the group is left out without a warning.
    if (BoxStore::isBoxOpen(kSavedPasswordsBox)) {
        if (SavedPasswordRepository::hasPlaintextSecrets()) {
            warnings << QStringLiteral("Şifrelerim kasası henüz şifrelenmediği için yedeğe DAHİL EDİLMEDİ. Şifrelerim "
                                       "bölümünü bir kez kilit şifrenizle açın, sonra yedeği yenileyin.");
        } else {
            for (const QString& name : backupVaultBoxNames())
                if (auto box = openOrNull(name))
                    boxes.push_back({name, box});
        }
    }
    for (const QString& name : backupPatientBoxNames())
        if (auto box = openOrNull(name))
            boxes.push_back({name, box});
    // Old versions of the content belong to a full backup alone; the user activity below goes into
    // both scopes.
    if (full)
        if (auto box = openOrNull(kContentVersionsBox))
            boxes.push_back({kContentVersionsBox, box});
    if (auto box = openOrNull(kUserActivityBox))
        boxes.push_back({kUserActivityBox, box});
    // Set before the documents are looked at, because that loop adds its own warnings about
    // oversized entries to the report.
    BackupReport::setWarnings(warnings);

    // Documents, in the store's key order; the published ones stay out.
    const DocumentBlobStore blobs = DocumentStore::blobs();
    const QSet<QString> published = publishedDocumentIds(*content, *menu);
    std::vector<std::pair<QString, QString>> docEntries;
    std::vector<std::pair<QString, Record>> documentFiles;
    qint64 docBytes = 0;
    qint64 skippedDocs = 0;
    qint64 skippedBytes = 0;
    for (const QString& id : blobs.keys()) {
        // A stored value that is not an object is treated as missing. A published document in that
        // state still counts as skipped, with 0 bytes.
        std::optional<Record> raw = blobs.box()->get(id);
        if (raw && !raw->is_object())
            raw.reset();
        // Applies to a full backup as well: published documents are reported by count and size,
        // and their bytes do not go into the archive.
        if (published.contains(id)) {
            ++skippedDocs;
            skippedBytes += storedSize(raw);
            continue;
        }
        if (!raw)
            continue;
        const QString entry = QStringLiteral("docdb/") + id;
        QString source;
        std::optional<QByteArray> bytes;
        // A record without "bytes" may have its content in a file of the store, which is then
        // zipped from where it lies. A record with "bytes" carries the content itself.
        if (!raw->contains("bytes")) {
            if (const auto file = blobs.bytesFile(id))
                source = *file;
        } else {
            bytes = bytesFromValue((*raw)["bytes"]);
        }
        // The last way to the bytes, for a record with neither a file nor a readable "bytes"
        // value: ask the store to read it. If that gives nothing either, the document is left out
        // of both the entries and documentFiles.
        if (source.isEmpty() && !bytes) {
            if (const auto read = blobs.read(id); read && read->contains("bytes"))
                bytes = bytesFromValue((*read)["bytes"]);
            if (!bytes)
                continue;
        }
        if (bytes) {
            // Tested before writing, so an oversized document is not put into the work folder
            // first. Documents that come from a file are measured further down.
            if (bytes->size() > lim.maxEntryBytes) {
                BackupReport::addWarning(tooLargeWarning(entry));
                continue;
            }
            // Named by the number of entries so far, not by the document's id, so no character of
            // an id can affect the path. With two documents already accepted, the next one is
            // "belge_2"; the number moves on once the entry is added.
            source = work.file(QStringLiteral("belge_") + QString::number(docEntries.size()));
            writeBytesFile(source, *bytes);
        }
        // Measured on the file that will be zipped, not taken from the record, so the "size" in
        // documentFiles is the real length.
        const qint64 length = QFileInfo(source).size();
        if (length > lim.maxEntryBytes) {
            BackupReport::addWarning(tooLargeWarning(entry));
            continue;
        }
        // The entry and its metadata are added together, after every test that may skip the
        // document, so data.json describes exactly the documents in the archive.
        docEntries.emplace_back(entry, source);
        Record meta = Record::object();
        meta["name"] = textOrNullOf(*raw, "name");
        meta["size"] = length;
        meta["sha256"] = textOrNullOf(*raw, "sha256");
        documentFiles.emplace_back(id, std::move(meta));
        docBytes += length;
    }
    BackupReport::setSkippedPublished(skippedDocs, skippedBytes);
    BackupReport::setScope(args.scope);

    std::vector<Record> personalItems;
    std::vector<Record> personalNodes;
    // A full backup reads both boxes directly while writing, so the two lists are filled for a
    // personal one only.
    if (!full)
        std::tie(personalItems, personalNodes) = unpublishedTree(*content, *menu);

    // Checked here so that a build without a password stops before data.json exists.
    if (!hasPassword)
        for (const CopiedBox& copied : boxes)
            requirePasswordFor(copied, hasPassword);

    // For a personal backup this stays null. The code lists, feedback and canned replies are then
    // written as empty members, so both scopes have the same layout.
    const std::shared_ptr<Box> codeLists = full ? openOrNull(kCodeListBox) : nullptr;

    // data.json
    const QString dataJson = work.file(QStringLiteral("data.json"));
    // From here on, the order of the calls is the order of the members in the file.
    JsonFileWriter out(dataJson);
    out.value("formatVersion", 2);
    out.value("scope", backupScopeName(args.scope).toStdString());
    out.value("exportedAt", nowLocalIso().toStdString());
    out.value("appVersion", appVersion().toStdString());
    // Which packs the reference records came from, for the restore to tell
    // whether the device's drug list and documents agree with them and which
    // extras it brings; the pack is left out when the device cannot say it.
    if (full && BoxStore::isBoxOpen(kDataPackMetaBoxName))
        out.value("dataPack", backupPackStateRecord(backupPackStateOf(*BoxStore::box(kDataPackMetaBoxName))));
    // Makes a producer for JsonFileWriter::list that fetches one record at a time. It holds the
    // box by shared pointer, yields nothing for a null box, and leaves out records without a text
    // id. The adder gets the box's key, not the record's id, for error messages.
    const auto boxRecords = [](const std::shared_ptr<Box>& box) {
        return [box](auto add) {
            if (!box)
                return;
            for (const BoxKey& key : box->keys()) {
                const auto value = box->get(key);
                if (value && hasTextId(*value))
                    add(*value, box->name(), key.toString());
            }
        };
    };
    if (full) {
        out.list("menuNodes", boxRecords(menu));
        out.list("contentItems", boxRecords(content));
    } else {
        out.list("menuNodes", [&](auto add) {
            for (const Record& node : personalNodes)
                if (hasTextId(node))
                    add(node, kMenuBox, QString::fromStdString(node["id"].get<std::string>()));
        });
        // unpublishedTree does not look at an item's own id, so it is tested here. The lookup of
        // "id" below relies on that test, since reading a missing key of a const object is
        // undefined.
        out.list("contentItems", [&](auto add) {
            for (const Record& item : personalItems)
                if (hasTextId(item))
                    add(item, kContentBox, QString::fromStdString(item["id"].get<std::string>()));
        });
    }
    out.map("codeLists", [&](auto add) {
        if (!codeLists)
            return;
        // Keeps a list only when each of its elements is text and its key is not empty.
        for (const BoxKey& key : codeLists->keys()) {
            const auto value = codeLists->get(key);
            if (value && isTextList(*value) && !key.toString().isEmpty())
                add(key.toString(), *value, kCodeListBox);
        }
    });
    out.list("feedbackItems", boxRecords(full ? feedback : nullptr));
    out.map("cannedReplies", [&](auto add) {
        if (!full || !canned)
            return;
        for (const BoxKey& key : canned->keys()) {
            const auto value = canned->get(key);
            if (value && value->is_string())
                add(key.toString(), *value, kCannedRepliesBox);
        }
    });
    // These records are written as they are, with no test of an id or a type, since the box key
    // identifies each of them.
    out.nested("boxes", [&](auto addBox) {
        for (const CopiedBox& copied : boxes) {
            requirePasswordFor(copied, hasPassword);
            addBox(copied.name, [&copied](auto add) {
                for (const BoxKey& key : copied.box->keys())
                    if (const auto value = copied.box->get(key))
                        add(key.toString(), *value, copied.name);
            });
        }
    });
    out.map("documentFiles", [&](auto add) {
        for (const auto& [id, meta] : documentFiles)
            add(id, meta, kContentFilesBox);
    });
    // Completes the file before it is measured; a size read earlier would miss what is still
    // buffered.
    out.close();
    const qint64 dataJsonBytes = QFileInfo(dataJson).size();
    if (dataJsonBytes > lim.maxDataJsonBytes)
        throw StateError(
            QStringLiteral("Yedek alınmadı: yedeğin açılmış boyutu geri yükleme sınırını aşıyor (512 MB)."));

    // Picked files: every regular file below rudo_files, links not followed.
    std::vector<std::pair<QString, QString>> fileEntries;
    qint64 fileBytes = 0;
    const QString filesRoot = AppPaths::documentsDir() + QStringLiteral("/rudo_files");
    namespace fs = std::filesystem;
    const fs::path root = fs::path(QFile::encodeName(filesRoot).toStdString());
    std::error_code ec;
    // symlink_status looks at the folder itself, so a rudo_files that is a link is not walked. A
    // missing folder simply gives no files.
    if (fs::is_directory(fs::symlink_status(root, ec))) {
        const QDir rootDir(filesRoot);
        // With no options set, links to folders are not entered, and a folder without read
        // permission sets the error instead of being passed over. That ends the build below, so
        // files are not left out unnoticed.
        fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const fs::file_status status = it->symlink_status(ec);
            if (ec)
                break;
            // The status of the entry itself, so a link to a file is skipped here, as are folders,
            // sockets and the like.
            if (status.type() != fs::file_type::regular)
                continue;
            const QString path = QFile::decodeName(QByteArray::fromStdString(it->path().string()));
            // Brings the name into the form that isSafeBackupRelativePath accepts: no backslash
            // and no leading slash. The file "a\b.txt" becomes the entry "files/a/b.txt".
            QString relative = rootDir.relativeFilePath(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
            while (relative.startsWith(QLatin1Char('/')))
                relative.remove(0, 1);
            const QString entry = QStringLiteral("files/") + relative;
            const qint64 size = QFileInfo(path).size();
            if (size > lim.maxEntryBytes) {
                BackupReport::addWarning(tooLargeWarning(entry));
                continue;
            }
            fileEntries.emplace_back(entry, path);
            fileBytes += size;
        }
        if (ec)
            throw StorageError(QStringLiteral("Seçilen dosyalar okunamadı (rudo_files): ")
                               + QString::fromStdString(ec.message()));
    }
    // Each part may be within its own limit and the sum still too large: at the 25 MB and 2 GB
    // named in the messages, 82 files of full size make 2,050 MB. The sizes are those before
    // compression.
    if (dataJsonBytes + docBytes + fileBytes > lim.maxTotalBytes)
        throw StateError(QStringLiteral("Yedek alınmadı: yedeğin açılmış boyutu geri yükleme sınırını aşıyor (2 GB)."));

    // A cheap estimate of the work, taken from the box lengths: records that were left out count
    // too. For example 600 menu nodes, 300 items and 101 other records make 1,001, which is heavy
    // even without any document.
    qint64 records = menu->length() + content->length();
    for (const CopiedBox& copied : boxes)
        records += copied.box->length();
    *heavy = records > kWorkerRecords || docBytes + fileBytes > kWorkerBytes;

    BackupZipJob job;
    job.zipPath = args.target;
    job.password = args.password;
    // data.json is the first entry, then the documents, then the picked files. The job refers to
    // files by path, so the work folder must outlast the writing of the zip.
    job.entries.emplace_back(QStringLiteral("data.json"), dataJson);
    job.entries.insert(job.entries.end(), docEntries.begin(), docEntries.end());
    job.entries.insert(job.entries.end(), fileEntries.begin(), fileEntries.end());
    return job;
}

// Reads files and touches no box, so it may run away from the thread that owns the boxes. The job
// is taken by value and so belongs to the call.
bool runZipJob(BackupZipJob job)
{
    writeBackupZip(job);
    return true;
}

// `args` must stay valid until the task ends. The work folder is a local of the coroutine, so it
// survives the wait for the zip and is removed afterwards, also when the zip fails.
QCoro::Task<> buildJob(BuildArgs* args)
{
    const BackupWorkDir work(QStringLiteral("rudo_yedek_"));
    bool heavy = false;
    // No co_await happens inside prepare, so no other task of this thread can change a box between
    // two reads.
    BackupZipJob job = prepare(*args, work, &heavy);
    g_lastZipOnWorker = heavy;
    auto zip = runHeavy(runZipJob, std::move(job), heavy);
    co_await std::move(zip);
}

struct CopyArgs {
    QString from;
    QString to;
};

const QString kPartialSuffix = QStringLiteral(".yaziliyor");

// The hidden file a copy is written to before it is renamed over the archive.
QString partialCopyPath(const QString& target)
{
    // In the target's own folder, because a rename replaces a file in one step only within one
    // file system. For "/yedek/a.zip" it is "/yedek/.a.zip.yaziliyor".
    const QFileInfo info(target);
    return info.path() + QStringLiteral("/.") + info.fileName() + kPartialSuffix;
}

// Removes the partial files that interrupted copies left in the folder. A copy
// holds a lock on its partial file while it writes it; where the file system
// keeps no such locks, a partial file untouched for an hour counts as left.
void removeStalePartialCopies(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral(".*") + kPartialSuffix},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        // O_NOFOLLOW makes the open fail for a link, which is then left alone.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Getting the lock shows that no copy is writing the file. EWOULDBLOCK means that one is,
        // and the file stays; any other error means locks do not work here, and the age decides.
        bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        struct stat held;
        struct stat named;
        if (!stale && errno != EWOULDBLOCK && ::fstat(fd, &held) == 0)
            stale = held.st_mtime < ::time(nullptr) - 3600;
        // Still the file that was checked, not a new copy's under the same name.
        if (stale && ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// An open file descriptor, closed when it goes.
struct OpenFile {
    // Closing also gives up the flock, so the partial file of a copy stays locked until
    // copyArchive ends, whether by return or by exception.
    int fd = -1;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Writes every byte of `in` to `out`; 0, or the error.
int copyBytes(int in, int out)
{
    // One MiB (1 << 20 bytes), on the heap rather than the stack.
    std::vector<char> buffer(size_t(1) << 20);
    while (true) {
        // A read broken off by a signal (EINTR) has moved no data and is repeated; 0 is the end of
        // the file.
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : 0;
        // write may take fewer bytes than asked: if it takes 4,096 of 1,048,576, the loop goes on
        // with the remaining 1,044,480.
        for (ssize_t done = 0; done < got;) {
            const ssize_t n = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (n < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes is turned into EIO; otherwise the loop could repeat it for ever.
            if (n <= 0)
                return n < 0 ? errno : EIO;
            done += n;
        }
    }
}

// Copies the archive into the destination through a hidden partial file that
// is forced to disk and then renamed over the target; the folder is forced to
// disk last, so the target is the old archive or the whole new one.
bool copyArchive(CopyArgs args)
{
    const QString folder = QFileInfo(args.to).path();
    removeStalePartialCopies(folder);
    const QString partial = partialCopyPath(args.to);
    const QByteArray partialName = QFile::encodeName(partial);
    ::unlink(partialName.constData());

    // Takes the error number as an argument because errno must be read at the point of failure,
    // before another call changes it.
    const auto failed = [](int error) { return StorageError(qt_error_string(error)); };
    OpenFile in{::open(QFile::encodeName(args.from).constData(), O_RDONLY | O_CLOEXEC)};
    struct stat source;
    if (in.fd < 0 || ::fstat(in.fd, &source) != 0)
        throw failed(errno);
    // O_EXCL refuses a name that exists, a link included, so the copy writes to a file of its own.
    // The mode 0600 keeps the unfinished copy private until the archive's own permissions are set.
    OpenFile out{::open(partialName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (out.fd < 0)
        throw failed(errno);
    // Marks the file as being written (a file system without such locks is no error).
    ::flock(out.fd, LOCK_EX | LOCK_NB);
    // Until the rename, any failure removes the partial file and leaves the old archive under the
    // target's name untouched.
    try {
        if (const int error = copyBytes(in.fd, out.fd))
            throw failed(error);
        // The archive's permissions, as a plain copy keeps them.
        ::fchmod(out.fd, source.st_mode & 0777);
        // Must come before the rename: otherwise a power cut could leave the target's name on a
        // file whose bytes were not yet stored.
        forceToDisk({partial}, {}, QStringLiteral("Yedek diske yazılamadı"));
        // Renamed while its lock is held, so that no clean-up takes it for a left one.
        if (::rename(partialName.constData(), QFile::encodeName(args.to).constData()) != 0)
            throw failed(errno);
    } catch (...) {
        ::unlink(partialName.constData());
        throw;
    }
    // Outside the try block, because after the rename the partial name no longer exists and there
    // is nothing to remove. Storing the folder makes the rename itself last.
    forceToDisk({}, {folder}, QString());
    return true;
}

} // namespace

// Registers the return to the default limits before changing them, so that a reset of the
// ServiceRegistry undoes the change.
void setBackupSizeLimits(const BackupSizeLimits& l)
{
    ServiceRegistry::add(QStringLiteral("BackupSizeLimits"), [] { writerLimits() = BackupSizeLimits(); });
    writerLimits() = l;
}

BackupSizeLimits backupSizeLimits() { return writerLimits(); }

// Personal only when the pack box is open and holds an installed version as text. Each doubtful
// case (box closed, key missing, value of another type) gives full, the scope that leaves out
// less.
BackupScope defaultBackupScope()
{
    if (!BoxStore::isBoxOpen(kDataPackMetaBoxName))
        return BackupScope::full;
    const auto version = BoxStore::box(kDataPackMetaBoxName)->get(pack_state::kInstalledVersionKey);
    return version && version->is_string() ? BackupScope::personal : BackupScope::full;
}

// The parameters are taken by value, since a coroutine may go on after the caller's own variables
// are gone. `args` stays in this frame, so the pointer caught by the job is valid as long as the
// co_await below lasts.
QCoro::Task<QString> buildBackupFile(QString target, std::optional<QString> password, BackupScope scope)
{
    BuildArgs args;
    args.target = target;
    args.password = password ? backupPasswordBytes(*password) : QByteArray();
    args.scope = scope;
    BuildArgs* argsPtr = &args;
    const ContentStore::Job job([argsPtr] { return buildJob(argsPtr); });
    co_await ContentStore::withFullBox(job);
    co_return QString(target);
}

// Holds the whole archive in memory. The zip goes to a work folder of this function, apart from
// the one buildJob uses and has removed by then.
QCoro::Task<QByteArray> buildBackupZip(std::optional<QString> password, BackupScope scope)
{
    const BackupWorkDir work(QStringLiteral("rudo_yedek_cikti_"));
    const QString target = work.file(QStringLiteral("yedek.zip"));
    auto build = buildBackupFile(target, password, scope);
    co_await std::move(build);
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        throw StorageError(QStringLiteral("Yedek okunamadı: ") + file.errorString());
    // Read before the return, since the work folder and the archive in it go with this frame.
    QByteArray bytes = file.readAll();
    co_return bytes;
}

QCoro::Task<QList<BackupWriteResult>> writeBackupToDestinations(QList<BackupDestination> destinations, QString archive,
                                                                QString fileName)
{
    // Gets one result for each destination, in the order given. A failure becomes that
    // destination's result and the loop goes on, so one unplugged drive does not stop the other
    // copies.
    QList<BackupWriteResult> results;
    const qint64 size = QFileInfo(archive).size();
    for (const BackupDestination& destination : destinations) {
        BackupWriteResult result;
        result.destination = destination;
        const QString quoted = QStringLiteral("\"") + destination.label() + QStringLiteral("\"");
        try {
            // Tested first to give a missing folder its own outcome and advice; copyArchive does
            // not create folders and would report a bare system error.
            if (!QFileInfo(destination.path()).isDir()) {
                result.outcome = BackupWriteOutcome::missingFolder;
                result.message = quoted + QStringLiteral(" klasörü bulunamadı (") + destination.path()
                                 + QStringLiteral("). Bağlı/açık mı ya da yolu değişmiş mi kontrol edin; gerekirse "
                                                  "konumun yolunu güncelleyin.");
            } else {
                CopyArgs args{archive, destination.path() + QStringLiteral("/") + fileName};
                const bool heavy = size > kWorkerBytes;
                auto copy = runHeavy(copyArchive, std::move(args), heavy);
                co_await std::move(copy);
                result.outcome = BackupWriteOutcome::success;
            }
        } catch (...) {
            result.outcome = BackupWriteOutcome::error;
            result.message = quoted + QStringLiteral(" konumuna yazılamadı: ")
                             + exceptionText(std::current_exception());
        }
        results << result;
    }
    co_return results;
}

// Returns a test that says whether a node and all its ancestors are published. It keeps a plain
// pointer to `menu`, so the box must outlive it, and it remembers answers, so the menu must not
// change while it is in use. Copies of the function share the same memory of answers. Doubtful
// nodes (missing, looping, wrongly typed parent) count as unpublished, which puts them into a
// personal backup instead of dropping them.
std::function<bool(const std::optional<QString>&)> publishedChainTest(const Box& menu)
{
    auto memo = std::make_shared<QHash<QString, bool>>();
    const Box* box = &menu;
    // Iterative walk up the chain, so a deep or looping tree cannot overflow the stack.
    return [memo, box](const std::optional<QString>& start) -> bool {
        // No node at all counts as published; unpublishedTree relies on this to leave out nodes
        // without a text id.
        if (!start)
            return true;
        QStringList chain;
        QSet<QString> seen;
        std::optional<QString> id = start;
        bool answer = true;
        while (true) {
            if (!id) {
                answer = true;
                break;
            }
            // Ends the walk at the first node already answered, so a whole tree is tested without
            // climbing the same ancestors again.
            if (const auto it = memo->constFind(*id); it != memo->constEnd()) {
                answer = it.value();
                break;
            }
            if (seen.contains(*id)) {
                answer = false; // a loop
                break;
            }
            seen.insert(*id);
            chain << *id;
            const auto node = box->get(*id);
            if (!node || !node->is_object()) {
                answer = false;
                break;
            }
            // Only an explicit false makes a node unpublished; a missing or non-boolean flag does
            // not.
            const auto flag = node->find("isPublished");
            if (flag != node->end() && flag->is_boolean() && !flag->get<bool>()) {
                answer = false;
                break;
            }
            // A missing or null parent marks a root: the id becomes empty and the next round ends
            // with true.
            const auto parent = node->find("parentId");
            if (parent == node->end() || parent->is_null())
                id.reset();
            else if (parent->is_string())
                id = QString::fromStdString(parent->get<std::string>());
            else {
                answer = false;
                break;
            }
        }
        // Every node of the walked chain shares the answer: a false flag or a
        // missing node above makes all below unpublished, and so does a loop.
        for (const QString& walked : chain)
            memo->insert(walked, answer);
        return answer;
    };
}

// Collects the "fileId" of content items whose menu node is published. A document that no such
// item names is not in the set and so goes into the backup, as does one whose item has no text
// "menuNodeId".
QSet<QString> publishedDocumentIds(const Box& content, const Box& menu)
{
    const auto published = publishedChainTest(menu);
    QSet<QString> ids;
    for (const BoxKey& key : content.keys()) {
        const auto item = content.get(key);
        if (!item || !item->is_object())
            continue;
        const auto file = item->find("fileId");
        const auto node = item->find("menuNodeId");
        if (file == item->end() || !file->is_string() || file->get_ref<const std::string&>().empty())
            continue;
        if (node == item->end() || !node->is_string())
            continue;
        if (published(QString::fromStdString(node->get<std::string>())))
            ids.insert(QString::fromStdString(file->get<std::string>()));
    }
    return ids;
}

// Returns the items first and the nodes second, the order in which prepare unpacks them. An
// unpublished node below a published one is listed without that parent.
std::pair<std::vector<Record>, std::vector<Record>> unpublishedTree(const Box& content, const Box& menu)
{
    const auto published = publishedChainTest(menu);
    std::vector<Record> items;
    std::vector<Record> nodes;
    for (const BoxKey& key : menu.keys()) {
        const auto node = menu.get(key);
        if (!node || !node->is_object())
            continue;
        const auto id = node->find("id");
        const std::optional<QString> nodeId = id != node->end() && id->is_string()
                                                  ? std::optional(QString::fromStdString(id->get<std::string>()))
                                                  : std::nullopt;
        if (!published(nodeId))
            nodes.push_back(*node);
    }
    for (const BoxKey& key : content.keys()) {
        const auto item = content.get(key);
        if (!item || !item->is_object())
            continue;
        const auto menuId = item->find("menuNodeId");
        // An item without "menuNodeId" counts as published.
        if (menuId == item->end() || menuId->is_null())
            continue;
        // A "menuNodeId" that is present but not text gives no id, and the item is then taken as
        // unpublished, unlike one whose value is missing or null.
        const std::optional<QString> nodeId = menuId->is_string()
                                                  ? std::optional(QString::fromStdString(menuId->get<std::string>()))
                                                  : std::nullopt;
        if (!nodeId || !published(nodeId))
            items.push_back(*item);
    }
    return {std::move(items), std::move(nodes)};
}

// Copies a whole box into one object under the text form of its keys, all of it in memory. The box
// must be open.
Record dumpBox(const QString& name)
{
    const auto box = BoxStore::box(name);
    Record out = Record::object();
    for (const BoxKey& key : box->keys())
        if (const auto value = box->get(key))
            out[key.toString().toStdString()] = *value;
    return out;
}

namespace backupdetail {
// False until a first build has reached its zip step.
bool lastZipOnWorker() { return g_lastZipOnWorker; }
} // namespace backupdetail

} // namespace rudo
