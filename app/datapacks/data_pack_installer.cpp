#include "datapacks/data_pack_installer.h"

#include "core/app_errors.h"
#include "core/gzip.h"
#include "core/record_time.h"
#include "core/run_heavy.h"
#include "core/storage_error.h"
#include "datapacks/pack_json.h"
#include "datapacks/pack_lines.h"
#include "reference/document_sweep.h"
#include "reference/pack_mark.h"
#include "storage/box.h"

#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rudo {

namespace {

// Compressed bytes decompressed at a time.
constexpr qsizetype kGunzipSlice = 8192;
// The bytes of document files staged on a worker in one go, at most (a larger
// file goes alone).
constexpr qint64 kDocumentRoundBytes = 16 * 1024 * 1024;

[[noreturn]] void fail(const char* message) { throw FormatError(QString::fromUtf8(message)); }

const char* const kBadLine = "Veri paketi bozuk: geçersiz satır.";
const char* const kNotObject = "Veri paketi bozuk: satır bir nesne değil.";
const char* const kNotPack = "Bu bir RUDO veri paketi değil.";
const char* const kNotDelta = "Bu bir RUDO fark paketi değil.";
const char* const kWrongFrom = "Fark paketi bu cihazdaki sürüm için değil; uygulanmadı.";
const char* const kNoResult = "Fark paketi bozuk: sonuç sayıları yok.";
const char* const kExtraAsMain = "Bu bir EK pakettir; ana paket olarak kurulamaz (mevcut veriyi silerdi).";
const char* const kWrongScope = "Ek paket bu menüye ait değil ya da ek paket değil; kurulmadı.";
const char* const kBadDigest = "Veri paketi bozuk: belge dosyası sağlama toplamı tutmuyor.";
const char* const kRemoteIncomplete = "Veri paketi bozuk: belge künyesi eksik.";
const char* const kBadDocumentId = "Veri paketi bozuk: geçersiz belge kimliği.";
const char* const kBadBase64 = "Veri paketi bozuk: belge dosyasının base64 metni geçersiz.";
const char* const kEmpty = "Veri paketi boş.";
const char* const kDeltaCounts = "Fark paketi eksik: kayıt sayıları başlıkla uyuşmuyor; hiçbir kayıt silinmedi.";
const char* const kFullCounts = "Veri paketi eksik: kayıt sayıları başlıkla uyuşmuyor; hiçbir kayıt silinmedi.";
const char* const kExtraCounts = "Ek paket eksik: kayıt sayıları başlıkla uyuşmuyor; hiçbir kayıt silinmedi.";
const char* const kDeltaResult = "Fark paketi uygulandı ama kayıt sayıları beklenenle tutmuyor; tam paket gerekli.";

const char* const kLineWhere = "Veri paketi satırı";
const char* const kHeaderWhere = "Veri paketi başlığı";

[[noreturn]] void typeError(const char* where, const char* key, const char* expected)
{
    throw FormatError(QStringLiteral("%1 bozuk: \"%2\" %3 değil.")
                          .arg(QString::fromUtf8(where), QString::fromUtf8(key), QString::fromUtf8(expected)));
}

QString installerTextOf(const Record& value) { return QString::fromStdString(value.get_ref<const std::string&>()); }

// The value under a key, nullptr when the key is missing.
const Record* find(const Record& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// The text under a key of a record line's value; any other value fails.
QString requiredText(const Record& map, const char* key)
{
    const Record* v = find(map, key);
    if (!v || !v->is_string())
        typeError(kLineWhere, key, "bir metin");
    return installerTextOf(*v);
}

void requireObject(const Record& value, const char* key)
{
    if (!value.is_object())
        typeError(kLineWhere, key, "bir nesne");
}

// A list of texts; any other value fails.
std::vector<QString> textList(const Record& value, const char* key)
{
    if (!value.is_array())
        typeError(kLineWhere, key, "bir metin listesi");
    std::vector<QString> out;
    out.reserve(value.size());
    for (const Record& element : value) {
        if (!element.is_string())
            typeError(kLineWhere, key, "bir metin listesi");
        out.push_back(installerTextOf(element));
    }
    return out;
}

// A number under a key as a whole number, `fallback` when missing or null.
qint64 installerNumberOr(const Record& map, const char* key, qint64 fallback, const char* where)
{
    const Record* v = find(map, key);
    if (!v || v->is_null())
        return fallback;
    if (!v->is_number())
        typeError(where, key, "bir sayı");
    return wholeNumber(*v);
}

void requireSafeDocumentId(const QString& id)
{
    if (!isSafeStoredId(id))
        fail(kBadDocumentId);
}

QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Standard base64, refusing any character outside the alphabet (Qt's default
// would skip it and yield other bytes).
QByteArray strictBase64(const std::string& text)
{
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), qsizetype(text.size())),
                                                  QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        fail(kBadBase64);
    return std::move(decoded.decoded);
}

// The number of UTF-16 code units of valid UTF-8 text (the line length the
// format counts in characters).
qsizetype utf16Length(QByteArrayView utf8)
{
    qsizetype n = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            n += b >= 0xF0 ? 2 : 1;
    }
    return n;
}

// Pending records of one kind (id → value, a later value replacing an earlier).
struct Batch {
    std::vector<std::pair<BoxKey, Record>> entries;

    // The pending value of the id, or nullptr. `seenBefore`: the id occurred
    // on an earlier line, so it may be pending.
    Record* pending(const QString& id, bool seenBefore)
    {
        if (!seenBefore)
            return nullptr;
        const auto same = std::find_if(entries.begin(), entries.end(),
                                       [&](const auto& entry) { return entry.first.text() == id; });
        return same == entries.end() ? nullptr : &same->second;
    }
    void put(const QString& id, Record value, bool seenBefore)
    {
        if (Record* same = pending(id, seenBefore)) {
            *same = std::move(value);
            return;
        }
        if (entries.empty())
            entries.reserve(size_t(kInstallBatch));
        entries.emplace_back(BoxKey(id), std::move(value));
    }
    bool full() const { return entries.size() >= size_t(kInstallBatch); }
};

