#include "backup/backup_restore.h"

#include "backup/backup_boxes.h"
#include "backup/backup_errors.h"
#include "backup/backup_work_dir.h"
#include "backup/backup_zip_writer.h"
#include "central/central_boxes.h"
#include "core/app_paths.h"
#include "core/run_heavy.h"
#include "core/service_registry.h"
#include "core/storage_error.h"
#include "patients/patient_repository.h"
#include "patients/patient_session.h"
#include "patients/vault_session.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/document_blob_store.h"
#include "system/personal_boxes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace rudo {

namespace {

constexpr qint64 kPiece = 65536;
constexpr qint64 kWorkerArchiveBytes = 262144;
constexpr int kBatch = 1000;

BackupRestoreLimits& limits()
{
    static BackupRestoreLimits l;
    return l;
}

QString quoted(const QString& text) { return QStringLiteral("\"") + text + QStringLiteral("\""); }

[[noreturn]] void refuse(const QString& reason) { throw BackupFormatError(reason); }

[[noreturn]] void wrongKind(const QString& member)
{
    refuse(QStringLiteral("Geçersiz yedek: ") + quoted(member) + QStringLiteral(" beklenen türde değil."));
}

// ---------------------------------------------------------------------------
// The extractor: plain values in and out, no box touched (it may run on a worker).

struct ExtractJob {
    QString zipPath;
    QByteArray password; // empty: none
    BackupRestoreLimits limits;
    QString outDir;
};

struct Extracted {
    Record data;
    QHash<QString, QString> docPaths;  // "docdb/<id>" → extracted file
    QHash<QString, QString> docHashes; // "docdb/<id>" → lower-case hex SHA-256
    QHash<QString, qint64> docSizes;   // "docdb/<id>" → bytes
    std::vector<std::pair<QString, QString>> files; // (relative path, extracted file)
    std::optional<QString> unsafePath;
};

// Builds an ordered record from SAX events, appending members without the
// duplicate search of ordered_map (which would make large objects quadratic).
class RecordBuilder : public nlohmann::json_sax<Record> {
public:
    Record root;

    bool null() override { return add(Record(nullptr)); }
    bool boolean(bool v) override { return add(Record(v)); }
    bool number_integer(number_integer_t v) override { return add(Record(v)); }
    bool number_unsigned(number_unsigned_t v) override { return add(Record(v)); }
    bool number_float(number_float_t v, const string_t&) override { return add(Record(v)); }
    bool string(string_t& v) override { return add(Record(std::move(v))); }
    bool binary(binary_t& v) override { return add(Record::binary(std::move(v))); }
    bool start_object(std::size_t) override
    {
        m_stack.push_back(place(Record::object()));
        return true;
    }
    bool key(string_t& k) override
    {
        m_key = std::move(k);
        return true;
    }
    bool end_object() override
    {
        m_stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        m_stack.push_back(place(Record::array()));
        return true;
    }
    bool end_array() override
    {
        m_stack.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override
    {
        refuse(QStringLiteral("Geçersiz yedek: data.json okunamadı (konum ") + QString::number(position)
               + QStringLiteral("): ") + QString::fromUtf8(ex.what()));
    }

private:
    bool add(Record&& v)
    {
        place(std::move(v));
        return true;
    }
    // Ancestors never move: new values go into the innermost open container,
    // and an ancestor's own container gets no new element while it is open.
    Record* place(Record&& v)
    {
        if (m_stack.empty()) {
            root = std::move(v);
            return &root;
        }
        Record* parent = m_stack.back();
        if (parent->is_array()) {
            parent->get_ref<Record::array_t&>().push_back(std::move(v));
            return &parent->get_ref<Record::array_t&>().back();
        }
        auto& members = static_cast<Record::object_t::Container&>(parent->get_ref<Record::object_t&>());
        members.emplace_back(std::move(m_key), std::move(v));
        return &members.back().second;
    }

    std::vector<Record*> m_stack;
    std::string m_key;
};

struct ZipArchive {
    zip_t* za = nullptr;
    ~ZipArchive()
    {
        if (za)
            zip_discard(za);
    }
};

QString zipErrorText(zip_t* za)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(za)));
}

QString mbText(qint64 bytes) { return QString::number(bytes / 1048576); }

[[noreturn]] void entryTooLarge(qint64 limit, const QString& name)
{
    refuse(QStringLiteral("Yedekteki bir dosya ") + mbText(limit) + QStringLiteral(" MB'tan büyük: ") + name);
}

