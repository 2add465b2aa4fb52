/*
 * Looks up product documents by barcode in a bundled index and downloads their PDFs to a local
 * folder. ensureLoaded starts a single background load that unpacks, parses and publishes the
 * index; until then lookups run against an empty one. A download checks the address, fetches the
 * body, checks that it looks like a PDF and stores it under a name derived from the address, by
 * which cihazdaki finds it later. The state sits behind a shared pointer so that running
 * coroutines can keep it alive on their own.
 */
#include "drugs/kub_repository.h"

#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/background_tasks.h"
#include "core/completer.h"
#include "core/gzip.h"
#include "core/mask_home_dir.h"
#include "core/record_fields.h"
#include "core/run_heavy.h"
#include "core/service_registry.h"
#include "core/storage_error.h"
#include "core/titck_site.h"
#include "system/http_fetch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <nlohmann/json.hpp>

#include <cmath>

namespace rudo {

namespace {

using Json = nlohmann::json;

const QString kBaglanti = QStringLiteral("Belge indirilemedi (bağlantı): ");
const QString kAdresDegil = QStringLiteral("Belge adresi TİTCK'nın https adresi değil.");
const QString kBaskaSayfa = QStringLiteral("TİTCK PDF yerine başka bir sayfa döndürdü; belge yenilenmiş olabilir.");
const QString kYenilenmis = QStringLiteral("TİTCK bu belgeyi yenilemiş olabilir (bağlantı artık geçersiz).");

// Assets larger than this are read on a background thread.
constexpr qsizetype kHeavyAssetBytes = 256 * 1024;

// The length is passed along, so a zero byte inside the text does not cut it short.
QString fromStd(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A cell's text form: null and an empty text are absent; numbers and other
// values count by their JSON text.
std::optional<QString> cellText(const Json& cell)
{
    if (cell.is_null())
        return std::nullopt;
    // A number such as 12 becomes "12" and true becomes "true"; strings are taken without their
    // JSON quotes.
    const QString text = cell.is_string() ? fromStd(cell.get_ref<const std::string&>()) : fromStd(cell.dump());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The row number of an entry: a number (fractions cut off) or an integer text.
std::optional<qint64> rowNumber(const Json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Within this bound, just under 2^53, a double holds every whole number exactly and the
        // conversion to qint64 cannot overflow. A value of 12.9 gives row 12.
        if (!std::isfinite(d) || std::abs(d) > 9e15)
            return std::nullopt;
        return qint64(std::trunc(d));
    }
    if (value.is_string()) {
        bool ok = false;
        // The whole text must be an integer once trimmed: " 12 " gives 12, while "12.5" gives no
        // row number.
        const qint64 n = fromStd(value.get_ref<const std::string&>()).trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// Text that cannot be parsed counts as no date instead of an error, so one bad date does not
// reject the whole index.
std::optional<QDate> dateOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QDateTime parsed = fields::parseIso(*text);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.date();
}

// A member of the index object; nothing when absent or null.
const Json* member(const Json& object, const char* key)
{
    // The pointer refers into the given object and is valid only as long as that object lives
    // unchanged.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

FormatError kubWrongType(const char* key, const char* expected)
{
    // Returned rather than thrown, so that the throw stays visible where the check is made.
    return FormatError(
        QStringLiteral("KÜB dizininde \"%1\" %2 değil.").arg(QString::fromUtf8(key), QString::fromUtf8(expected)));
}

} // namespace

// --- KubBelgesi ---

bool KubBelgesi::kontrolEdilmeli() const
{
    // These two kinds rest on weaker evidence, and their texts in eslesmeMetni ask the user to
    // check the product.
    return eslesme == QLatin1String("olcu") || eslesme == QLatin1String("marka");
}

QString KubBelgesi::eslesmeMetni() const
{
    if (eslesme == QLatin1String("ad"))
        return QStringLiteral("ürün adı aynı");
    if (eslesme == QLatin1String("olcu_etken"))
        return QStringLiteral("marka, doz ve etkin madde aynı");
    if (eslesme == QLatin1String("marka"))
        return QStringLiteral("yalnız marka (TİTCK'de bu markanın tek ürünü var) — ürünü kontrol edin");
    // "olcu" has no test of its own; it arrives here, as does any value not matched above.
    return QStringLiteral("marka ve doz aynı (firma ya da etkin madde yazımı farklı) — ürünü kontrol edin");
}

// --- KubIndeksi ---

KubIndeksi KubIndeksi::fromJson(QByteArrayView utf8)
{
    // Decoded only to detect bad encoding, which gets its own message ahead of the JSON error. The
    // parser below works on the raw bytes.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString checked = decoder.decode(utf8);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("KÜB dizini UTF-8 değil."));
    // The final false turns off parser exceptions; broken input comes back as a discarded value,
    // which is tested next.
    const Json root = Json::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (root.is_discarded())
        throw FormatError(QStringLiteral("KÜB dizini geçerli JSON değil."));
    if (!root.is_object())
        throw FormatError(QStringLiteral("KÜB dizini bir JSON nesnesi değil."));

    KubIndeksi index;
    // Maps a barcode to a row number and a match kind. An entry [4, "olcu"] gives row 4 and
    // "olcu", [4] gives row 4 and "ad", and an empty list gives "ad" with no row.
    if (const Json* ilac = member(root, "ilac")) {
        if (!ilac->is_object())
            throw kubWrongType("ilac", "bir nesne");
        index.m_ilac.reserve(qsizetype(ilac->size()));
        for (auto it = ilac->begin(); it != ilac->end(); ++it) {
            const Json& value = it.value();
            if (!value.is_array())
                throw FormatError(
                    QStringLiteral("KÜB dizininde \"%1\" barkodunun değeri bir liste değil.").arg(fromStd(it.key())));
            Giris giris;
            // Not checked against the number of rows here, because the rows are read only
            // afterwards; forBarcode does that at lookup.
            if (!value.empty())
                giris.satir = rowNumber(value[0]);
            if (value.size() < 2)
                giris.tur = QStringLiteral("ad");
            else
                giris.tur = value[1].is_string() ? fromStd(value[1].get_ref<const std::string&>())
                                                 : fromStd(value[1].dump());
            index.m_ilac.insert(fromStd(it.key()), std::move(giris));
        }
    }
    if (const Json* kub = member(root, "kub")) {
        if (!kub->is_array())
            throw kubWrongType("kub", "bir liste");
        index.m_kub.reserve(kub->size());
        for (const Json& row : *kub) {
            // Rows already stored plus one is the position, counted from 1, of the row being
            // rejected.
            if (!row.is_array())
                throw FormatError(
                    QStringLiteral("KÜB dizininde %1. satır bir liste değil.").arg(index.m_kub.size() + 1));
            Satir satir;
            // Short rows leave their remaining cells absent and extra cells are ignored. Cell 1 is
            // not kept, but its slot remains so that the other positions match the source row.
            for (std::size_t i = 0; i < satir.size() && i < row.size(); ++i) {
                if (i != 1)
                    satir[i] = cellText(row[i]);
            }
            index.m_kub.push_back(std::move(satir));
        }
    }
    // An empty object is accepted and leaves an index without source details; any other object
    // gets them, possibly with blank fields.
    if (!root.empty()) {
        // This field and the two counts after it are checked for type only; their values are not
        // kept.
        if (const Json* v = member(root, "inceleme"); v && !v->is_string())
            throw kubWrongType("inceleme", "bir metin");
        if (const Json* v = member(root, "eslesen"); v && !v->is_number())
            throw kubWrongType("eslesen", "bir sayı");
        if (const Json* v = member(root, "ilacSayisi"); v && !v->is_number())
            throw kubWrongType("ilacSayisi", "bir sayı");
        KubKunyesi kunye;
        if (const Json* v = member(root, "kaynak")) {
            if (!v->is_string())
                throw kubWrongType("kaynak", "bir metin");
            kunye.kaynak = fromStd(v->get_ref<const std::string&>());
        }
        if (const Json* v = member(root, "kaynakTarihi")) {
            if (!v->is_string())
                throw kubWrongType("kaynakTarihi", "bir metin");
            kunye.kaynakTarihi = dateOf(fromStd(v->get_ref<const std::string&>()));
        }
        index.m_kunye = std::move(kunye);
    }
    return index;
}

KubIndeksi KubIndeksi::fromAsset(QByteArrayView gzipBytes)
{
    QByteArray json;
    try {
        json = gunzip(gzipBytes);
    } catch (const GzipError&) {
        // Translated so that a caller meets the same error type for a damaged archive as for
        // damaged JSON.
        throw FormatError(QStringLiteral("KÜB dizini geçerli gzip değil."));
    }
    return fromJson(json);
}

// Returns nothing for an unknown barcode, for an entry without a usable row number and for a row
// outside the table.
std::optional<KubBelgesi> KubIndeksi::forBarcode(const QString& barcode) const
{
    const auto it = m_ilac.constFind(barcode.trimmed());
    if (it == m_ilac.constEnd() || !it->satir)
        return std::nullopt;
    const qint64 row = *it->satir;
    // With three rows only 0 to 2 pass. The negative test must come before the cast to an unsigned
    // index, which would turn -1 into a huge number.
    if (row < 0 || row >= qint64(m_kub.size()))
        return std::nullopt;
    const Satir& cells = m_kub[std::size_t(row)];
    KubBelgesi b;
    // Missing texts become empty strings, while dates and addresses stay optional so that a caller
    // can tell they are absent.
    b.urunAdi = cells[0].value_or(QString());
    b.ekBilgi = cells[2].value_or(QString());
    b.kubTarihi = dateOf(cells[3]);
    b.ktTarihi = dateOf(cells[4]);
    b.kubUrl = cells[5];
    b.ktUrl = cells[6];
    b.eslesme = it->tur;
    return b;
}

// --- KubRepository ---

struct KubRepository::State {
    // Holds an empty index from the start and is never null, so lookups before loading need no
    // check.
    std::shared_ptr<const KubIndeksi> index = std::make_shared<KubIndeksi>();
    // Also set after a missing or unreadable asset: it says that loading has ended, not that there
    // is data.
    bool loaded = false;
    // Must be set before yukle starts, since yukle completes it without checking.
    std::optional<Completer<>> loading;
    QHash<QString, Completer<QString>> downloads; // address → the running download
    qint64 maxBytes = kMaxBytes;
};

namespace {

// Reads the asset; any failure leaves the index empty. Never throws.
QCoro::Task<> yukle(std::shared_ptr<KubRepository::State> state)
{
    // Stays null when the asset is missing or cannot be read; an empty index then takes its place
    // below.
    std::shared_ptr<const KubIndeksi> index;
    try {
        if (const auto bytes = AssetStore::read(KubRepository::kAssetPath)) {
            const bool heavy = bytes->size() > kHeavyAssetBytes;
            KubIndeksi read = co_await runHeavy([](QByteArray b) { return KubIndeksi::fromAsset(b); }, *bytes, heavy);
            index = std::make_shared<KubIndeksi>(std::move(read));
        }
    } catch (const std::exception& e) {
        qWarning("kub: %s", qPrintable(maskHomeDir(QString::fromUtf8(e.what()))));
    }
    // The index and the flag are set before completing, so whoever waits on the load sees both
    // when resumed.
    state->index = index ? index : std::make_shared<KubIndeksi>();
    state->loaded = true;
    state->loading->complete();
}

// The message the user sees for a failed request.
KubIndirmeHatasi hataOf(const HttpFetchException& e)
{
    // The flag is true for 404 and 410 here, and for a non-PDF body in download: the cases whose
    // message says the document may have been renewed. Other statuses and connection errors pass
    // false.
    if (const auto status = e.statusCode()) {
        if (*status == 404 || *status == 410)
            return KubIndirmeHatasi(kYenilenmis, true);
        return KubIndirmeHatasi(QStringLiteral("TİTCK yanıtı: %1. Biraz sonra yeniden deneyin.").arg(*status), false);
    }
    return KubIndirmeHatasi(kBaglanti + maskHomeDir(e.message()), false);
}

// Writes the body to a temporary file beside the target, flushes it to disk and
// renames it into place: a crash leaves the old file or none, never half a file.
QString kaydet(const QString& address, const QByteArray& body)
{
    const QString folder = KubRepository::klasor();
    if (!QDir().mkpath(folder))
        throw StorageError(QStringLiteral("%1 klasörü oluşturulamadı.").arg(folder));
    const QString path = folder + QLatin1Char('/') + KubRepository::dosyaAdi(address);
    QSaveFile file(path);
    // The tests run in order and stop at the first failure. Unless commit succeeds, the temporary
    // file is discarded and the target is left as it was; a short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        throw StorageError(QStringLiteral("%1 yazılamadı: %2").arg(path, file.errorString()));
    return path;
}

QCoro::Task<QString> download(QString address, qint64 maxBytes)
{
    // Refuses a wrong address before any request is made.
    if (!KubRepository::belgeAdresiMi(address))
        throw KubIndirmeHatasi(kBaglanti + kAdresDegil, false);
    HttpGetOptions options;
    options.headers = {{QStringLiteral("User-Agent"), KubRepository::kUserAgent}};
    options.job = KubRepository::kJob;
    options.maxBytes = maxBytes;
    options.timeout = KubRepository::kTimeout;
    // Holds redirect targets to the same rule as the first address: nothing accepts the target, a
    // message refuses it.
    options.checkRedirect = [](const QUrl& target) -> std::optional<QString> {
        if (KubRepository::belgeAdresiMi(target))
            return std::nullopt;
        return kAdresDegil;
    };
    QByteArray body;
    try {
        body = co_await httpGetBytes(address, std::move(options));
    } catch (const HttpFetchException& e) {
        throw hataOf(e);
    }
    // A server can answer with a web page and a success status, so the content itself is checked
    // before anything is stored.
    if (!KubRepository::pdfMi(body))
        throw KubIndirmeHatasi(kBaskaSayfa, true);
    co_return kaydet(address, body);
}

} // namespace

KubRepository::KubRepository() : m_state(std::make_shared<State>()) {}

KubRepository& KubRepository::instance()
{
    static RegisteredService<KubRepository> repository(QStringLiteral("KubRepository"));
    return repository.get([] { return new KubRepository; });
}

// The first call starts the load and later calls wait on the same one. The completer is never
// reset, so a failed load is not tried again by this repository.
QCoro::Task<> KubRepository::ensureLoaded()
{
    if (!m_state->loading) {
        m_state->loading.emplace();
        startDetached(yukle(m_state), QStringLiteral("KubRepository.ensureLoaded"));
    }
    return m_state->loading->future();
}

bool KubRepository::isLoaded() const { return m_state->loaded; }
// Also true before the load has ended; isLoaded tells the two cases apart.
bool KubRepository::isEmpty() const { return m_state->index->isEmpty(); }

std::optional<KubBelgesi> KubRepository::forBarcode(const QString& barcode) const
{
    return m_state->index->forBarcode(barcode);
}

std::optional<KubKunyesi> KubRepository::kunye() const { return m_state->index->kunye(); }

std::optional<QString> KubRepository::cihazdaki(const QString& address) const
{
    const QString path = klasor() + QLatin1Char('/') + dosyaAdi(address);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Five bytes are the fewest pdfMi accepts, so the check does not read the whole document.
    // Empty files and files with other content count as not downloaded.
    if (!pdfMi(file.read(5)))
        return std::nullopt;
    return path;
}

// SHA-1 in hex gives 40 characters that any file system accepts, whatever the address contains.
// The address is hashed exactly as given, so indir and cihazdaki must receive the same text to
// meet at the same file.
QString KubRepository::dosyaAdi(const QString& address)
{
    return QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex())
           + QStringLiteral(".pdf");
}

QString KubRepository::klasor() { return AppPaths::supportDir() + QStringLiteral("/kub"); }

// Callers asking for the same address at the same time share one download and get the same path or
// the same error.
QCoro::Task<QString> KubRepository::indir(QString address)
{
    // Held by the coroutine so that the state outlives the repository if that goes away during the
    // download.
    const std::shared_ptr<State> state = m_state;
    if (const auto running = state->downloads.constFind(address); running != state->downloads.constEnd()) {
        // Copied because the first caller removes the map entry when it finishes, which would
        // leave the iterator dangling across the wait.
        const Completer<QString> first = *running;
        const QString path = co_await first.future();
        co_return path;
    }
    Completer<QString> done;
    // Registered before the first suspension, so a second call made while the download runs finds
    // it.
    state->downloads.insert(address, done);
    try {
        const QString path = co_await download(address, state->maxBytes);
        // Removed before completing, so a waiter that resumes and asks again starts afresh instead
        // of joining a finished download.
        state->downloads.remove(address);
        done.complete(path);
        co_return path;
    } catch (...) {
        state->downloads.remove(address);
        // Waiters receive the same exception that is rethrown to the first caller, and with the
        // entry gone the next call can retry.
        done.fail(std::current_exception());
        throw;
    }
}

// The length is tested first because first(4) needs at least four bytes. A bare "%PDF" with
// nothing after it is refused.
bool KubRepository::pdfMi(QByteArrayView bytes) { return bytes.size() > 4 && bytes.first(4) == "%PDF"; }

bool KubRepository::belgeAdresiMi(const QUrl& address)
{
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme().toLower();
    const QString host = address.host().toLower();
    if (host.isEmpty())
        return false;
    // Plain http is accepted for a loopback host only, and such a host must still pass the agency
    // test below.
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && isLoopbackHost(host)))
        return false;
    const QString agency = TitckSite::host();
    // The leading dot keeps the match on a label boundary: for example.org, files.example.org
    // passes and myexample.org does not. With no agency host configured every address is refused.
    return !agency.isEmpty() && (host == agency || host.endsWith(QLatin1Char('.') + agency));
}

bool KubRepository::belgeAdresiMi(const QString& address)
{
    // Surrounding spaces are trimmed and tolerant parsing repairs small encoding mistakes, such as
    // a space inside the path.
    return belgeAdresiMi(QUrl(address.trimmed(), QUrl::TolerantMode));
}

qint64 KubRepository::maxBytes() const { return m_state->maxBytes; }
// indir reads the limit when it starts a download, so a change affects later downloads and not
// those already running.
void KubRepository::setMaxBytes(qint64 bytes) { m_state->maxBytes = bytes; }

} // namespace rudo