// Adds the id; true when it was there already.
bool addSeen(QSet<QString>& seen, const QString& id)
{
    const qsizetype before = seen.size();
    seen.insert(id);
    return seen.size() == before;
}

template <typename Pred>
std::vector<BoxKey> keysWhere(const Box& box, Pred keep)
{
    std::vector<BoxKey> out;
    for (const BoxKey& key : box.keys())
        if (keep(key.toString()))
            out.push_back(key);
    return out;
}

template <typename Pred>
std::vector<BoxKey> idsWhere(const std::vector<QString>& ids, Pred keep)
{
    std::vector<BoxKey> out;
    for (const QString& id : ids)
        if (keep(id))
            out.emplace_back(id);
    return out;
}

// The menu a stored content value hangs under; nothing for a value without one.
std::optional<QString> menuOfContent(const Record& value)
{
    if (!value.is_object())
        return std::nullopt;
    const Record* menu = find(value, "menuNodeId");
    if (!menu || !menu->is_string())
        return std::nullopt;
    return installerTextOf(*menu);
}

// A document file of the pack: the name claimed for it, and its bytes.
struct PendingFile {
    QString name;
    QByteArray bytes;
};

// Document files of the pack (id → file), to be staged in one go.
struct StageJob {
    QString folder;
    std::map<QString, PendingFile> files;
};

// On a worker: every box of an install forced to disk.
void flushInstalledBoxes(const std::vector<std::shared_ptr<Box>>& boxes)
{
    for (const std::shared_ptr<Box>& box : boxes)
        box->flush();
}

// On a worker: each file written under its temporary name and forced to disk.
// A failure removes the files staged so far and releases every name.
std::vector<DocumentBlobStore::StagedFile> stageDocumentFiles(StageJob job)
{
    std::vector<DocumentBlobStore::StagedFile> staged;
    staged.reserve(job.files.size());
    auto next = job.files.begin();
    try {
        for (; next != job.files.end(); ++next)
            staged.push_back(
                DocumentBlobStore::stageFile(job.folder, next->first, next->second.name, next->second.bytes));
    } catch (...) {
        DocumentBlobStore::discardStaged(job.folder, staged);
        // The failed one released its own name.
        for (++next; next != job.files.end(); ++next)
            DocumentBlobStore::releaseFileName(job.folder, next->second.name);
        throw;
    }
    return staged;
}

struct DeltaResults {
    qint64 menus = -1;
    qint64 contents = -1;
    qint64 codes = -1;
    qint64 drugs = -1;
};

enum class Mode { full, delta, extra };

// One run's working sets and the handling of each decoded line.
class Installer {
public:
    Installer(std::shared_ptr<Box> codeLists, std::shared_ptr<Box> contents, std::shared_ptr<Box> drugs,
              std::shared_ptr<Box> drugMeta, DocumentBlobStore blobs, std::shared_ptr<Box> menus,
              DataPackProgress progress, QSet<QString> keptRoots, std::shared_ptr<Box> versions,
              DataPackInstallMode mode)
        : m_codeLists(std::move(codeLists)), m_contents(std::move(contents)), m_drugs(std::move(drugs)),
          m_drugMeta(std::move(drugMeta)), m_blobs(std::move(blobs)), m_menus(std::move(menus)),
          m_progress(std::move(progress)), m_keptRoots(std::move(keptRoots)), m_versions(std::move(versions)),
          m_deltaFrom(std::move(mode.deltaFrom)), m_scopeRoot(std::move(mode.scopeRoot)),
          m_beforeFirstWrite(std::move(mode.beforeFirstWrite)), m_keepLocal(mode.keepLocal)
    {
        if (m_deltaFrom && m_scopeRoot)
            throw ArgumentError(QStringLiteral("Veri paketi kurulamadı: fark ve ek kipi birlikte verildi."));
        if (m_deltaFrom && m_keepLocal)
            throw ArgumentError(
                QStringLiteral("Veri paketi kurulamadı: fark paketi yerel kayıtları koruyarak kurulmaz."));
        m_mode = m_deltaFrom ? Mode::delta : m_scopeRoot ? Mode::extra : Mode::full;
    }

    // The names of files never staged (a failed install) are released.
    ~Installer()
    {
        if (m_blobs.folder())
            for (const auto& [id, pending] : m_pendingFiles)
                DocumentBlobStore::releaseFileName(*m_blobs.folder(), pending.name);
    }
    Installer(const Installer&) = delete;
    Installer& operator=(const Installer&) = delete;

    // The protected menus and contents and the extra's scope, before any byte
    // of the pack is read.
    void prepare()
    {
        for (const QString& root : std::as_const(m_keptRoots)) {
            QSet<QString> branch = menuDescendants(*m_menus, root);
            branch.remove(root);
            m_protectedMenus.unite(branch);
        }
        m_protectedMenus.unite(localDraftMenus(*m_menus));
        if (!m_protectedMenus.isEmpty() || !m_keptRoots.isEmpty()) {
            for (const BoxKey& key : m_contents->keys()) {
                const auto value = m_contents->get(key);
                const auto menu = value ? menuOfContent(*value) : std::nullopt;
                if (menu && (m_protectedMenus.contains(*menu) || m_keptRoots.contains(*menu)))
                    m_protectedContents.insert(key.toString());
            }
        }
        if (m_mode == Mode::extra) {
            m_scope = menuDescendants(*m_menus, *m_scopeRoot);
            m_scope.insert(*m_scopeRoot);
        }
    }