[[noreturn]] void totalTooLarge(qint64 limit)
{
    refuse(QStringLiteral("Yedeğin açılmış boyutu ") + QString::number(limit / 1073741824LL)
           + QStringLiteral(" GB'ı aşıyor."));
}

// A failure to read an entry other than a limit: for data.json a password
// problem, for the others a damaged archive.
struct ReadFailure {
    QString detail;
};

// Writes the entry's decompressed bytes to outPath, counting what really comes
// out against the entry's and the running total's limits.
qint64 extractEntry(zip_t* za, zip_uint64_t index, const QString& name, const QString& outPath, qint64 limit,
                    qint64* total, qint64 maxTotal, QCryptographicHash* hash)
{
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf)
        throw ReadFailure{zipErrorText(za)};
    struct Close {
        zip_file_t* f;
        ~Close() { zip_fclose(f); }
    } close{zf};
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StorageError(QStringLiteral("Yedek açılamadı: ") + out.errorString());
    QByteArray buffer(kPiece, Qt::Uninitialized);
    qint64 written = 0;
    while (true) {
        const zip_int64_t got = zip_fread(zf, buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (got < 0)
            throw ReadFailure{QString::fromUtf8(zip_error_strerror(zip_file_get_error(zf)))};
        if (got == 0)
            break;
        written += got;
        *total += got;
        if (written > limit)
            entryTooLarge(limit, name);
        if (*total > maxTotal)
            totalTooLarge(maxTotal);
        if (out.write(buffer.constData(), got) != got)
            throw StorageError(QStringLiteral("Yedek açılamadı: ") + out.errorString());
        if (hash)
            hash->addData(QByteArrayView(buffer.constData(), got));
    }
    if (!out.flush())
        throw StorageError(QStringLiteral("Yedek açılamadı: ") + out.errorString());
    return written;
}

Record decodeDataFile(const QString& path)
{
    std::ifstream in;
    std::vector<char> buffer(kPiece);
    in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    in.open(QFile::encodeName(path).toStdString(), std::ios::binary);
    if (!in)
        throw StorageError(QStringLiteral("Yedekteki data.json okunamadı."));
    RecordBuilder builder;
    Record::sax_parse(in, &builder, Record::input_format_t::json, true);
    return std::move(builder.root);
}

