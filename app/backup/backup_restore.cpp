#include "backup/backup_restore.h"

#include "backup/backup_boxes.h"
#include "backup/backup_errors.h"
#include "backup/backup_work_dir.h"
#include "backup/backup_zip_errors.h"
#include "backup/backup_zip_writer.h"
#include "backup/restore_files.h"
#include "backup/restore_journal.h"
#include "central/central_boxes.h"
#include "core/app_paths.h"
#include "core/run_heavy.h"
#include "core/service_registry.h"
#include "core/size_text.h"
#include "core/storage_error.h"
#include "patients/patient_boxes.h"
#include "patients/patient_repository.h"
#include "patients/patient_session.h"
#include "patients/pin_lock_store.h"
#include "patients/saved_password_repository.h"
#include "patients/vault_session.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"
#include "reference/menu_store.h"
#include "reference/pack_state.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/box_file.h"
#include "storage/document_blob_store.h"
#include "system/personal_boxes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QThread>

#include <openssl/evp.h>
#include <zip.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <istream>
#include <streambuf>
#include <thread>
#include <vector>

namespace rudo {

namespace {

constexpr qint64 kPiece = 65536;
// Entries beside data.json of at least this many bytes are extracted by more
// than one thread.
constexpr qint64 kParallelExtractBytes = 4194304;
constexpr int kBatch = 1000;

BackupRestoreLimits& limits()
{
    static BackupRestoreLimits l;
    return l;
}

std::function<void()>& dataReadHook()
{
    static std::function<void()> hook;
    return hook;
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
    QHash<QString, QString> docPaths;               // "docdb/<id>" → extracted file
    QHash<QString, QString> docHashes;              // "docdb/<id>" → lower-case hex SHA-256
    QHash<QString, qint64> docSizes;                // "docdb/<id>" → bytes
    std::vector<std::pair<QString, QString>> files; // (relative path, extracted file)
    std::optional<QString> unsafePath;
};

// The deepest nesting data.json may have: a record stored in a box may nest
// 512 levels, and a box record sits four levels deep in the data file. Every
// later step that walks a value (copying it, writing it into a box) recurses
// at most this deep.
constexpr int kMaxDataDepth = 512;
// The writer stores a byte list (an attachment's bytes) as a list of numbers.
// A list of at least this many integers from 0 to 255 is read back as a byte
// list, the form the box held, taking one byte per element instead of a whole
// value; shorter lists stay lists of numbers.
constexpr size_t kByteListMin = 1024;

[[noreturn]] void tooManyValues(qint64 limit)
{
    refuse(QStringLiteral("Geçersiz yedek: data.json çok fazla değer içeriyor (en çok ")
           + QLocale(QLocale::Turkish).toString(limit) + QStringLiteral(")."));
}

[[noreturn]] void tooMuchMemory(qint64 limit)
{
    refuse(QStringLiteral("Geçersiz yedek: data.json açıldığında ") + fileSizeText(limit)
           + QStringLiteral("'tan fazla bellek tutardı."));
}

// A value or record larger than any genuine one, at `where` (a member of
// data.json, or "boxes.<box>").
[[noreturn]] void tooLarge(const QString& where, qint64 limit, const char* what)
{
    refuse(QStringLiteral("Geçersiz yedek: ") + quoted(where.isEmpty() ? QStringLiteral("data.json") : where)
           + QStringLiteral(" içinde ") + fileSizeText(limit) + QStringLiteral("'tan büyük bir ")
           + QString::fromUtf8(what) + QStringLiteral(" var."));
}

// Builds an ordered record from SAX events, appending members without the
// duplicate search of ordered_map (which would make large objects quadratic).
// It refuses a nesting deeper than kMaxDataDepth and counts every value and
// the memory the record takes against the limits, so that a small file that
// expands to a huge record is refused while it is read. A text or byte list
// above the value limit, and a record (an element of a list of records, a
// member of a box or of another map of records) whose memory passes the
// record limit, are refused too.
class RecordBuilder : public nlohmann::json_sax<Record> {
public:
    RecordBuilder(qint64 fileSize, const BackupRestoreLimits& limits)
        : m_fileSize(fileSize), m_maxValues(limits.maxDataValues), m_maxMemory(limits.maxDataMemoryBytes),
          m_maxValue(limits.maxValueBytes), m_maxRecord(limits.maxRecordBytes)
    {}

    Record root;

    // Refuses the value being read (see DataFileBuffer).
    [[noreturn]] void valueTooLarge() const { tooLarge(where(), m_maxValue, "değer"); }