    // A line of fewer than kLargeLineChars characters that is not blank.
    void line(QByteArrayView text)
    {
        std::optional<Record> value = parsePackJson(std::string_view(text.data(), size_t(text.size())));
        if (!value)
            fail(kBadLine);
        decoded(std::move(*value), std::nullopt, {});
    }

    // A long line decoded on the worker.
    void large(LargeLine line)
    {
        if (line.failed)
            fail(kBadLine);
        decoded(std::move(line.value), std::move(line.bytes), std::move(line.sha256));
    }

    // Writes what is pending and deletes the stale records (finishRecords),
    // then forces every box to disk (on a worker: after a large install that
    // writes out hundreds of megabytes), then collects the document files no
    // record names any more (finish).
    void finishRecords()
    {
        if (!m_header)
            fail(kEmpty);
        flush(*m_menus, m_menuBatch);
        flush(*m_contents, m_contentBatch);
        flush(*m_drugs, m_drugBatch);
        flush(*m_codeLists, m_codeBatch);
        if (m_versions)
            flush(*m_versions, m_versionBatch);

        switch (m_mode) {
        case Mode::delta:
            checkDeltaCounts();
            deleteDelta();
            checkDeltaResults();
            break;
        case Mode::full:
            checkFullCounts();
            if (m_keepLocal)
                deleteKeepingLocal(nullptr);
            else
                deleteFull();
            break;
        case Mode::extra:
            checkExtraCounts();
            if (m_keepLocal)
                deleteKeepingLocal(&m_scope);
            else
                deleteExtra();
            break;
        }
    }

    std::vector<std::shared_ptr<Box>> boxes() const
    {
        std::vector<std::shared_ptr<Box>> out{m_menus, m_contents, m_drugs, m_drugMeta, m_codeLists, m_blobs.box()};
        if (m_versions)
            out.push_back(m_versions);
        return out;
    }

    DataPackInstallSummary finish()
    {
        collectUnnamedFiles();
        if (m_progress)
            m_progress(m_expected, m_expected);
        return DataPackInstallSummary{*m_header, m_seenMenus.size(), m_seenContents.size(), m_seenDrugs.size(),
                                      rewrittenBoxes()};
    }

    // See DataPackInstallSummary::rewrittenBoxes.
    QStringList rewrittenBoxes() const
    {
        QStringList out;
        const bool drugList = m_mode == Mode::full && m_header->drugs > 0;
        if (m_mode == Mode::full) {
            out << m_menus->name() << m_contents->name() << m_codeLists->name() << m_blobs.box()->name();
            if (m_versions)
                out << m_versions->name();
            if (drugList)
                out << m_drugs->name();
        }
        if (m_mode != Mode::extra && (drugList || m_drugMetaWritten))
            out << m_drugMeta->name();
        return out;
    }

    // Whether the pending documents are to be written now.
    bool documentsDue() const { return m_documentBatch.full() || m_pendingFileBytes >= kDocumentRoundBytes; }

    // Writes the pending documents: their files are staged on a worker, then
    // placed (one folder sync), and only then the records naming them are
    // written, unsynced like every batch of the install.
    QCoro::Task<> writeDocuments()
    {
        if (!m_pendingFiles.empty()) {
            StageJob job{*m_blobs.folder(), std::exchange(m_pendingFiles, {})};
            m_pendingFileBytes = 0;
            const std::vector<DocumentBlobStore::StagedFile> staged = co_await runHeavy(&stageDocumentFiles,
                                                                                        std::move(job), true);
            m_blobs.placeStagedFiles(staged);
        }
        flush(*m_blobs.box(), m_documentBatch);
    }

    // The document files that no record names any more, to be deleted now that
    // the install is on the disk.
    std::vector<QString> takeUnnamedFiles() { return std::exchange(m_unnamedFiles, {}); }

private:
    // Called before every write to a box: the first one is announced to the
    // caller (which marks the install as begun) before it is made.
    void writing()
    {
        if (m_wrote)
            return;
        if (m_beforeFirstWrite)
            m_beforeFirstWrite();
        m_wrote = true;
    }

    // Writes the batch with one put-all and empties it. The install forces
    // its boxes to disk once, at its end, not batch by batch.
    void flush(Box& box, Batch& batch)
    {
        if (batch.entries.empty())
            return;
        writing();
        box.putAllUnsynced(batch.entries);
        batch.entries.clear();
    }

    // Deletes the keys the box holds, with one write.
    void removeKeys(Box& box, const std::vector<BoxKey>& keys)
    {
        if (std::none_of(keys.begin(), keys.end(), [&](const BoxKey& key) { return box.containsKey(key); }))
            return;
        writing();
        box.removeAll(keys);
    }

    void decoded(Record value, std::optional<QByteArray> bytes, QByteArray digest)
    {
        if (!value.is_object())
            fail(kNotObject);
        if (!m_header) {
            readHeader(value);
            return;
        }
        record(value, std::move(bytes), std::move(digest));
        ++m_lines;
        if (m_expected >= 1 && m_lines % kProgressEvery == 0 && m_progress)
            m_progress(m_lines, m_expected);
    }