Extracted extractBackupZip(ExtractJob job)
{
    const bool hasPassword = !job.password.isEmpty();
    const QString wrongPassword = QStringLiteral("Yedek açılamadı: parola yanlış olabilir.");
    Extracted result;
    ZipArchive archive;
    int error = 0;
    archive.za = zip_open(QFile::encodeName(job.zipPath).constData(), ZIP_RDONLY, &error);
    if (!archive.za)
        throw BackupPasswordException(hasPassword ? wrongPassword
                                                  : QStringLiteral("Bu yedek parolalı görünüyor; yedek parolasını girin."));
    // libzip takes a C string: a zero byte ends the password (it then fails as a wrong one).
    if (hasPassword && zip_set_default_password(archive.za, job.password.constData()) != 0)
        throw BackupPasswordException(wrongPassword);

    struct Entry {
        zip_uint64_t index;
        QString name;
    };
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(archive.za, 0);
    qint64 statedTotal = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw BackupPasswordException(hasPassword ? wrongPassword
                                                      : QStringLiteral("Bu yedek parolalı görünüyor; yedek parolasını girin."));
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/')))
            continue;
        const qint64 limit = name == QStringLiteral("data.json") ? job.limits.maxDataJsonBytes
                                                                  : job.limits.maxEntryBytes;
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        if (size > limit)
            entryTooLarge(limit, name);
        statedTotal += size;
        if (statedTotal > job.limits.maxTotalBytes)
            totalTooLarge(job.limits.maxTotalBytes);
        entries.push_back({static_cast<zip_uint64_t>(i), name});
    }

    const Entry* dataEntry = nullptr;
    for (const Entry& e : entries)
        if (e.name == QStringLiteral("data.json")) {
            dataEntry = &e;
            break;
        }
    if (!dataEntry)
        refuse(QStringLiteral("Geçersiz yedek dosyası: data.json bulunamadı."));

    qint64 total = 0;
    const QString dataPath = job.outDir + QStringLiteral("/data.json");
    try {
        extractEntry(archive.za, dataEntry->index, dataEntry->name, dataPath, job.limits.maxDataJsonBytes, &total,
                     job.limits.maxTotalBytes, nullptr);
    } catch (const ReadFailure&) {
        throw BackupPasswordException(hasPassword ? wrongPassword
                                                  : QStringLiteral("Bu yedek parolalı; yedek parolasını girin."));
    }
    result.data = decodeDataFile(dataPath);
    QFile::remove(dataPath);
    if (!result.data.is_object())
        wrongKind(QStringLiteral("data.json"));

    QSet<QString> expected;
    if (const auto docs = result.data.find("documentFiles"); docs != result.data.end() && docs->is_object())
        for (auto it = docs->begin(); it != docs->end(); ++it)
            expected.insert(QStringLiteral("docdb/") + QString::fromStdString(it.key()));

    int docCount = 0;
    int fileCount = 0;
    for (const Entry& e : entries) {
        try {
            if (expected.contains(e.name)) {
                const QString out = job.outDir + QStringLiteral("/belge_") + QString::number(docCount++);
                QCryptographicHash hash(QCryptographicHash::Sha256);
                const qint64 size = extractEntry(archive.za, e.index, e.name, out, job.limits.maxEntryBytes,
                                                 &total, job.limits.maxTotalBytes, &hash);
                result.docPaths.insert(e.name, out);
                result.docSizes.insert(e.name, size);
                result.docHashes.insert(e.name, QString::fromLatin1(hash.result().toHex()));
            } else if (e.name.startsWith(QStringLiteral("files/")) && e.name.size() > 6 && !result.unsafePath) {
                const QString relative = e.name.mid(6);
                if (!isSafeBackupRelativePath(relative)) {
                    result.unsafePath = relative;
                    continue;
                }
                const QString out = job.outDir + QStringLiteral("/ek_") + QString::number(fileCount++);
                extractEntry(archive.za, e.index, e.name, out, job.limits.maxEntryBytes, &total,
                             job.limits.maxTotalBytes, nullptr);
                result.files.emplace_back(relative, out);
            }
        } catch (const ReadFailure& failure) {
            refuse(QStringLiteral("Yedek dosyası bozuk: ") + e.name + QStringLiteral(" açılamadı (") + failure.detail
                   + QStringLiteral(")."));
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Reading the data file (before any change).

// The elements stay in the data file's record: the plan points at them.
std::vector<const Record*> parseWithIds(const Record& data, const char* member)
{
    std::vector<const Record*> out;
    const auto it = data.find(member);
    if (it == data.end() || it->is_null())
        return out;
    const QString name = QString::fromLatin1(member);
    if (!it->is_array())
        wrongKind(name);
    out.reserve(it->size());
    for (const Record& element : *it) {
        if (!element.is_object())
            refuse(QStringLiteral("Geçersiz yedek: ") + quoted(name) + QStringLiteral(" içinde kayıt nesnesi değil."));
        const auto id = element.find("id");
        if (id == element.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
            refuse(QStringLiteral("Geçersiz yedek: ") + quoted(name)
                   + QStringLiteral(" içinde kimliği (id) olmayan kayıt var."));
        out.push_back(&element);
    }
    return out;
}

struct Document {
    QString id;
    QString name;
    QString file;
    QString sha256;
    qint64 size;
};

struct KeptBox {
    QString name;
    const Record* records;
};

struct Plan {
    BackupScope scope = BackupScope::full;
    std::vector<const Record*> menus;
    std::vector<const Record*> contents;
    std::vector<const Record*> feedback;
    std::vector<std::pair<QString, const Record*>> codeLists;
    std::vector<std::pair<QString, const Record*>> cannedReplies;
    std::vector<KeptBox> boxes;
    std::vector<Document> documents;
    int codeListEntries = 0;
};

Plan readPlan(const Extracted& ex)
{
    const Record& data = ex.data;
    Plan plan;
    qint64 version = 1;
    if (const auto v = data.find("formatVersion"); v != data.end()) {
        if (!v->is_number_integer())
            wrongKind(QStringLiteral("formatVersion"));
        version = v->get<qint64>();
    }
    if (version > 2)
        refuse(QStringLiteral("Bu yedek daha yeni bir uygulama sürümüyle alınmış (biçim ") + QString::number(version)
               + QStringLiteral("). Lütfen uygulamayı güncelleyin."));
    if (const auto s = data.find("scope"); s != data.end() && s->is_string() && s->get<std::string>() == "personal")
        plan.scope = BackupScope::personal;

    plan.menus = parseWithIds(data, "menuNodes");
    plan.contents = parseWithIds(data, "contentItems");
    plan.feedback = parseWithIds(data, "feedbackItems");

    if (const auto lists = data.find("codeLists"); lists != data.end()) {
        if (!lists->is_object())
            refuse(QStringLiteral("Geçersiz yedek: \"codeLists\" bir nesne değil."));
        for (auto it = lists->begin(); it != lists->end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            if (key.isEmpty())
                refuse(QStringLiteral("Geçersiz yedek: \"codeLists\" içinde geçersiz menü kimliği."));
            const QString member = QStringLiteral("codeLists[") + key + QStringLiteral("]");
            if (!it->is_array())
                refuse(QStringLiteral("Geçersiz yedek: ") + quoted(member) + QStringLiteral(" bir liste değil."));
            for (const Record& text : *it)
                if (!text.is_string())
                    refuse(QStringLiteral("Geçersiz yedek: ") + quoted(member)
                           + QStringLiteral(" metin olmayan değer içeriyor."));
            plan.codeListEntries += static_cast<int>(it->size() / 2);
            plan.codeLists.emplace_back(key, &it.value());
        }
    }

    if (const auto replies = data.find("cannedReplies"); replies != data.end() && !replies->is_null()) {
        if (!replies->is_object())
            wrongKind(QStringLiteral("cannedReplies"));
        for (auto it = replies->begin(); it != replies->end(); ++it) {
            if (!it->is_string())
                wrongKind(QStringLiteral("cannedReplies"));
            plan.cannedReplies.emplace_back(QString::fromStdString(it.key()), &it.value());
        }
    }

    if (const auto boxes = data.find("boxes"); boxes != data.end() && !boxes->is_null()) {
        if (!boxes->is_object())
            wrongKind(QStringLiteral("boxes"));
        const QStringList& allowed = backupAllowedBoxNames();
        for (auto it = boxes->begin(); it != boxes->end(); ++it) {
            const QString name = QString::fromStdString(it.key());
            if (!allowed.contains(name) || !BoxStore::isBoxOpen(name))
                continue;
            if (!it->is_object())
                wrongKind(QStringLiteral("boxes.") + name);
            plan.boxes.push_back({name, &it.value()});
        }
    }

    if (const auto docs = data.find("documentFiles"); docs != data.end() && !docs->is_null()) {
        if (!docs->is_object())
            wrongKind(QStringLiteral("documentFiles"));
        QHash<QString, size_t> planned;
        for (auto it = docs->begin(); it != docs->end(); ++it) {
            const QString id = QString::fromStdString(it.key());
            if (!isSafeBackupRelativePath(id) || !isSafeStoredId(id))
                refuse(QStringLiteral("Geçersiz yedek: güvenli olmayan belge kimliği."));
            const QString entry = QStringLiteral("docdb/") + id;
            if (!ex.docPaths.contains(entry))
                refuse(QStringLiteral("Geçersiz yedek: ") + quoted(entry) + QStringLiteral(" belgesi zip içinde yok."));
            if (!it->is_object())
                wrongKind(QStringLiteral("documentFiles"));
            QString name = id;
            if (const auto n = it->find("name"); n != it->end() && !n->is_null()) {
                if (!n->is_string())
                    wrongKind(QStringLiteral("documentFiles.name"));
                name = QString::fromStdString(n->get<std::string>());
            }
            if (const auto sha = it->find("sha256"); sha != it->end() && !sha->is_null()) {
                if (!sha->is_string())
                    wrongKind(QStringLiteral("documentFiles.sha256"));
                if (QString::fromStdString(sha->get<std::string>()).toLower() != ex.docHashes.value(entry))
                    refuse(QStringLiteral("Geçersiz yedek: ") + quoted(name)
                           + QStringLiteral(" belgesi bozuk (sağlama toplamı tutmuyor)."));
            }
            // A repeated key (the reader keeps duplicates) names the same
            // extracted file, which can be moved into the store only once: the
            // last one wins, as in a map.
            Document doc{id, name, ex.docPaths.value(entry), ex.docHashes.value(entry), ex.docSizes.value(entry)};
            if (const auto seen = planned.constFind(id); seen != planned.constEnd())
                plan.documents[*seen] = std::move(doc);
            else {
                planned.insert(id, plan.documents.size());
                plan.documents.push_back(std::move(doc));
            }
        }
    }
    return plan;
}

// ---------------------------------------------------------------------------
// The changes, undone as a whole when one of them fails.

bool isPublishedFlag(const std::optional<Record>& node)
{
    if (!node || !node->is_object())
        return false;
    const auto flag = node->find("isPublished");
    return flag == node->end() || flag->is_null() || (flag->is_boolean() && flag->get<bool>());
}

void putInBatches(Box& box, std::vector<std::pair<BoxKey, Record>>& batch, bool force)
{
    if (batch.empty() || (!force && static_cast<int>(batch.size()) < kBatch))
        return;
    box.putAll(batch);
    batch.clear();
}

void removeTree(const QString& path)
{
    std::error_code ec;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ec);
}

// Copies of the records of every box the restore clears or writes, and of the
// documents it overwrites, kept in the work folder (CBOR keeps byte arrays and
// key order).
class Rollback {
public:
    explicit Rollback(const BackupWorkDir& work) : m_work(work), m_file(work.file(QStringLiteral("rollback.cbor"))) {}

    void saveBox(const std::shared_ptr<Box>& box)
    {
        if (!box)
            return;
        if (!m_file.isOpen() && !m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw StorageError(QStringLiteral("Geri alma kopyası yazılamadı: ") + m_file.errorString());
        SavedBox saved{box, m_file.pos(), 0};
        for (const BoxKey& key : box->keys()) {
            const auto value = box->get(key);
            if (!value)
                continue;
            Record frame = Record::array({key.isInt(), key.isInt() ? Record(key.intValue()) : Record(key.text().toStdString()),
                                          *value});
            const std::vector<std::uint8_t> bytes = Record::to_cbor(frame);
            const quint32 length = static_cast<quint32>(bytes.size());
            if (m_file.write(reinterpret_cast<const char*>(&length), sizeof length) != sizeof length
                || m_file.write(reinterpret_cast<const char*>(bytes.data()), length) != length)
                throw StorageError(QStringLiteral("Geri alma kopyası yazılamadı: ") + m_file.errorString());
            ++saved.count;
        }
        m_boxes.push_back(saved);
    }

    void saveDocument(const DocumentBlobStore& blobs, const QString& id)
    {
        SavedDocument doc{id, blobs.box()->get(id), {}};
        if (doc.raw) {
            if (const auto file = blobs.bytesFile(id)) {
                doc.copy = m_work.file(QStringLiteral("geri_belge_") + QString::number(m_documents.size()));
                keepCopy(*file, doc.copy, id);
            }
        }
        m_documents.push_back(std::move(doc));
    }

    // Best effort: every step is tried even when one fails.
    void undo(const DocumentBlobStore& blobs)
    {
        if (m_file.isOpen())
            m_file.flush();
        for (const SavedBox& saved : m_boxes) {
            try {
                saved.box->clear();
                m_file.seek(saved.offset);
                std::vector<std::pair<BoxKey, Record>> batch;
                for (int i = 0; i < saved.count; ++i) {
                    quint32 length = 0;
                    m_file.read(reinterpret_cast<char*>(&length), sizeof length);
                    const QByteArray bytes = m_file.read(length);
                    const Record frame = Record::from_cbor(bytes.begin(), bytes.end());
                    const BoxKey key = frame[0].get<bool>() ? BoxKey(frame[1].get<uint32_t>())
                                                            : BoxKey(QString::fromStdString(frame[1].get<std::string>()));
                    batch.emplace_back(key, frame[2]);
                    putInBatches(*saved.box, batch, false);
                }
                putInBatches(*saved.box, batch, true);
            } catch (...) {
            }
        }
        for (auto it = m_documents.rbegin(); it != m_documents.rend(); ++it) {
            try {
                if (!it->raw) {
                    blobs.box()->remove(it->id);
                    if (const auto file = blobs.file(it->id))
                        QFile::remove(*file);
                    continue;
                }
                blobs.box()->put(it->id, *it->raw);
                if (const auto file = blobs.file(it->id)) {
                    QFile::remove(*file);
                    if (!it->copy.isEmpty())
                        QFile::copy(it->copy, *file);
                }
            } catch (...) {
            }
        }
    }

private:
    // A document is replaced by writing a new file and renaming it over the
    // old one, so a hard link keeps the old content without copying it. Across
    // file systems it is copied; either way it is only needed while this
    // process runs, so it is not forced to disk.
    static void keepCopy(const QString& file, const QString& copy, const QString& id)
    {
        const std::filesystem::path from(QFile::encodeName(file).toStdString());
        const std::filesystem::path to(QFile::encodeName(copy).toStdString());
        std::error_code ec;
        std::filesystem::create_hard_link(from, to, ec);
        if (!ec)
            return;
        ec.clear();
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec)
            throw StorageError(QStringLiteral("Geri alma kopyası yazılamadı: ") + id);
    }

    struct SavedBox {
        std::shared_ptr<Box> box;
        qint64 offset;
        int count;
    };
    struct SavedDocument {
        QString id;
        std::optional<Record> raw;
        QString copy;
    };
    const BackupWorkDir& m_work;
    QFile m_file;
    std::vector<SavedBox> m_boxes;
    std::vector<SavedDocument> m_documents;
};

[[noreturn]] void syncFailed(const QString& path)
{
    throw StorageError(QStringLiteral("Geri yüklenen dosya diske yazılamadı: ") + path);
}

// Forces written files and their folders to disk with as few journal commits
// as possible: writeback of every file is started first, then each file is
// waited for (most find their data already written), then each folder.
// Writeback of `boxFiles` is only started here, so that the boxes' own flush
// after it finds its data on the way.
void syncWritten(const std::vector<QString>& files, const QSet<QString>& folders,
                 const std::vector<QString>& boxFiles = {})
{
    const auto openFile = [](const QString& path, int flags) {
        const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
        if (fd < 0)
            syncFailed(path);
        return fd;
    };
#ifdef __linux__
    for (const QString& path : files) {
        const int fd = openFile(path, O_RDONLY);
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(fd);
    }
    for (const QString& path : boxFiles) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
        }
    }
#else
    Q_UNUSED(boxFiles);
#endif
    for (const QString& path : files) {
        const int fd = openFile(path, O_RDONLY);
        const bool ok = ::fdatasync(fd) == 0;
        ::close(fd);
        if (!ok)
            syncFailed(path);
    }
    for (const QString& folder : folders) {
        const int fd = openFile(folder, O_RDONLY | O_DIRECTORY);
        const bool ok = ::fsync(fd) == 0;
        ::close(fd);
        if (!ok)
            syncFailed(folder);
    }
}