    bool null() override { return add(Record(nullptr)); }
    bool boolean(bool v) override { return add(Record(v)); }
    bool number_integer(number_integer_t v) override
    {
        if (v >= 0 && v <= 255 && takeByte(static_cast<std::uint8_t>(v)))
            return true;
        return add(Record(v));
    }
    bool number_unsigned(number_unsigned_t v) override
    {
        if (v <= 255 && takeByte(static_cast<std::uint8_t>(v)))
            return true;
        return add(Record(v));
    }
    bool number_float(number_float_t v, const string_t&) override { return add(Record(v)); }
    bool string(string_t& v) override
    {
        checkValue(v.size());
        count(v.size() > 15 ? v.size() + 1 : 0);
        return add(Record(std::move(v)));
    }
    bool binary(binary_t& v) override
    {
        checkValue(v.size());
        count(v.size());
        return add(Record::binary(std::move(v)));
    }
    bool start_object(std::size_t) override
    {
        open(Record::object(), false);
        return true;
    }
    bool key(string_t& k) override
    {
        checkValue(k.size());
        count(k.size() > 15 ? k.size() + 1 : 0);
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
        // Its elements are held as bytes until one arrives that is not one.
        open(Record::array(), true);
        return true;
    }
    bool end_array() override
    {
        Open& open = m_stack.back();
        if (open.bytes) {
            if (m_held.size() >= kByteListMin) {
                *open.value = Record::binary(std::move(m_held));
                m_held = {};
            } else {
                toList(open);
            }
        }
        m_stack.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override
    {
        const QString detail = static_cast<qint64>(position) >= m_fileSize
                                   ? QStringLiteral("dosya beklenmedik yerde bitiyor")
                                   : QStringLiteral("JSON sözdizimi hatası");
        refuse(QStringLiteral("Geçersiz yedek: data.json okunamadı (konum ") + QString::number(position)
               + QStringLiteral("): ") + detail + QStringLiteral("."));
    }

private:
    struct Open {
        Record* value;
        bool bytes; // an array whose elements so far are all held in m_held
    };

    void count(size_t bytes)
    {
        m_memory += static_cast<qint64>(bytes);
        if (m_memory > m_maxMemory)
            tooMuchMemory(m_maxMemory);
        if (static_cast<int>(m_stack.size()) > recordDepth() && m_memory - m_recordStart > m_maxRecord)
            tooLarge(where(), m_maxRecord, "kayıt");
    }
    void checkValue(size_t bytes)
    {
        if (static_cast<qint64>(bytes) > m_maxValue)
            tooLarge(where(), m_maxValue, "değer");
    }
    // How many containers are open while a record's members are read: a box's
    // records sit in "boxes"."<box>", every other list or map of records
    // directly in its member of data.json.
    int recordDepth() const { return m_section == "boxes" ? 3 : 2; }
    QString where() const
    {
        if (m_stack.size() <= 1)
            return {};
        QString text = QString::fromStdString(m_section);
        if (m_section == "boxes" && m_stack.size() >= 3)
            text += QLatin1Char('.') + QString::fromStdString(m_boxName);
        return text;
    }
    void countValue(size_t bytes)
    {
        if (++m_values > m_maxValues)
            tooManyValues(m_maxValues);
        count(bytes);
    }
    bool takeByte(std::uint8_t b)
    {
        if (m_stack.empty() || !m_stack.back().bytes)
            return false;
        checkValue(m_held.size() + 1);
        count(1);
        m_held.push_back(b);
        return true;
    }
    // The bytes held so far become the list's elements.
    void toList(Open& open)
    {
        auto& elements = open.value->get_ref<Record::array_t&>();
        elements.reserve(m_held.size());
        for (const std::uint8_t b : m_held) {
            countValue(sizeof(Record));
            elements.emplace_back(b);
        }
        m_held.clear();
        open.bytes = false;
    }
    void open(Record&& container, bool bytes)
    {
        if (static_cast<int>(m_stack.size()) >= kMaxDataDepth)
            refuse(QStringLiteral("Geçersiz yedek: data.json ") + QString::number(kMaxDataDepth)
                   + QStringLiteral(" düzeyden daha derin iç içe değer içeriyor."));
        m_stack.push_back({place(std::move(container)), bytes});
        count(32); // the container's own allocation
    }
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
            countValue(sizeof(Record));
            root = std::move(v);
            return &root;
        }
        if (m_stack.size() == 1)
            m_section = m_key;
        else if (m_stack.size() == 2 && m_section == "boxes")
            m_boxName = m_key;
        if (static_cast<int>(m_stack.size()) == recordDepth())
            m_recordStart = m_memory; // a new record begins
        Open& parent = m_stack.back();
        if (parent.bytes)
            toList(parent);
        if (parent.value->is_array()) {
            countValue(sizeof(Record));
            auto& elements = parent.value->get_ref<Record::array_t&>();
            elements.push_back(std::move(v));
            return &elements.back();
        }
        countValue(sizeof(Record::object_t::value_type));
        auto& members = static_cast<Record::object_t::Container&>(parent.value->get_ref<Record::object_t&>());
        members.emplace_back(std::move(m_key), std::move(v));
        return &members.back().second;
    }

    const qint64 m_fileSize;
    const qint64 m_maxValues;
    const qint64 m_maxMemory;
    const qint64 m_maxValue;
    const qint64 m_maxRecord;
    qint64 m_values = 0;
    qint64 m_memory = 0;
    qint64 m_recordStart = 0; // m_memory when the record being read began
    std::string m_section;    // the member of data.json being read
    std::string m_boxName;    // in "boxes": the box being read
    std::vector<Open> m_stack;
    // The elements of the innermost open array while they are all bytes (an
    // outer array stops being one when its first container opens).
    std::vector<std::uint8_t> m_held;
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

[[noreturn]] void entryTooLarge(qint64 limit, const QString& name)
{
    refuse(QStringLiteral("Yedekteki bir dosya ") + fileSizeText(limit) + QStringLiteral("'tan büyük: ") + name);
}

[[noreturn]] void totalTooLarge(qint64 limit)
{
    refuse(QStringLiteral("Yedeğin açılmış boyutu ") + QString::number(limit / 1073741824LL)
           + QStringLiteral(" GB'ı aşıyor."));
}

// A failure to read an entry other than a limit: for data.json a password
// problem, for the others a damaged archive.
struct ReadFailure {
    int code;
};

// SHA-256 through OpenSSL, several times faster than QCryptographicHash on
// the documents of a restore.
class Sha256 {
public:
    Sha256() : m_ctx(EVP_MD_CTX_new())
    {
        if (!m_ctx || EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr) != 1) {
            EVP_MD_CTX_free(m_ctx);
            throw StorageError(QStringLiteral("Yedek açılamadı: SHA-256 hesaplanamadı."));
        }
    }
    ~Sha256() { EVP_MD_CTX_free(m_ctx); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const char* data, qint64 size) { EVP_DigestUpdate(m_ctx, data, static_cast<size_t>(size)); }
    // The digest in lower-case hex.
    QString hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(m_ctx, digest, &size) != 1)
            throw StorageError(QStringLiteral("Yedek açılamadı: SHA-256 hesaplanamadı."));
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(size)).toHex());
    }

private:
    EVP_MD_CTX* m_ctx;
};

// What the threads extracting one archive share.
struct ExtractShared {
    std::atomic<qint64> total{0};  // bytes decompressed so far
    std::atomic<bool> stop{false}; // a thread failed: the others stop early
};

// Thrown inside a thread that stops because another one failed.
struct ExtractStopped {};

// What an extracted entry becomes: data.json, read and removed, or a file
// the restore stores (which starts going to disk at once, to be forced there
// later, and whose extraction stops when another thread failed).
enum class EntryUse { dataFile, stored };