    void readHeader(const Record& map)
    {
        const Record* format = find(map, "format");
        const std::string formatText = format && format->is_string() ? format->get<std::string>() : std::string();
        if (m_mode == Mode::delta) {
            if (formatText != "rudo-data-pack-delta")
                fail(kNotDelta);
            const Record* from = find(map, "from");
            if (!from || !from->is_string() || installerTextOf(*from) != *m_deltaFrom)
                fail(kWrongFrom);
            const Record* result = find(map, "result");
            if (!result || !result->is_object())
                fail(kNoResult);
            m_results.menus = installerNumberOr(*result, "menus", -1, kHeaderWhere);
            m_results.contents = installerNumberOr(*result, "contents", -1, kHeaderWhere);
            m_results.codes = installerNumberOr(*result, "codes", -1, kHeaderWhere);
            m_results.drugs = installerNumberOr(*result, "drugs", -1, kHeaderWhere);
            m_expectedDeletes = installerNumberOr(map, "deletes", -1, kHeaderWhere);
        } else if (formatText != "rudo-data-pack") {
            fail(kNotPack);
        }
        DataPackHeader header = DataPackHeader::fromMap(map);
        if (m_mode != Mode::extra && header.id)
            fail(kExtraAsMain);
        if (m_mode == Mode::extra && header.root != m_scopeRoot)
            fail(kWrongScope);
        // Each count bounded so that the sum of any header cannot overflow.
        const auto bounded = [](qint64 n) { return std::clamp<qint64>(n, -(qint64(1) << 60), qint64(1) << 60); };
        m_expected = bounded(header.menus) + bounded(header.contents) + bounded(header.drugs) + bounded(header.codes);
        // Room for the ids the header announces (bounded: the header is input).
        const auto room = [](qint64 n) { return qsizetype(std::clamp<qint64>(n, 0, 1 << 20)); };
        m_seenMenus.reserve(room(header.menus));
        m_seenContents.reserve(room(header.contents));
        m_seenDrugs.reserve(room(header.drugs));
        m_seenCodes.reserve(room(header.codes));
        m_header = std::move(header);
    }