void moveOrCopy(const QString& from, const QString& to)
{
    if (!QDir().mkpath(QFileInfo(to).path()))
        throw StorageError(QStringLiteral("Klasör oluşturulamadı: ") + QFileInfo(to).path());
    QFile::remove(to);
    if (QFile::rename(from, to))
        return;
    if (!QFile::copy(from, to))
        throw StorageError(QStringLiteral("Dosya geri yüklenemedi: ") + to);
}

// Puts staging in place of rudo_files: the old folder is renamed aside first
// and put back when staging cannot be renamed in or `settle` (which makes the
// renames durable) fails.
template<typename Settle>
void replacePickedFiles(const QString& live, const QString& staging, Settle settle)
{
    const QString aside = live + QStringLiteral("_eski");
    removeTree(aside);
    const bool hadLive = QFileInfo::exists(live);
    if (hadLive && !QDir().rename(live, aside))
        throw StorageError(QStringLiteral("Seçilen dosyalar klasörü değiştirilemedi: ") + live);
    if (!QDir().rename(staging, live)) {
        if (hadLive)
            QDir().rename(aside, live);
        throw StorageError(QStringLiteral("Seçilen dosyalar klasörü değiştirilemedi: ") + live);
    }
    try {
        settle();
    } catch (...) {
        QDir().rename(live, staging);
        if (hadLive)
            QDir().rename(aside, live);
        throw;
    }
    removeTree(aside);
}