// Writes the entry's decompressed bytes to outPath, counting what really comes
// out against the entry's and the running total's limits.
qint64 extractEntry(zip_t* za, zip_uint64_t index, const QString& name, const QString& outPath, qint64 limit,
                    ExtractShared& shared, qint64 maxTotal, Sha256* hash, EntryUse use)
{
    const bool stored = use == EntryUse::stored;
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf)
        throw ReadFailure{zip_error_code_zip(zip_get_error(za))};
    struct Close {
        zip_file_t* f;
        ~Close() { zip_fclose(f); }
    } close{zf};
    QFile out(outPath);
    // Private from the start: a picked file keeps this mode when it is moved in.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw StorageError(QStringLiteral("Yedek açılamadı: ") + out.errorString());
    QByteArray buffer(kPiece, Qt::Uninitialized);
    qint64 written = 0;
    while (true) {
        if (stored && shared.stop.load(std::memory_order_relaxed))
            throw ExtractStopped{};
        const zip_int64_t got = zip_fread(zf, buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (got < 0)
            throw ReadFailure{zip_error_code_zip(zip_file_get_error(zf))};
        if (got == 0)
            break;
        written += got;
        if (written > limit)
            entryTooLarge(limit, name);
        if (shared.total.fetch_add(got) + got > maxTotal)
            totalTooLarge(maxTotal);
        if (out.write(buffer.constData(), got) != got)
            throw StorageError(QStringLiteral("Yedek açılamadı: ") + out.errorString());
        if (hash)
            hash->add(buffer.constData(), got);
    }
    if (!out.flush())
        throw StorageError(QStringLiteral("Yedek açılamadı: ") + out.errorString());
#ifdef __linux__
    if (stored)
        ::sync_file_range(out.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    return written;
}

// data.json read in pieces for the parser. Each piece is scanned as it is
// read, ahead of the parser: a text longer than the value limit (counted in
// the UTF-8 bytes it decodes to, so an escape counts as what it stands for)
// or another value (a number, a word) that long is refused there, before the
// parser has gathered it in memory.
class DataFileBuffer : public std::streambuf {
public:
    DataFileBuffer(const QString& path, qint64 maxValue, const RecordBuilder& builder)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)), m_max(maxValue), m_builder(builder),
          m_buffer(kPiece)
    {
        if (m_fd < 0)
            throw StorageError(QStringLiteral("Yedekteki data.json okunamadı."));
    }
    ~DataFileBuffer() override { ::close(m_fd); }
    DataFileBuffer(const DataFileBuffer&) = delete;
    DataFileBuffer& operator=(const DataFileBuffer&) = delete;

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        ssize_t got = 0;
        do {
            got = ::read(m_fd, m_buffer.data(), m_buffer.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            throw StorageError(QStringLiteral("Yedekteki data.json okunamadı."));
        if (got == 0)
            return traits_type::eof();
        scan(m_buffer.data(), m_buffer.data() + got);
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    enum class State { outside, text, escape, hex };

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return 0; // the parser refuses the escape
    }

    // The UTF-8 bytes of the code unit of a \u escape: a high surrogate counts
    // the four bytes of its pair, the low one that follows it none (a lone
    // surrogate is refused by the parser).
    int escapeBytes(unsigned unit)
    {
        const bool afterHigh = m_afterHigh;
        m_afterHigh = unit >= 0xD800 && unit <= 0xDBFF;
        if (unit < 0x80)
            return 1;
        if (unit < 0x800)
            return 2;
        if (m_afterHigh)
            return 4;
        if (unit >= 0xDC00 && unit <= 0xDFFF && afterHigh)
            return 0;
        return 3;
    }

    void scan(const char* p, const char* end)
    {
        State state = m_state;
        qint64 run = m_run;
        const qint64 max = m_max;
        while (p < end) {
            const char c = *p++;
            switch (state) {
            case State::outside:
                if (c == '"') {
                    state = State::text;
                    run = 0;
                    m_afterHigh = false;
                } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ',' || c == ':' || c == '['
                           || c == ']' || c == '{' || c == '}') {
                    run = 0;
                } else if (++run > max) {
                    m_builder.valueTooLarge();
                }
                break;
            case State::text:
                if (c == '"') {
                    state = State::outside;
                } else if (c == '\\') {
                    state = State::escape;
                } else {
                    m_afterHigh = false;
                    if (++run > max)
                        m_builder.valueTooLarge();
                }
                break;
            case State::escape:
                if (c == 'u') {
                    state = State::hex;
                    m_hex = 4;
                    m_unit = 0;
                    break;
                }
                // \" \\ \/ \b \f \n \r \t: one byte each.
                m_afterHigh = false;
                if (++run > max)
                    m_builder.valueTooLarge();
                state = State::text;
                break;
            case State::hex:
                m_unit = m_unit << 4 | static_cast<unsigned>(hexValue(c));
                if (--m_hex == 0) {
                    run += escapeBytes(m_unit);
                    if (run > max)
                        m_builder.valueTooLarge();
                    state = State::text;
                }
                break;
            }
        }
        m_state = state;
        m_run = run;
    }

    const int m_fd;
    const qint64 m_max;
    const RecordBuilder& m_builder;
    std::vector<char> m_buffer;
    State m_state = State::outside;
    qint64 m_run = 0;         // the bytes of the value being scanned
    int m_hex = 0;            // hex digits of a \u escape still to come
    unsigned m_unit = 0;      // the code unit of that escape so far
    bool m_afterHigh = false; // the last thing scanned was a \u escape of a high surrogate
};

Record decodeDataFile(const QString& path, const BackupRestoreLimits& limits)
{
    RecordBuilder builder(QFileInfo(path).size(), limits);
    DataFileBuffer buffer(path, limits.maxValueBytes, builder);
    std::istream in(&buffer);
    Record::sax_parse(in, &builder, Record::input_format_t::json, true);
    return std::move(builder.root);
}

// An entry besides data.json that the restore may need: a document (every
// "docdb/" entry, since which ones data.json lists is known only once it is
// read) or a picked file.
struct EntryJob {
    zip_uint64_t index;
    QString name;
    bool document;
    QString out; // the extracted file
    // Set by the thread that extracts it.
    qint64 size = 0;
    QString sha256; // a document's, lower-case hex
};

// The first failure of one extracting thread and the position of its entry.
struct ExtractFailure {
    size_t at = SIZE_MAX;
    std::exception_ptr error;
};

// Extracts the entries taken in turn from `next` until none is left or
// another thread failed, on `za` or (null) an archive handle of its own.
ExtractFailure extractEntries(const ExtractJob& job, zip_t* za, std::vector<EntryJob>& entries,
                              std::atomic<size_t>& next, ExtractShared& shared)
{
    size_t at = SIZE_MAX;
    try {
        ZipArchive own;
        if (!za) {
            int error = 0;
            own.za = zip_open(QFile::encodeName(job.zipPath).constData(), ZIP_RDONLY, &error);
            if (!own.za)
                throw ReadFailure{error};
            if (!job.password.isEmpty() && zip_set_default_password(own.za, job.password.constData()) != 0)
                throw ReadFailure{ZIP_ER_WRONGPASSWD};
            za = own.za;
        }
        for (at = next.fetch_add(1); at < entries.size(); at = next.fetch_add(1)) {
            EntryJob& e = entries[at];
            std::optional<Sha256> hash;
            if (e.document)
                hash.emplace();
            try {
                e.size = extractEntry(za, e.index, e.name, e.out, job.limits.maxEntryBytes, shared,
                                      job.limits.maxTotalBytes, hash ? &*hash : nullptr, EntryUse::stored);
            } catch (const ReadFailure& failure) {
                // A kind no password mends is said as such, not as a damaged entry.
                if (const std::optional<QString> kind = unreadableArchiveKind(za, e.index, failure.code))
                    refuse(*kind);
                throw;
            }
            if (hash)
                e.sha256 = hash->hex();
        }
        return {};
    } catch (const ExtractStopped&) {
        return {};
    } catch (const ReadFailure& failure) {
        shared.stop = true;
        const QString name = at < entries.size() ? entries[at].name : QFileInfo(job.zipPath).fileName();
        return {at, std::make_exception_ptr(BackupFormatError(QStringLiteral("Yedek dosyası bozuk: ") + name
                                                              + QStringLiteral(" açılamadı (")
                                                              + zipErrorText(failure.code) + QStringLiteral(").")))};
    } catch (...) {
        shared.stop = true;
        return {at, std::current_exception()};
    }
}