    void record(Record& line, std::optional<QByteArray> bytes, QByteArray digest)
    {
        const Record* kindValue = find(line, "k");
        if (!kindValue || !kindValue->is_string())
            return;
        const std::string& kind = kindValue->get_ref<const std::string&>();
        Record v;
        if (const auto it = line.find("v"); it != line.end())
            v = std::move(*it);

        if (kind == "m" || kind == "c" || kind == "d") {
            requireObject(v, "v");
            const QString id = requiredText(v, kind == "d" ? "barcode" : "id");
            Batch& batch = kind == "m" ? m_menuBatch : kind == "c" ? m_contentBatch : m_drugBatch;
            const bool again = addSeen(kind == "m" ? m_seenMenus : kind == "c" ? m_seenContents : m_seenDrugs, id);
            if (kind != "d") {
                if (m_keepLocal
                    && keptAsLocal(kind == "m" ? *m_menus : *m_contents, kind == "m" ? m_localMenus : m_localContents,
                                   id, again))
                    return;
                setPackMark(v);
            }
            batch.put(id, std::move(v), again);
            if (batch.full())
                flush(kind == "m" ? *m_menus : kind == "c" ? *m_contents : *m_drugs, batch);
        } else if (kind == "x") {
            requireObject(v, "v");
            const QString menu = requiredText(v, "m");
            Record list = find(v, "e") ? std::move(v["e"]) : Record();
            textList(list, "e");
            const bool again = addSeen(m_seenCodes, menu);
            if (m_keepLocal) {
                if (menuIsLocal(menu))
                    return;
                dropLocalEntries(list);
            }
            m_codeBatch.put(menu, std::move(list), again);
            if (m_codeBatch.full())
                flush(*m_codeLists, m_codeBatch);
        } else if (kind == "v") {
            requireObject(v, "v");
            const QString id = requiredText(v, "id");
            const bool again = addSeen(m_seenVersions, id);
            // Note versions are only added where none are kept: a list may
            // hold the pharmacist's own earlier texts.
            if (m_keepLocal && m_versions && !again && m_versions->containsKey(id))
                m_keptVersions.insert(id);
            if (m_versions && !m_keptVersions.contains(id)) {
                m_versionBatch.put(id, find(v, "list") ? std::move(v["list"]) : Record(), again);
                if (m_versionBatch.full())
                    flush(*m_versions, m_versionBatch);
            }
        } else if (kind == "dm") {
            writing();
            m_drugMeta->putAllUnsynced({{BoxKey(QStringLiteral("meta")), std::move(v)}});
            m_drugMetaWritten = true;
        } else if (kind == "del") {
            if (m_mode != Mode::delta)
                return;
            requireObject(v, "v");
            const QString type = requiredText(v, "t");
            const Record* ids = find(v, "ids");
            std::vector<QString> list = textList(ids ? *ids : Record(), "ids");
            if (type == QLatin1String("f") || type == QLatin1String("fr"))
                for (const QString& id : list)
                    requireSafeDocumentId(id);
            m_deleteTotal += qint64(list.size());
            auto& target = m_deletes[type];
            target.insert(target.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
        } else if (kind == "f") {
            document(v, std::move(bytes), std::move(digest));
        } else if (kind == "fr") {
            remoteDocument(v);
        }
    }

    void document(const Record& v, std::optional<QByteArray> workerBytes, QByteArray workerDigest)
    {
        requireObject(v, "v");
        const QString id = requiredText(v, "id");
        requireSafeDocumentId(id);
        QByteArray bytes;
        if (workerBytes) {
            bytes = std::move(*workerBytes);
        } else {
            const Record* b64 = find(v, "b64");
            if (!b64 || !b64->is_string())
                typeError(kLineWhere, "b64", "bir metin");
            bytes = strictBase64(b64->get_ref<const std::string&>());
            workerDigest.clear();
        }
        std::optional<std::string> given;
        if (const Record* sha = find(v, "sha256"); sha && !sha->is_null()) {
            if (!sha->is_string())
                typeError(kLineWhere, "sha256", "bir metin");
            given = sha->get<std::string>();
        }
        std::optional<std::string> actual;
        if (given || !workerDigest.isEmpty())
            actual = (workerDigest.isEmpty() ? sha256Hex(bytes) : workerDigest).toStdString();
        // The format fixes lower-case hex: the comparison is exact.
        if (given && *given != *actual)
            fail(kBadDigest);
        const bool again = addSeen(m_seenDocuments, id);

        Record stored = Record::object();
        const Record* name = find(v, "name");
        stored["name"] = name ? *name : Record();
        stored["size"] = qint64(bytes.size());
        stored["sha256"] = given ? *given : actual ? *actual : sha256Hex(bytes).toStdString();
        if (const Record* text = find(v, "text");
            text && text->is_string() && !text->get_ref<const std::string&>().empty())
            stored["text"] = *text;
        stored["addedAt"] = nowLocalIso().toStdString();
        if (m_blobs.folder()) {
            // A file of its own: the one the document has so far stays as it
            // is until the install is on the disk, and goes then.
            const QString name = queueFile(id, std::move(bytes));
            if (const std::optional<QString> before = namedFileSoFar(id, again); before && *before != name)
                m_checkFiles.emplace_back(id, *before);
            stored["file"] = name.toStdString();
        } else {
            stored["bytes"] = bytesValue(bytes);
        }
        m_documentBatch.put(id, std::move(stored), again);
    }

    // The file waits for the next round under a name that no file has; an
    // earlier file of the same id waiting in this round is replaced (and its
    // name kept). Yields the name.
    QString queueFile(const QString& id, QByteArray bytes)
    {
        auto slot = m_pendingFiles.find(id);
        if (slot == m_pendingFiles.end()) {
            const QString name = DocumentBlobStore::claimFileName(*m_blobs.folder(), id);
            slot = m_pendingFiles.emplace(id, PendingFile{name, {}}).first;
        }
        m_pendingFileBytes += bytes.size() - slot->second.bytes.size();
        slot->second.bytes = std::move(bytes);
        return slot->second.name;
    }

    // The name of the file the document names so far (pending or stored); a
    // stored record that cannot be read names none.
    std::optional<QString> namedFileSoFar(const QString& id, bool seenBefore)
    {
        if (const Record* same = m_documentBatch.pending(id, seenBefore))
            return DocumentBlobStore::namedFileName(id, *same);
        return m_blobs.storedFileName(id);
    }

    // The document as the install leaves it so far: the pending record, else
    // the stored one.
    std::optional<Record> currentDocument(const QString& id, bool seenBefore)
    {
        if (const Record* same = m_documentBatch.pending(id, seenBefore))
            return *same;
        return m_blobs.raw(id);
    }

    void remoteDocument(const Record& v)
    {
        requireObject(v, "v");
        const QString id = requiredText(v, "id");
        requireSafeDocumentId(id);
        const Record* sha = find(v, "sha256");
        const Record* url = find(v, "url");
        if (!sha || !sha->is_string() || !url || !url->is_string())
            fail(kRemoteIncomplete);
        const qint64 size = installerNumberOr(v, "size", 0, kLineWhere);
        const bool again = addSeen(m_seenDocuments, id);

        Record meta = Record::object();
        const Record* name = find(v, "name");
        meta["name"] = name ? *name : Record();
        meta["size"] = size;
        meta["sha256"] = *sha;
        if (const Record* text = find(v, "text");
            text && text->is_string() && !text->get_ref<const std::string&>().empty())
            meta["text"] = *text;
        meta["addedAt"] = nowLocalIso().toStdString();
        meta["url"] = *url;
        const std::optional<Record> current = currentDocument(id, again);
        Record next = DocumentBlobStore::remoteRecord(current, meta);
        // A file of other content is no longer named: it goes at the end.
        if (const auto before = current ? DocumentBlobStore::namedFileName(id, *current) : std::nullopt;
            before && !next.contains("file"))
            m_checkFiles.emplace_back(id, *before);
        m_documentBatch.put(id, std::move(next), again);
    }

    // ---- the pharmacist's records (keepLocal) ----

    // Whether the stored record of the id is the pharmacist's: it stays as it
    // is and the pack's record of that id is left out. Decided at the id's
    // first line; an unreadable record counts as the pharmacist's.
    static bool keptAsLocal(const Box& box, QSet<QString>& local, const QString& id, bool again)
    {
        if (local.contains(id))
            return true;
        if (again)
            return false;
        if (isLocalRecord(box, id)) {
            local.insert(id);
            return true;
        }
        return false;
    }

    // The box holds the id and its record carries no fitting pack mark.
    static bool isLocalRecord(const Box& box, const QString& id)
    {
        std::optional<Record> stored;
        try {
            stored = box.get(id);
        } catch (const StorageError&) {
            return true;
        }
        return stored && !hasFittingPackMark(*stored);
    }

    // The menu is the pharmacist's: kept at its line, or stored unmarked and
    // not yet written by this install.
    bool menuIsLocal(const QString& id) const
    {
        if (m_localMenus.contains(id))
            return true;
        return !m_seenMenus.contains(id) && isLocalRecord(*m_menus, id);
    }

    // Leaves out of a code list (id, text, id, text, ...) the entries the
    // pharmacist turned into notes of their own (a content record of the
    // entry's id that is the pharmacist's).
    void dropLocalEntries(Record& list) const
    {
        Record kept = Record::array();
        for (size_t i = 0; i < list.size(); i += 2) {
            const QString id = installerTextOf(list[i]);
            if (i + 1 < list.size() && m_contents->containsKey(id) && isLocalRecord(*m_contents, id))
                continue;
            kept.push_back(std::move(list[i]));
            if (i + 1 < list.size())
                kept.push_back(std::move(list[i + 1]));
        }
        list = std::move(kept);
    }

    // The parent of a stored menu, or nothing.
    std::optional<QString> parentOf(const QString& menu) const
    {
        std::optional<Record> stored;
        try {
            stored = m_menus->get(menu);
        } catch (const StorageError&) {
            return std::nullopt;
        }
        if (!stored || !stored->is_object())
            return std::nullopt;
        const Record* parent = find(*stored, "parentId");
        if (!parent || !parent->is_string())
            return std::nullopt;
        return installerTextOf(*parent);
    }

    // The deletions of a full (scope null) or extra install that keeps the
    // pharmacist's records: only records as a pack wrote them go, and no menu
    // above a record of the pharmacist's; code lists go with their pack menus.
    void deleteKeepingLocal(const QSet<QString>* scope)
    {
        // The menus that stay for the pharmacist's records: their own menus
        // and the menus their contents hang under, with every menu above.
        QSet<QString> held;
        std::vector<BoxKey> contents;
        for (const BoxKey& key : m_contents->keys()) {
            const QString id = key.toString();
            const bool seenPack = m_seenContents.contains(id) && !m_localContents.contains(id);
            if (seenPack || m_protectedContents.contains(id))
                continue;
            std::optional<Record> value;
            try {
                value = m_contents->get(key);
            } catch (const StorageError&) {
                continue; // unreadable: it stays, and so may its menu
            }
            if (!value)
                continue;
            const std::optional<QString> menu = menuOfContent(*value);
            const bool local = m_localContents.contains(id) || !hasFittingPackMark(*value);
            if (local) {
                if (menu)
                    held.insert(*menu);
                continue;
            }
            if (scope && !(menu && scope->contains(*menu)))
                continue;
            contents.push_back(key);
        }

        std::vector<QString> candidates;
        for (const BoxKey& key : m_menus->keys()) {
            const QString id = key.toString();
            if (m_localMenus.contains(id)) {
                held.insert(id);
                continue;
            }
            if (m_seenMenus.contains(id) || m_protectedMenus.contains(id))
                continue;
            if (isLocalRecord(*m_menus, id)) {
                held.insert(id);
                continue;
            }
            if (scope && (!scope->contains(id) || id == *m_scopeRoot))
                continue;
            candidates.push_back(id);
        }
        // Every menu above a held one is held too (a parent cycle ends the walk).
        QSet<QString> above;
        for (const QString& id : std::as_const(held)) {
            std::optional<QString> parent = parentOf(id);
            while (parent && !above.contains(*parent) && !held.contains(*parent)) {
                above.insert(*parent);
                parent = parentOf(*parent);
            }
        }
        held.unite(above);

        QSet<QString> goneMenus;
        std::vector<BoxKey> menus;
        for (const QString& id : candidates) {
            if (held.contains(id))
                continue;
            goneMenus.insert(id);
            menus.emplace_back(id);
        }

        // A code list goes with its pack menu, or when its pack menu stays
        // without one; a list of the pharmacist's menu, or of a menu not on
        // the device, stays.
        std::vector<BoxKey> lists;
        for (const BoxKey& key : m_codeLists->keys()) {
            const QString id = key.toString();
            if (m_seenCodes.contains(id) || m_protectedMenus.contains(id) || held.contains(id))
                continue;
            if (scope && !scope->contains(id))
                continue;
            if (goneMenus.contains(id) || (m_menus->containsKey(id) && !isLocalRecord(*m_menus, id)))
                lists.push_back(key);
        }

        removeMenusLast(contents, menus, lists);
        if (m_mode == Mode::full && m_header->drugs > 0)
            removeKeys(*m_drugs, unseenKeys(*m_drugs, m_seenDrugs, {}));
    }

    // ---- count checks: nothing is deleted before they pass ----

    bool mainCountsMatch() const
    {
        return m_header->menus == m_seenMenus.size() && m_header->contents == m_seenContents.size()
               && m_header->codes == m_seenCodes.size();
    }

    void checkDeltaCounts() const
    {
        if (!mainCountsMatch() || m_header->drugs != m_seenDrugs.size() || m_header->files != m_seenDocuments.size()
            || m_deleteTotal != m_expectedDeletes)
            fail(kDeltaCounts);
    }

    void checkFullCounts() const
    {
        if (!mainCountsMatch() || m_header->drugs != m_seenDrugs.size()
            || (m_header->filesCounted && m_header->files != m_seenDocuments.size()))
            fail(kFullCounts);
    }

    void checkExtraCounts() const
    {
        if (!mainCountsMatch())
            fail(kExtraCounts);
    }

    // ---- deletions ----

    const std::vector<QString>& deletesOf(const QString& kind) const
    {
        static const std::vector<QString> none;
        const auto it = m_deletes.find(kind);
        return it == m_deletes.end() ? none : it->second;
    }

    void deleteDelta()
    {
        const auto notProtectedMenu = [&](const QString& id) { return !m_protectedMenus.contains(id); };
        const auto notProtectedContent = [&](const QString& id) { return !m_protectedContents.contains(id); };
        removeKeys(*m_menus, idsWhere(deletesOf(QStringLiteral("m")), notProtectedMenu));
        removeKeys(*m_contents, idsWhere(deletesOf(QStringLiteral("c")), notProtectedContent));
        removeKeys(*m_codeLists, idsWhere(deletesOf(QStringLiteral("x")), notProtectedMenu));
        if (m_versions)
            removeKeys(*m_versions, idsWhere(deletesOf(QStringLiteral("v")), notProtectedContent));
        removeKeys(*m_drugs, idsWhere(deletesOf(QStringLiteral("d")), [](const QString&) { return true; }));
        std::vector<QString> documents = deletesOf(QStringLiteral("f"));
        const std::vector<QString>& remote = deletesOf(QStringLiteral("fr"));
        documents.insert(documents.end(), remote.begin(), remote.end());
        removeDocuments(documents);
    }

    // The records go in one write; their files only after the final flush, so
    // that no record ever names a missing file.
    void removeDocuments(const std::vector<QString>& ids)
    {
        std::vector<BoxKey> keys;
        keys.reserve(ids.size());
        for (const QString& id : ids) {
            if (!m_blobs.box()->containsKey(id))
                continue;
            keys.emplace_back(id);
            // An unreadable record names none: its file is swept once the record is gone.
            if (const std::optional<QString> name = m_blobs.storedFileName(id))
                m_checkFiles.emplace_back(id, *name);
        }
        removeKeys(*m_blobs.box(), keys);
    }

    // The files of m_checkFiles that their records (if any) no longer name.
    void collectUnnamedFiles()
    {
        if (!m_blobs.folder())
            return;
        QSet<QString> collected;
        for (const auto& [id, name] : m_checkFiles) {
            std::optional<Record> stored;
            try {
                stored = m_blobs.box()->get(id);
            } catch (const StorageError&) {
                continue; // unreadable: its file stays
            }
            if (stored && DocumentBlobStore::namedFileName(id, *stored) == name)
                continue;
            const QString path = *m_blobs.folder() + QLatin1Char('/') + name;
            if (!addSeen(collected, path))
                m_unnamedFiles.push_back(path);
        }
        m_checkFiles.clear();
    }

    void checkDeltaResults() const
    {
        const auto unprotected = [](const Box& box, const QSet<QString>& guarded) {
            qint64 n = 0;
            for (const BoxKey& key : box.keys())
                if (!guarded.contains(key.toString()))
                    ++n;
            return n;
        };
        const bool ok = m_results.menus == unprotected(*m_menus, m_protectedMenus)
                        && m_results.contents == unprotected(*m_contents, m_protectedContents)
                        && m_results.codes == unprotected(*m_codeLists, m_protectedMenus)
                        && (m_results.drugs == 0 || m_results.drugs == m_drugs->length());
        if (!ok)
            fail(kDeltaResult);
    }

    // The keys of the box that the pack did not hold and that are not guarded.
    // Every id the pack held was written: a box holding no more keys than
    // that has nothing else (an install into empty boxes skips the walk).
    static std::vector<BoxKey> unseenKeys(const Box& box, const QSet<QString>& seen, const QSet<QString>& guarded)
    {
        if (box.length() <= seen.size())
            return {};
        return keysWhere(box, [&](const QString& id) { return !seen.contains(id) && !guarded.contains(id); });
    }

    void deleteFull()
    {
        removeKeys(*m_menus, unseenKeys(*m_menus, m_seenMenus, m_protectedMenus));
        removeKeys(*m_contents, unseenKeys(*m_contents, m_seenContents, m_protectedContents));
        removeKeys(*m_codeLists, unseenKeys(*m_codeLists, m_seenCodes, m_protectedMenus));
        if (m_header->filesCounted) {
            QSet<QString> keptFiles;
            for (const QString& id : std::as_const(m_protectedContents)) {
                const auto value = m_contents->get(id);
                if (!value || !value->is_object())
                    continue;
                if (const Record* file = find(*value, "fileId"); file && file->is_string())
                    keptFiles.insert(installerTextOf(*file));
            }
            std::vector<QString> gone;
            for (const QString& id : m_blobs.keys())
                if (!m_seenDocuments.contains(id) && !keptFiles.contains(id))
                    gone.push_back(id);
            removeDocuments(gone);
        }
        if (m_versions)
            removeKeys(*m_versions, unseenKeys(*m_versions, m_seenVersions, m_protectedContents));
        if (m_header->drugs > 0)
            removeKeys(*m_drugs, unseenKeys(*m_drugs, m_seenDrugs, {}));
    }

    // Deletes the stale code lists and contents before the menus they hang
    // under. Which of them go is told by those menus (whether a menu is on the
    // device, is the pharmacist's, or lies in the extra's branch): an install
    // cut short after any of these writes leaves every menu that decided it,
    // so that the next install finds the rest stale again.
    void removeMenusLast(const std::vector<BoxKey>& contents, const std::vector<BoxKey>& menus,
                         const std::vector<BoxKey>& lists)
    {
        removeKeys(*m_codeLists, lists);
        removeKeys(*m_contents, contents);
        removeKeys(*m_menus, menus);
    }

    void deleteExtra()
    {
        std::vector<BoxKey> items;
        for (const BoxKey& key : m_contents->keys()) {
            const QString id = key.toString();
            if (m_seenContents.contains(id) || m_protectedContents.contains(id))
                continue;
            const auto value = m_contents->get(key);
            const auto menu = value ? menuOfContent(*value) : std::nullopt;
            if (menu && m_scope.contains(*menu))
                items.push_back(key);
        }

        std::vector<BoxKey> menus;
        std::vector<BoxKey> lists;
        for (const QString& id : std::as_const(m_scope)) {
            if (m_seenMenus.contains(id) || m_protectedMenus.contains(id))
                continue;
            if (id != *m_scopeRoot && m_menus->containsKey(id))
                menus.emplace_back(id);
            if (!m_seenCodes.contains(id) && m_codeLists->containsKey(id))
                lists.emplace_back(id);
        }
        removeMenusLast(items, menus, lists);
    }

    std::shared_ptr<Box> m_codeLists;
    std::shared_ptr<Box> m_contents;
    std::shared_ptr<Box> m_drugs;
    std::shared_ptr<Box> m_drugMeta;
    DocumentBlobStore m_blobs;
    std::shared_ptr<Box> m_menus;
    DataPackProgress m_progress;
    QSet<QString> m_keptRoots;
    std::shared_ptr<Box> m_versions;
    std::optional<QString> m_deltaFrom;
    std::optional<QString> m_scopeRoot;
    std::function<void()> m_beforeFirstWrite;
    bool m_keepLocal = false;
    bool m_wrote = false;
    bool m_drugMetaWritten = false;
    Mode m_mode = Mode::full;

    QSet<QString> m_protectedMenus;
    QSet<QString> m_protectedContents;
    QSet<QString> m_scope;

    QSet<QString> m_seenMenus;
    QSet<QString> m_seenContents;
    QSet<QString> m_seenDrugs;
    QSet<QString> m_seenCodes;
    QSet<QString> m_seenDocuments;
    QSet<QString> m_seenVersions;
    // keepLocal: the ids whose stored records are the pharmacist's and stay.
    QSet<QString> m_localMenus;
    QSet<QString> m_localContents;
    QSet<QString> m_keptVersions;

    Batch m_menuBatch;
    Batch m_contentBatch;
    Batch m_drugBatch;
    Batch m_codeBatch;
    Batch m_versionBatch;
    Batch m_documentBatch;

    // The files of the pending documents: never more than the documents.
    std::map<QString, PendingFile> m_pendingFiles;
    qint64 m_pendingFileBytes = 0;
    // Files (document id, file name) that may no longer be named once the
    // install is done.
    std::vector<std::pair<QString, QString>> m_checkFiles;
    std::vector<QString> m_unnamedFiles;

    std::map<QString, std::vector<QString>> m_deletes;
    qint64 m_deleteTotal = 0;
    qint64 m_expectedDeletes = -1;
    DeltaResults m_results;

    std::optional<DataPackHeader> m_header;
    qint64 m_expected = 0;
    qint64 m_lines = 0;
};

} // namespace