struct RestoreArgs {
    QString path;
    QByteArray password;
    BackupRestoreSummary summary;
};

void apply(const Plan& plan, const Extracted& ex, const BackupWorkDir& work, BackupRestoreSummary& summary)
{
    const bool full = plan.scope == BackupScope::full;
    const QString documents = AppPaths::documentsDir();
    const QString live = documents + QStringLiteral("/rudo_files");
    const QString staging = documents + QStringLiteral("/rudo_files_restore_staging");

    const std::shared_ptr<Box> menu = MenuStore::menuBox();
    std::shared_ptr<Box> content = ContentStore::openBox();
    if (!content)
        content = BoxStore::box(kContentBox);
    const auto openOrNull = [](const QString& name) {
        return BoxStore::isBoxOpen(name) ? BoxStore::box(name) : nullptr;
    };
    const std::shared_ptr<Box> codeLists = full ? openOrNull(kCodeListBox) : nullptr;
    const std::shared_ptr<Box> feedback = openOrNull(kFeedbackBox);
    const std::shared_ptr<Box> canned = openOrNull(kCannedRepliesBox);

    // Steps 3 and 4 of the checks: nothing has changed yet.
    if (full && plan.menus.empty() && menu->length() > 0)
        refuse(QStringLiteral("Bu yedek BOŞ görünüyor (hiç menü içermiyor) ama cihazda veri var; geri yükleme "
                              "yapılmadı. Yanlış dosyayı seçtiyseniz başka bir yedek deneyin."));
    QStringList lockedKept;
    for (const KeptBox& kept : plan.boxes)
        if (PersonalBoxes::last().locked.contains(kept.name))
            lockedKept << kept.name;
    if (!lockedKept.isEmpty())
        throw StateError(QStringLiteral("Kişisel veriler açılamadı (") + QString::number(lockedKept.size())
                         + QStringLiteral(" kutu), bu yüzden geri yükleme yapılmadı: geri yüklenen kayıtlar "
                                          "kaybolurdu. Anahtar zincirine erişimi düzeltip yeniden deneyin."));
    removeTree(staging);
    if (!QDir().mkpath(staging))
        throw StorageError(QStringLiteral("Klasör oluşturulamadı: ") + staging);
    if (ex.unsafePath) {
        removeTree(staging);
        refuse(QStringLiteral("Geçersiz yedek: güvenli olmayan dosya yolu (") + quoted(*ex.unsafePath)
               + QStringLiteral(")."));
    }

    DocumentBlobStore blobs = DocumentStore::blobs();
    Rollback rollback(work);
    try {
        if (full || !plan.menus.empty())
            rollback.saveBox(menu);
        if (full || !plan.contents.empty())
            rollback.saveBox(content);
        rollback.saveBox(codeLists);
        if (feedback && (full || !plan.feedback.empty()))
            rollback.saveBox(feedback);
        if (canned && (full || !plan.cannedReplies.empty()))
            rollback.saveBox(canned);
        for (const KeptBox& kept : plan.boxes)
            rollback.saveBox(BoxStore::box(kept.name));
        for (const Document& doc : plan.documents)
            rollback.saveDocument(blobs, doc.id);

        for (const auto& [relative, file] : ex.files) {
            moveOrCopy(file, staging + QStringLiteral("/") + relative);
            ++summary.files;
        }
        if (full) {
            menu->clear();
            content->clear();
        }
        // Written files are forced to disk together at the end (syncWritten).
        std::vector<QString> written;
        QSet<QString> folders;
        for (const auto& [relative, file] : ex.files) {
            written.push_back(staging + QStringLiteral("/") + relative);
            for (QString folder = QFileInfo(written.back()).path(); folder.size() >= staging.size();
                 folder = QFileInfo(folder).path())
                folders.insert(folder);
        }
        // The extracted documents are moved into the store as they are: their
        // digests and sizes were taken while extracting.
        std::vector<DocumentBlobStore::FileRecord> docs;
        docs.reserve(plan.documents.size());
        const std::string addedAt = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
        for (const Document& doc : plan.documents)
            docs.push_back({doc.id, doc.file,
                            Record{{"name", doc.name.toStdString()},
                                   {"size", static_cast<int64_t>(doc.size)},
                                   {"sha256", doc.sha256.toStdString()},
                                   {"addedAt", addedAt}}});
        blobs.writeFiles(docs);
        for (QString& file : blobs.placedFiles(docs))
            written.push_back(std::move(file));
        if (!docs.empty() && blobs.folder())
            folders.insert(*blobs.folder());
        if (full) {
            if (codeLists)
                codeLists->clear();
            if (feedback)
                feedback->clear();
            if (canned)
                canned->clear();
        }

        std::vector<std::pair<BoxKey, Record>> batch;
        for (const Record* node : plan.menus) {
            const QString id = QString::fromStdString((*node)["id"].get<std::string>());
            if (!full && isPublishedFlag(menu->get(id))) {
                ++summary.keptPublishedMenus;
                continue;
            }
            batch.emplace_back(id, *node);
            putInBatches(*menu, batch, false);
        }
        putInBatches(*menu, batch, true);
        for (const Record* item : plan.contents) {
            batch.emplace_back(QString::fromStdString((*item)["id"].get<std::string>()), *item);
            putInBatches(*content, batch, false);
        }
        putInBatches(*content, batch, true);
        if (codeLists) {
            for (const auto& [key, list] : plan.codeLists) {
                batch.emplace_back(key, *list);
                putInBatches(*codeLists, batch, false);
            }
            putInBatches(*codeLists, batch, true);
        }
        if (feedback) {
            for (const Record* item : plan.feedback) {
                batch.emplace_back(QString::fromStdString((*item)["id"].get<std::string>()), *item);
                putInBatches(*feedback, batch, false);
            }
            putInBatches(*feedback, batch, true);
        }
        if (canned) {
            for (const auto& [key, value] : plan.cannedReplies) {
                batch.emplace_back(key, *value);
                putInBatches(*canned, batch, false);
            }
            putInBatches(*canned, batch, true);
        }

        bool vault = false;
        bool patients = false;
        for (const KeptBox& kept : plan.boxes) {
            const auto box = BoxStore::box(kept.name);
            box->clear();
            for (auto it = kept.records->begin(); it != kept.records->end(); ++it) {
                batch.emplace_back(QString::fromStdString(it.key()), it.value());
                putInBatches(*box, batch, false);
                ++summary.records;
            }
            putInBatches(*box, batch, true);
            ++summary.boxes;
            vault = vault || backupVaultBoxNames().contains(kept.name);
            patients = patients || backupPatientBoxNames().contains(kept.name);
        }
        if (vault)
            VaultSession::lock();
        if (patients) {
            PatientSession::lock();
            PatientRepository::clearCache();
        }
        folders.insert(staging);
        std::vector<std::shared_ptr<Box>> touched{menu, content, codeLists, feedback, canned, blobs.box()};
        for (const KeptBox& kept : plan.boxes)
            touched.push_back(BoxStore::box(kept.name));
        std::erase(touched, nullptr);
        std::vector<QString> boxFiles;
        for (const std::shared_ptr<Box>& box : touched)
            boxFiles.push_back(box->path());
        syncWritten(written, folders, boxFiles);
        for (const std::shared_ptr<Box>& box : touched)
            box->flush();
        replacePickedFiles(live, staging, [&documents] { syncWritten({}, {documents}); });
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        rollback.undo(blobs);
        removeTree(staging);
        std::rethrow_exception(error);
    }
}