// How many threads beside the calling one extract entries of this many bytes.
int extractHelpers(qint64 bytes)
{
    if (bytes < kParallelExtractBytes)
        return 0;
    return std::clamp(QThread::idealThreadCount() - 1, 1, 3);
}

// Extracts data.json and reads it while other threads extract the documents
// and picked files; then keeps the documents data.json lists.
Extracted extractBackupZip(ExtractJob job)
{
    const bool hasPassword = !job.password.isEmpty();
    const QString wrongPassword = QStringLiteral("Yedek açılamadı: parola yanlış olabilir.");
    Extracted result;
    ZipArchive archive;
    int error = 0;
    archive.za = zip_open(QFile::encodeName(job.zipPath).constData(), ZIP_RDONLY, &error);
    if (!archive.za)
        throw BackupPasswordException(
            hasPassword ? wrongPassword : QStringLiteral("Bu yedek parolalı görünüyor; yedek parolasını girin."));
    // libzip takes a C string: a zero byte ends the password (it then fails as a wrong one).
    if (hasPassword && zip_set_default_password(archive.za, job.password.constData()) != 0)
        throw BackupPasswordException(wrongPassword);

    struct Entry {
        zip_uint64_t index;
        QString name;
        qint64 size;
    };
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(archive.za, 0);
    qint64 statedTotal = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw BackupPasswordException(
                hasPassword ? wrongPassword : QStringLiteral("Bu yedek parolalı görünüyor; yedek parolasını girin."));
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
        entries.push_back({static_cast<zip_uint64_t>(i), name, size});
    }

    const Entry* dataEntry = nullptr;
    for (const Entry& e : entries)
        if (e.name == QStringLiteral("data.json")) {
            dataEntry = &e;
            break;
        }
    if (!dataEntry)
        refuse(QStringLiteral("Geçersiz yedek dosyası: data.json bulunamadı."));

    // The documents, and the picked files up to the first unsafe path (the
    // restore is refused for it later).
    std::vector<EntryJob> others;
    qint64 otherBytes = 0;
    for (const Entry& e : entries) {
        const bool document = e.name.startsWith(QStringLiteral("docdb/")) && e.name.size() > 6;
        if (!document) {
            if (!e.name.startsWith(QStringLiteral("files/")) || e.name.size() <= 6 || result.unsafePath)
                continue;
            if (!isSafeBackupRelativePath(e.name.mid(6))) {
                result.unsafePath = e.name.mid(6);
                continue;
            }
        }
        const QString out = job.outDir + (document ? QStringLiteral("/belge_") : QStringLiteral("/ek_"))
                            + QString::number(others.size());
        others.push_back({e.index, e.name, document, out, 0, QString()});
        otherBytes += e.size;
    }

    // data.json is extracted and read on this thread while the helpers
    // extract the other entries; this thread joins them once it is done. A
    // failure of data.json comes first: a wrong password makes every entry
    // fail, but only data.json's failure asks for the password again.
    ExtractShared shared;
    std::atomic<size_t> next{0};
    std::vector<ExtractFailure> failures(size_t(1) + static_cast<size_t>(extractHelpers(otherBytes)));
    std::vector<std::thread> helpers;
    helpers.reserve(failures.size());
    for (size_t i = 1; i < failures.size(); ++i) {
        try {
            ExtractFailure* slot = &failures[i];
            helpers.emplace_back(
                [&job, &others, &next, &shared, slot] { *slot = extractEntries(job, nullptr, others, next, shared); });
        } catch (...) {
            break; // no thread to be had: fewer helpers
        }
    }
    const QString dataPath = job.outDir + QStringLiteral("/data.json");
    std::exception_ptr dataError;
    try {
        try {
            extractEntry(archive.za, dataEntry->index, dataEntry->name, dataPath, job.limits.maxDataJsonBytes, shared,
                         job.limits.maxTotalBytes, nullptr, EntryUse::dataFile);
        } catch (const ReadFailure& failure) {
            // An archive kind that libzip cannot read is not a password
            // problem: asking for the password again would not help.
            if (const std::optional<QString> kind = unreadableArchiveKind(archive.za, dataEntry->index, failure.code))
                refuse(*kind);
            throw BackupPasswordException(hasPassword ? wrongPassword
                                                      : QStringLiteral("Bu yedek parolalı; yedek parolasını girin."));
        }
        try {
            result.data = decodeDataFile(dataPath, job.limits);
        } catch (const std::bad_alloc&) {
            tooMuchMemory(job.limits.maxDataMemoryBytes);
        }
        if (dataReadHook())
            dataReadHook()();
    } catch (...) {
        dataError = std::current_exception();
        shared.stop = true;
    }
    QFile::remove(dataPath);
    if (!dataError)
        failures.front() = extractEntries(job, archive.za, others, next, shared);
    for (std::thread& helper : helpers)
        helper.join();
    if (dataError)
        std::rethrow_exception(dataError);
    if (!result.data.is_object())
        wrongKind(QStringLiteral("data.json"));
    const auto first = std::min_element(failures.begin(), failures.end(),
                                        [](const ExtractFailure& a, const ExtractFailure& b) { return a.at < b.at; });
    if (first->error)
        std::rethrow_exception(first->error);

    QSet<QString> expected;
    if (const auto docs = result.data.find("documentFiles"); docs != result.data.end() && docs->is_object())
        for (auto it = docs->begin(); it != docs->end(); ++it)
            expected.insert(QStringLiteral("docdb/") + QString::fromStdString(it.key()));
    for (const EntryJob& e : others) {
        if (!e.document) {
            result.files.emplace_back(e.name.mid(6), e.out);
        } else if (expected.contains(e.name)) {
            result.docPaths.insert(e.name, e.out);
            result.docSizes.insert(e.name, e.size);
            result.docHashes.insert(e.name, e.sha256);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Reading the data file (before any change).

// The elements stay in the data file's record: the plan points at them (and
// the writing of the new boxes takes them from there).
std::vector<Record*> parseWithIds(Record& data, const char* member)
{
    std::vector<Record*> out;
    const auto it = data.find(member);
    if (it == data.end() || it->is_null())
        return out;
    const QString name = QString::fromLatin1(member);
    if (it->is_binary()) // a long list of small numbers
        refuse(QStringLiteral("Geçersiz yedek: ") + quoted(name) + QStringLiteral(" içinde kayıt nesnesi değil."));
    if (!it->is_array())
        wrongKind(name);
    out.reserve(it->size());
    for (Record& element : *it) {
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
    Record* records;
};

struct Plan {
    BackupScope scope = BackupScope::full;
    std::vector<Record*> menus;
    std::vector<Record*> contents;
    std::vector<Record*> feedback;
    std::vector<std::pair<QString, Record*>> codeLists;
    std::vector<std::pair<QString, Record*>> cannedReplies;
    std::vector<KeptBox> boxes;
    std::vector<Document> documents;
    int codeListEntries = 0;
    // What the archive says of the packs of its reference records (an older
    // program's backup does not say).
    BackupPackState pack;
};

Plan readPlan(Extracted& ex)
{
    Record& data = ex.data;
    Plan plan;
    if (const auto v = data.find("formatVersion"); v != data.end()) {
        if (!v->is_number_integer())
            wrongKind(QStringLiteral("formatVersion"));
        // Compared in its own sign: a number above the signed range must not
        // wrap around to a small one.
        const bool newer = v->is_number_unsigned() ? v->get<std::uint64_t>() > 2 : v->get<std::int64_t>() > 2;
        if (newer)
            refuse(QStringLiteral("Bu yedek daha yeni bir uygulama sürümüyle alınmış (biçim ")
                   + QString::fromStdString(v->dump()) + QStringLiteral("). Lütfen uygulamayı güncelleyin."));
    }
    if (const auto s = data.find("scope"); s != data.end() && s->is_string() && s->get<std::string>() == "personal")
        plan.scope = BackupScope::personal;
    if (const auto pack = data.find("dataPack"); pack != data.end())
        plan.pack = backupPackStateFrom(*pack);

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
            if (it->is_binary()) // a long list of small numbers
                refuse(QStringLiteral("Geçersiz yedek: ") + quoted(member)
                       + QStringLiteral(" metin olmayan değer içeriyor."));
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
            // A repeated box (the reader keeps duplicates): the last one wins,
            // as in a map.
            const auto seen = std::find_if(plan.boxes.begin(), plan.boxes.end(),
                                           [&name](const KeptBox& kept) { return kept.name == name; });
            if (seen != plan.boxes.end())
                seen->records = &it.value();
            else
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
// The changes: written beside the stores in use, forced to disk, then put in
// their place as a whole (restore_journal.h).

bool isPublishedFlag(const std::optional<Record>& node)
{
    if (!node || !node->is_object())
        return false;
    const auto flag = node->find("isPublished");
    return flag == node->end() || flag->is_null() || (flag->is_boolean() && flag->get<bool>());
}

// Records put into a box in batches of at most kBatch records or about
// kBatchBytes of texts and byte lists, whichever comes first.
class Batch {
public:
    explicit Batch(Box& box) : m_box(box) {}

    void add(const BoxKey& key, Record&& value)
    {
        m_bytes += approximateSize(value);
        m_items.emplace_back(key, std::move(value));
        if (static_cast<int>(m_items.size()) >= kBatch || m_bytes >= kBatchBytes)
            flush();
    }
    void flush()
    {
        if (m_items.empty())
            return;
        m_box.putAll(m_items);
        m_items.clear();
        m_bytes = 0;
    }

private:
    static constexpr size_t kBatchBytes = size_t(16) << 20;
    // The texts and byte lists of a record's own members (an attachment's
    // bytes are one).
    static size_t approximateSize(const Record& value)
    {
        const auto sizeOf = [](const Record& v) -> size_t {
            if (v.is_string())
                return v.get_ref<const std::string&>().size();
            if (v.is_binary())
                return v.get_binary().size();
            return 16;
        };
        if (!value.is_object())
            return sizeOf(value);
        size_t total = 0;
        for (const auto& member : value.items())
            total += member.key().size() + sizeOf(member.value());
        return total;
    }

    Box& m_box;
    std::vector<std::pair<BoxKey, Record>> m_items;
    size_t m_bytes = 0;
};

// The file engine behind a box the restore replaces; any other box (a view
// standing in for one) is refused before anything changes.
BoxFile& fileBox(const std::shared_ptr<Box>& box)
{
    auto* file = dynamic_cast<BoxFile*>(box.get());
    if (!file)
        throw StorageError(QStringLiteral("Geri yükleme yapılamadı: ") + box->name()
                           + QStringLiteral(" kutusu dosyadan açılmamış."));
    return *file;
}

// The staging folder of one restore: new boxes in "boxes", documents in
// "docs", picked files in "files", and in "old" what the restore replaced.
// When the restore ends the staged boxes are closed and the folder is handed
// to discardRestoreStaging, which removes it after the restore has returned.
class Staging {
public:
    Staging() : m_root(restoreStagingDir())
    {
        removeTree(m_root);
        for (const char* sub : {"boxes", "docs", "files", "old/boxes", "old/docs"})
            if (!makePrivatePath(m_root + QLatin1Char('/') + QLatin1String(sub)))
                throw StorageError(QStringLiteral("Klasör oluşturulamadı: ") + m_root);
    }
    ~Staging()
    {
        for (Staged& s : m_boxes)
            if (s.staged)
                s.staged->close();
        // A journal left behind (an undoing that failed) still needs the
        // replaced files kept here: the next start removes the folder.
        if (!pathExists(restoreJournalPath()))
            discardRestoreStaging();
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    const QString& root() const { return m_root; }
    QString files() const { return m_root + QStringLiteral("/files"); }
    QString docs() const { return m_root + QStringLiteral("/docs"); }

    // A new box beside `live`: empty, or starting with live's records. It is
    // only written, so it is opened lazily and holds no values in memory.
    std::shared_ptr<BoxFile> stage(const std::shared_ptr<Box>& live, bool withRecords)
    {
        m_boxes.push_back({live, fileBox(live).openSibling(m_root + QStringLiteral("/boxes"), withRecords, true)});
        return m_boxes.back().staged;
    }
    // A new box beside `live` (empty, or starting with live's records) into
    // which `each` puts its records through the function it is given. The box
    // is forced to disk later, with the others.
    template <typename Each>
    std::shared_ptr<BoxFile> write(const std::shared_ptr<Box>& live, bool withRecords, const Each& each)
    {
        const std::shared_ptr<BoxFile> staged = stage(live, withRecords);
        Batch batch(*staged);
        each([&batch](const BoxKey& key, Record&& value) { batch.add(key, std::move(value)); });
        batch.flush();
        restoreStep();
        return staged;
    }
    // Forces each staged box's file to disk (one sync each: the staged boxes
    // do not sync their writes) and closes it: nothing is written to them
    // after that. Throws StorageError when a file cannot be forced to disk.
    void closeBoxes()
    {
        for (const Staged& s : m_boxes) {
            s.staged->flush();
            s.staged->close();
        }
    }
    // The boxes in use that get a new file.
    std::vector<std::shared_ptr<Box>> liveBoxes() const
    {
        std::vector<std::shared_ptr<Box>> out;
        for (const Staged& s : m_boxes)
            out.push_back(s.live);
        return out;
    }
    void addBoxSwaps(std::vector<RestoreSwap>& swaps) const
    {
        for (const Staged& s : m_boxes) {
            const QString name = QFileInfo(s.staged->path()).fileName();
            addSwap(swaps, s.live->path(), s.staged->path(), QStringLiteral("boxes/") + name);
        }
    }
    void addSwap(std::vector<RestoreSwap>& swaps, const QString& live, const QString& staged,
                 const QString& oldName) const
    {
        const QString clean = QDir::cleanPath(live);
        swaps.push_back({clean, QDir::cleanPath(staged), QDir::cleanPath(m_root + QStringLiteral("/old/") + oldName),
                         pathExists(clean)});
    }

private:
    struct Staged {
        std::shared_ptr<Box> live;
        std::shared_ptr<BoxFile> staged;
    };
    QString m_root;
    std::vector<Staged> m_boxes;
};

// Every swap renames within the documents folder's file system: its paths
// must lie in the documents folder (the journal accepts no other) and on the
// staging folder's device.
void checkSwapPlaces(const std::vector<RestoreSwap>& swaps, const QString& staging)
{
    const QString documents = QDir::cleanPath(AppPaths::documentsDir()) + QLatin1Char('/');
    struct stat st;
    if (::stat(QFile::encodeName(staging).constData(), &st) != 0)
        throw StorageError(QStringLiteral("Klasör okunamadı: ") + staging);
    const dev_t device = st.st_dev;
    for (const RestoreSwap& s : swaps) {
        const QString folder = QFileInfo(s.live).path();
        if (!s.live.startsWith(documents) || ::stat(QFile::encodeName(folder).constData(), &st) != 0
            || st.st_dev != device)
            throw StorageError(QStringLiteral("Geri yükleme yapılamadı: ") + s.live
                               + QStringLiteral(" veri klasörünün dışında ya da başka bir diskte."));
    }
}

// A restored lock box keeps this device's count of wrong PINs, its lockout
// and its record of wiped PINs: restoring an older backup must not give new
// guesses. `device` holds the device's values of those keys.
void keepDeviceLockState(const Record& device, Box& staged)
{
    for (const QString& key : PinLockStore::deviceStateKeys()) {
        const auto value = device.find(key.toStdString());
        if (value != device.end())
            staged.put(key, *value);
        else
            staged.remove(key);
    }
}

// The device's values of the lock state keys of a lock box in use.
Record deviceLockState(const Box& live)
{
    Record state = Record::object();
    for (const QString& key : PinLockStore::deviceStateKeys())
        if (const std::optional<Record> value = live.get(key))
            state[key.toStdString()] = *value;
    return state;
}

struct RestoreArgs {
    QString path;
    QByteArray password;
    BackupRestoreSummary summary;
};

// The archive's data, read on a worker and checked on the window thread; the
// plan points into `extracted`.
struct RestoreInput {
    Extracted extracted;
    Plan plan;
};

// What the writing of the new files needs, gathered on the window thread so
// that the worker reads nothing of the stores in use but their files.
struct StageJob {
    std::shared_ptr<RestoreInput> input;
    QString documents;
    std::shared_ptr<Box> menu;
    std::shared_ptr<Box> content;
    std::shared_ptr<Box> codeLists;
    std::shared_ptr<Box> feedback;
    std::shared_ptr<Box> canned;
    bool touchMenu = false;
    bool touchContent = false;
    bool touchFeedback = false;
    bool touchCanned = false;
    QSet<QString> publishedMenus; // personal archive: nodes the device has published
    std::optional<DocumentBlobStore> blobs;
    std::vector<std::shared_ptr<Box>> keptLive; // the box in use of each plan.boxes entry
    QHash<QString, Record> lockStates;          // lock box name → the device's lock state
    bool wipedVault = false;                    // the archive's vault PIN was wiped on this device
    bool tellPacks = false;                     // the data-pack state is restored too
};

// The new files, on disk in the staging folder, and the swaps that put them in place.
struct StagedRestore {
    std::unique_ptr<Staging> staging;
    std::vector<RestoreSwap> swaps;
    int files = 0;
    int boxes = 0;
    int records = 0;
    int keptPublishedMenus = 0;
    bool vault = false;
    bool patients = false;
    RestoredPacks packs;
};

// Writes everything new into the staging folder and forces it to disk;
// nothing in use changes. Runs on a worker.
std::shared_ptr<StagedRestore> stageRestore(std::shared_ptr<StageJob> job)
{
    const Plan& plan = job->input->plan;
    const Extracted& ex = job->input->extracted;
    const bool full = plan.scope == BackupScope::full;
    auto out = std::make_shared<StagedRestore>();
    // Told from the records before they move into the staged boxes.
    if (job->tellPacks)
        out->packs = tellRestoredPacks(plan.pack, plan.menus, plan.contents, plan.codeLists);
    out->staging = std::make_unique<Staging>();
    Staging& staging = *out->staging;

    std::vector<QString> written;
    QSet<QString> folders{staging.root(),
                          staging.docs(),
                          staging.root() + QStringLiteral("/boxes"),
                          staging.root() + QStringLiteral("/old"),
                          staging.root() + QStringLiteral("/old/boxes"),
                          staging.root() + QStringLiteral("/old/docs"),
                          job->documents};
    for (const auto& [relative, file] : ex.files) {
        const QString target = staging.files() + QStringLiteral("/") + relative;
        moveOrCopy(file, target);
        written.push_back(target);
        for (QString folder = QFileInfo(target).path(); folder.size() >= staging.files().size();
             folder = QFileInfo(folder).path())
            folders.insert(folder);
        ++out->files;
    }
    folders.insert(staging.files());

    // Each record is moved from the data file's record into its batch: the
    // data is held once.
    const auto byId = [](const std::vector<Record*>& items) {
        return [&items](const auto& add) {
            for (Record* item : items)
                add(QString::fromStdString(item->at("id").get<std::string>()), std::move(*item));
        };
    };
    const auto byKey = [](const std::vector<std::pair<QString, Record*>>& pairs) {
        return [&pairs](const auto& add) {
            for (const auto& [key, value] : pairs)
                add(key, std::move(*value));
        };
    };
    if (job->touchMenu) {
        staging.write(job->menu, !full, [&](const auto& add) {
            for (Record* node : plan.menus) {
                const QString id = QString::fromStdString(node->at("id").get<std::string>());
                if (job->publishedMenus.contains(id))
                    ++out->keptPublishedMenus;
                else
                    add(id, std::move(*node));
            }
        });
    }
    if (job->touchContent)
        staging.write(job->content, !full, byId(plan.contents));
    if (job->codeLists)
        staging.write(job->codeLists, false, byKey(plan.codeLists));
    if (job->touchFeedback)
        staging.write(job->feedback, !full, byId(plan.feedback));
    if (job->touchCanned)
        staging.write(job->canned, !full, byKey(plan.cannedReplies));

    for (size_t i = 0; i < plan.boxes.size(); ++i) {
        const KeptBox& kept = plan.boxes[i];
        // A vault whose PIN was wiped on this device comes back wiped.
        const bool dropped = job->wipedVault && backupVaultBoxNames().contains(kept.name);
        const auto staged = staging.write(job->keptLive[i], false, [&](const auto& add) {
            if (dropped)
                return;
            for (auto it = kept.records->begin(); it != kept.records->end(); ++it) {
                add(QString::fromStdString(it.key()), std::move(it.value()));
                ++out->records;
            }
        });
        if (const auto state = job->lockStates.constFind(kept.name); state != job->lockStates.constEnd())
            keepDeviceLockState(*state, *staged);
        ++out->boxes;
        out->vault = out->vault || backupVaultBoxNames().contains(kept.name);
        out->patients = out->patients || backupPatientBoxNames().contains(kept.name);
    }

    // The extracted documents are moved in as they are: their digests and
    // sizes were taken while extracting.
    if (!plan.documents.empty()) {
        const DocumentBlobStore& blobs = *job->blobs;
        const auto stagedBox = staging.stage(blobs.box(), true);
        DocumentBlobStore stagedBlobs(stagedBox, staging.docs());
        std::vector<DocumentBlobStore::FileRecord> docs;
        docs.reserve(plan.documents.size());
        const std::string addedAt = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
        for (const Document& doc : plan.documents)
            docs.push_back({doc.id, doc.file,
                            Record{{"name", doc.name.toStdString()},
                                   {"size", static_cast<int64_t>(doc.size)},
                                   {"sha256", doc.sha256.toStdString()},
                                   {"addedAt", addedAt}}});
        stagedBlobs.writeFiles(docs);
        restoreStep();
        for (QString& file : stagedBlobs.placedFiles(docs))
            written.push_back(std::move(file));
        // The live folder is made now, so that a document can be renamed into it.
        if (!blobs.folder() || !makePrivatePath(*blobs.folder()))
            throw StorageError(QStringLiteral("Belge klasörü oluşturulamadı."));
        for (const Document& doc : plan.documents)
            staging.addSwap(out->swaps, *blobs.file(doc.id), staging.docs() + QLatin1Char('/') + doc.id,
                            QStringLiteral("docs/") + doc.id);
    }
    staging.addBoxSwaps(out->swaps);
    staging.addSwap(out->swaps, job->documents + QStringLiteral("/rudo_files"), staging.files(),
                    QStringLiteral("files"));
    checkSwapPlaces(out->swaps, staging.root());
    staging.closeBoxes();
    forceToDisk(written, folders, QStringLiteral("Geri yüklenen dosya diske yazılamadı"));
    restoreStep();
#ifdef __GLIBC__
    // The records taken from the data file are freed: their memory goes back
    // to the system before the boxes in use read their new files, so that the
    // two do not add up.
    ::malloc_trim(0);
#endif
    return out;
}

// Has every box read its file again; the first failure is thrown once all
// were tried.
void reloadBoxes(std::vector<std::shared_ptr<Box>> boxes)
{
    std::exception_ptr error;
    for (const std::shared_ptr<Box>& box : boxes) {
        try {
            fileBox(box).reload();
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    }
    if (error)
        std::rethrow_exception(error);
}

// When the restored reference records are not those of the packs the device
// shows as installed (reference/pack_state.h): a copy of the data-pack state
// box with the changes, forced to disk in the staging folder, and its swap.
// False when nothing changes.
bool stagePackState(const Staging& staging, const std::shared_ptr<Box>& live, const RestoredPacks& packs,
                    std::vector<RestoreSwap>& swaps)
{
    const PackStateChanges changes = restoredPackChanges(*live, packs);
    if (changes.empty())
        return false;
    const QString folder = staging.root() + QStringLiteral("/boxes");
    const std::shared_ptr<BoxFile> copy = fileBox(live).openSibling(folder, true, true);
    const QString path = copy->path();
    copy->putAll(changes.puts);
    copy->removeAll(changes.removals);
    copy->flush();
    copy->close();
    forceToDisk({}, {folder}, QString());
    std::vector<RestoreSwap> swap;
    staging.addSwap(swap, live->path(), path, QStringLiteral("boxes/") + QFileInfo(path).fileName());
    checkSwapPlaces(swap, staging.root());
    swaps.push_back(swap.front());
    return true;
}

// Checks what the stores in use allow, writes the new files on a worker and
// puts them in place as a whole.
QCoro::Task<> applyRestore(std::shared_ptr<RestoreInput> input, BackupRestoreSummary* summary)
{
    const Plan& plan = input->plan;
    const Extracted& ex = input->extracted;
    const bool full = plan.scope == BackupScope::full;
    auto job = std::make_shared<StageJob>();
    job->input = input;
    job->documents = QDir::cleanPath(AppPaths::documentsDir());

    job->menu = MenuStore::menuBox();
    job->content = ContentStore::openBox();
    if (!job->content)
        job->content = BoxStore::box(kContentBox);
    const auto openOrNull = [](const QString& name) {
        return BoxStore::isBoxOpen(name) ? BoxStore::box(name) : nullptr;
    };
    job->codeLists = full ? openOrNull(kCodeListBox) : nullptr;
    job->feedback = openOrNull(kFeedbackBox);
    job->canned = openOrNull(kCannedRepliesBox);
    // The data-pack state: a full restore replaces the reference records.
    const std::shared_ptr<Box> packMeta = full ? openOrNull(kDataPackMetaBoxName) : nullptr;
    job->tellPacks = packMeta != nullptr;

    // Steps 3 and 4 of the checks: nothing has changed yet.
    if (full && plan.menus.empty() && job->menu->length() > 0)
        refuse(QStringLiteral("Bu yedek BOŞ görünüyor (hiç menü içermiyor) ama cihazda veri var; geri yükleme "
                              "yapılmadı. Yanlış dosyayı seçtiyseniz başka bir yedek deneyin."));
    QStringList lockedKept;
    for (const KeptBox& kept : plan.boxes)
        if (PersonalBoxes::last().locked.contains(kept.name))
            lockedKept << kept.name;
    if (!lockedKept.isEmpty())
        throw StateError(lockedBoxesRestoreRefusal(PersonalBoxes::last(), lockedKept));
    if (ex.unsafePath)
        refuse(QStringLiteral("Geçersiz yedek: güvenli olmayan dosya yolu (") + quoted(*ex.unsafePath)
               + QStringLiteral(")."));

    const RestoreLock lock;
    if (!lock.held())
        throw StateError(QStringLiteral("Başka bir geri yükleme sürüyor; o bittikten sonra yeniden deneyin."));
    job->blobs = DocumentStore::blobs();
    job->touchMenu = full || !plan.menus.empty();
    job->touchContent = full || !plan.contents.empty();
    job->touchFeedback = job->feedback && (full || !plan.feedback.empty());
    job->touchCanned = job->canned && (full || !plan.cannedReplies.empty());
    {
        std::vector<std::shared_ptr<Box>> touched;
        if (job->touchMenu)
            touched.push_back(job->menu);
        if (job->touchContent)
            touched.push_back(job->content);
        if (job->codeLists)
            touched.push_back(job->codeLists);
        if (job->touchFeedback)
            touched.push_back(job->feedback);
        if (job->touchCanned)
            touched.push_back(job->canned);
        if (!plan.documents.empty())
            touched.push_back(job->blobs->box());
        for (const KeptBox& kept : plan.boxes)
            touched.push_back(BoxStore::box(kept.name));
        if (packMeta)
            touched.push_back(packMeta);
        for (const std::shared_ptr<Box>& box : touched)
            fileBox(box);
    }
    if (!full)
        for (const Record* node : plan.menus) {
            const QString id = QString::fromStdString((*node)["id"].get<std::string>());
            if (isPublishedFlag(job->menu->get(id)))
                job->publishedMenus.insert(id);
        }
    for (const KeptBox& kept : plan.boxes) {
        std::shared_ptr<Box> live = BoxStore::box(kept.name);
        if (kept.name == kPasswordLockBox || kept.name == kPatientLockBox)
            job->lockStates.insert(kept.name, deviceLockState(*live));
        if (kept.name == kPasswordLockBox)
            job->wipedVault = PinLockStore::holdsWipedPin(*kept.records, live->get(QStringLiteral("wipedSalts")));
        job->keptLive.push_back(std::move(live));
    }

    // The new files are written and forced to disk on a worker, so that the
    // window (and its progress indication) stays live meanwhile.
    auto staging = runHeavy(stageRestore, job, true);
    const std::shared_ptr<StagedRestore> staged = co_await std::move(staging);
    summary->files = staged->files;
    summary->boxes = staged->boxes;
    summary->records = staged->records;
    summary->keptPublishedMenus = staged->keptPublishedMenus;

    // The data-pack state is put in place with the rest when the restored
    // records are not what the device shows as installed. It is copied here,
    // right before the commit and on the thread that writes it, and read
    // again right after it: no write to it falls between the two.
    const bool packStaged = packMeta && stagePackState(*staged->staging, packMeta, staged->packs, staged->swaps);

    // The commit point: from the journal on, the restore is carried out as a
    // whole, at the latest by the next start.
    carryOutRestore(staged->swaps);
    std::exception_ptr reloadError;
    if (packStaged) {
        try {
            fileBox(packMeta).reload();
        } catch (...) {
            reloadError = std::current_exception();
        }
    }
    // The replaced files are removed after the restore has returned.
    const std::vector<std::shared_ptr<Box>> liveBoxes = staged->staging->liveBoxes();
    staged->staging.reset();
    restoreStep();

    // The boxes in use read their new files, on a worker too (a large box
    // takes seconds; its readers wait on its lock meanwhile).
    try {
        auto reloading = runHeavy(reloadBoxes, liveBoxes, true);
        co_await std::move(reloading);
    } catch (...) {
        if (!reloadError)
            reloadError = std::current_exception();
    }
    if (staged->vault)
        VaultSession::lock();
    if (staged->patients) {
        PatientSession::lock();
        PatientRepository::clearCache();
    }
    if (reloadError)
        std::rethrow_exception(reloadError);
    // As after the wipe itself, the vault starts again from its default entries.
    if (job->wipedVault)
        co_await SavedPasswordRepository::seedDefaultsIfEmpty();
}

QCoro::Task<> restoreJob(RestoreArgs* args)
{
    const BackupWorkDir work(QStringLiteral("rudo_geri_"));
    ExtractJob job;
    job.zipPath = args->path;
    job.password = args->password;
    job.limits = limits();
    job.outDir = work.path();
    // Always on a worker: neither the archive's size nor the sizes its entries
    // state tell how long reading data.json takes.
    auto extracting = runHeavy(extractBackupZip, std::move(job), true);
    auto input = std::make_shared<RestoreInput>();
    input->extracted = co_await std::move(extracting);

    input->plan = readPlan(input->extracted);
    const Plan& plan = input->plan;
    BackupRestoreSummary& summary = args->summary;
    summary.scope = plan.scope;
    summary.menus = static_cast<int>(plan.menus.size());
    summary.contents = static_cast<int>(plan.contents.size()) + plan.codeListEntries;
    summary.feedback = static_cast<int>(plan.feedback.size());
    co_await applyRestore(std::move(input), &summary);
    MenuRepository::invalidateCache();
    ContentRepository::invalidateCache();
}

} // namespace

void setBackupRestoreLimits(const BackupRestoreLimits& l)
{
    ServiceRegistry::add(QStringLiteral("BackupRestoreLimits"), [] { limits() = BackupRestoreLimits(); });
    limits() = l;
}

void setBackupDataReadHook(std::function<void()> hook)
{
    ServiceRegistry::add(QStringLiteral("BackupDataReadHook"), [] { dataReadHook() = nullptr; });
    dataReadHook() = std::move(hook);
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