// ---- file pieces ----

FileChunks::FileChunks(QString path) : m_path(std::move(path)) {}

FileChunks::~FileChunks() = default;

std::optional<QByteArrayView> FileChunks::next()
{
    if (m_done)
        return std::nullopt;
    if (!m_file) {
        m_file = std::make_unique<QFile>(m_path);
        if (!m_file->open(QIODevice::ReadOnly))
            throw StorageError(QStringLiteral("Veri paketi dosyası açılamadı: %1").arg(m_file->errorString()));
        m_buffer.resize(kDataPackChunkBytes);
    }
    const qint64 n = m_file->read(m_buffer.data(), kDataPackChunkBytes);
    if (n < 0)
        throw StorageError(QStringLiteral("Veri paketi dosyası okunamadı: %1").arg(m_file->errorString()));
    if (n == 0) {
        m_done = true;
        m_file->close();
        return std::nullopt;
    }
    return QByteArrayView(m_buffer.constData(), n);
}

// ---- the long-line worker ----

LargeLine decodeLargeLine(const QByteArray& line)
{
    LargeLine out;
    std::optional<Record> value = parsePackJson(std::string_view(line.constData(), size_t(line.size())));
    if (!value) {
        out.failed = true;
        return out;
    }
    out.value = std::move(*value);
    if (!out.value.is_object())
        return out;
    const auto kind = out.value.find("k");
    const auto v = out.value.find("v");
    if (kind == out.value.end() || *kind != "f" || v == out.value.end() || !v->is_object())
        return out;
    const auto b64 = v->find("b64");
    if (b64 == v->end() || !b64->is_string())
        return out;
    const std::string text = std::move(b64->get_ref<std::string&>());
    v->erase("b64");
    out.bytes = strictBase64(text);
    out.sha256 = sha256Hex(*out.bytes);
    return out;
}