QCoro::Task<> restoreJob(RestoreArgs* args)
{
    const BackupWorkDir work(QStringLiteral("rudo_geri_"));
    ExtractJob job;
    job.zipPath = args->path;
    job.password = args->password;
    job.limits = limits();
    job.outDir = work.path();
    const bool heavy = QFileInfo(args->path).size() > kWorkerArchiveBytes;
    auto extracting = runHeavy(extractBackupZip, std::move(job), heavy);
    const Extracted extracted = co_await std::move(extracting);

    const Plan plan = readPlan(extracted);
    BackupRestoreSummary& summary = args->summary;
    summary.scope = plan.scope;
    summary.menus = static_cast<int>(plan.menus.size());
    summary.contents = static_cast<int>(plan.contents.size()) + plan.codeListEntries;
    summary.feedback = static_cast<int>(plan.feedback.size());
    apply(plan, extracted, work, summary);
    MenuRepository::invalidateCache();
    ContentRepository::invalidateCache();
}

} // namespace

void setBackupRestoreLimits(const BackupRestoreLimits& l)
{
    ServiceRegistry::add(QStringLiteral("BackupRestoreLimits"), [] { limits() = BackupRestoreLimits(); });
    limits() = l;
}

bool isSafeBackupRelativePath(const QString& text)
{
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('\\'))
        || text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char(':')))
        return false;
    for (const QStringView part : QStringView(text).split(QLatin1Char('/')))
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    return true;
}

QCoro::Task<BackupRestoreSummary> restoreFromBackupFile(QString path, std::optional<QString> password)
{
    RestoreArgs args;
    args.path = path;
    args.password = password ? backupPasswordBytes(*password) : QByteArray();
    RestoreArgs* argsPtr = &args;
    const ContentStore::Job job([argsPtr] { return restoreJob(argsPtr); });
    co_await ContentStore::withFullBox(job);
    co_return BackupRestoreSummary(args.summary);
}

} // namespace rudo