// ---- the install ----

QCoro::Task<DataPackInstallSummary> installDataPack(std::unique_ptr<DataPackChunkSource> source,
                                                    std::shared_ptr<Box> codeLists, std::shared_ptr<Box> contents,
                                                    std::shared_ptr<Box> drugs, std::shared_ptr<Box> drugMeta,
                                                    DocumentBlobStore blobs, std::shared_ptr<Box> menus,
                                                    DataPackProgress progress, QSet<QString> keptRoots,
                                                    std::shared_ptr<Box> versions, DataPackInstallMode mode)
{
    // Files that no record names (left by a cut install, deletion or write)
    // go before anything is staged; the files of legacy paths stay.
    co_await sweepDocumentsFolder(blobs, contents);
    Installer run(std::move(codeLists), std::move(contents), std::move(drugs), std::move(drugMeta), std::move(blobs),
                  std::move(menus), std::move(progress), std::move(keptRoots), std::move(versions), std::move(mode));
    run.prepare();

    GunzipStream gunzip;
    StrictUtf8 utf8;
    LineSplitter lines;
    std::optional<QByteArrayView> piece;
    qsizetype at = 0;
    bool ended = false;
    while (!ended) {
        if (piece && at >= piece->size()) {
            // Lets the event loop run between pieces (progress, screens).
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            piece.reset();
        }
        if (!piece) {
            piece = source->next();
            at = 0;
        }
        QByteArray text;
        if (piece) {
            // A piece is decompressed in slices, so that the text being read
            // stays small (and in the processor's cache).
            const qsizetype n = std::min(kGunzipSlice, piece->size() - at);
            text = gunzip.feed(piece->sliced(at, n));
            at += n;
            utf8.check(text);
        } else {
            // A cut gzip stream or a cut UTF-8 sequence fails here, before the
            // pending batches are written and before any deletion.
            gunzip.finish();
            utf8.finish();
            // Ends the last line when it has no line end of its own.
            text = QByteArray(1, '\n');
            ended = true;
        }
        lines.feed(std::move(text));
        while (const std::optional<QByteArrayView> line = lines.next()) {
            if (isBlank(*line))
                continue;
            // A line has at most as many characters as bytes.
            if (line->size() < kLargeLineChars || utf16Length(*line) < kLargeLineChars) {
                run.line(*line);
            } else {
                QCoro::Task<LargeLine> work = runHeavy(&decodeLargeLine, line->toByteArray(), true);
                LargeLine decoded = co_await std::move(work);
                run.large(std::move(decoded));
            }
            if (run.documentsDue())
                co_await run.writeDocuments();
        }
    }
    co_await run.writeDocuments();
    run.finishRecords();
    co_await runHeavy(&flushInstalledBoxes, run.boxes(), true);
    DataPackInstallSummary summary = run.finish();
    std::vector<QString> unnamed = run.takeUnnamedFiles();
    co_await DocumentBlobStore::removeFilesAside(std::move(unnamed));
    co_return summary;
}

} // namespace rudo
