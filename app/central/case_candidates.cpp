/*
 * Searches court decisions by keyword, keeps the recent ones in the settings box and works out
 * which the user has not seen. scan runs search for one keyword after another, then filters,
 * merges and sorts the hits and stores them with the time of the scan. cached, newCount and
 * lastScan read that back, while markSeen maintains a separate list of seen keys. autoCheck ties
 * these together and has to count the unseen ones before it scans, because the scan replaces the
 * stored list.
 */
#include "central/case_candidates.h"

#include "core/court_sites.h"
#include "core/record_fields.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "personal/notification_service.h"
#include "storage/box.h"
#include "system/http_fetch.h"
#include "system/system_boxes.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace rudo {
namespace {

// The candidates and the time are stored as texts, the seen keys as a list. The readers treat a
// value of another type as no data.
const char* const kCacheKey = "cases:cache";
const char* const kAtKey = "cases:at";
const char* const kSeenKey = "cases:seen";

// Null while the box is closed; the readers then report nothing stored and the writers do nothing.
std::shared_ptr<Box> caseSettingsBox()
{
    return BoxStore::isBoxOpen(kSettingsBox) ? BoxStore::box(kSettingsBox) : nullptr;
}

// The text form of a decoded value: a text as it is, a number or a truth value
// written out, nothing for null.
QString textForm(const Record& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    // A number 123 becomes "123" and true becomes "true", so an id sent as a number is still
    // usable as text.
    return QString::fromStdString(value.dump());
}

QString textOf(const Record& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() ? QString() : textForm(*it);
}

// "d.M.yyyy" split at the dots into exactly three whole numbers, rolled over
// the calendar like a date constructor that carries.
std::optional<QDate> decisionDate(const Record& hit)
{
    const auto it = hit.find("kararTarihi");
    if (it == hit.end() || !it->is_string())
        return std::nullopt;
    const QStringList parts = QString::fromStdString(it->get<std::string>()).split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Starts at 1 January of the year and adds the rest, so "31.2.2024" goes to 1 February, then
    // 30 days on to 2 March 2024. Building the date directly would reject such a day.
    const QDate date = QDate(numbers[2], 1, 1).addMonths(numbers[1] - 1).addDays(numbers[0] - 1);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

Record searchBody(const QString& keyword)
{
    Record data = Record::object();
    // The keyword goes in as a single entry, even when it consists of several words.
    data["andKelimeler"] = Record::array({keyword.toStdString()});
    data["orKelimeler"] = Record::array();
    data["notAndKelimeler"] = Record::array();
    data["notOrKelimeler"] = Record::array();
    for (const char* empty :
         {"birimAdi", "esasYil", "esasIlkSiraNo", "esasSonSiraNo", "kararYil", "kararIlkSiraNo", "kararSonSiraNo",
          "baslangicTarihi", "bitisTarihi", "mevzuatNumarasi", "mevzuatAdi", "madde"})
        data[empty] = "";
    data["siralama"] = "3";
    data["siralamaDirection"] = "desc";
    // Only this first page is requested, so one keyword asks for 30 decisions at most.
    data["pageSize"] = 30;
    data["pageNumber"] = 1;
    Record body = Record::object();
    body["data"] = std::move(data);
    return body;
}

void recordError(QList<QPair<QString, QString>>& errors, const QString& keyword, const QString& message)
{
    // Keeps one entry per keyword: when the same word fails again, the later message replaces the
    // earlier one and the order stays.
    for (auto& entry : errors)
        if (entry.first == keyword) {
            entry.second = message;
            return;
        }
    errors.append({keyword, message});
}

// The same calendar day a year earlier at midnight; 29 February gives 1 March.
QDate yearBefore(const QDate& day) { return QDate(day.year() - 1, day.month(), 1).addDays(day.day() - 1); }

std::vector<CaseCandidate> decodeCandidates(const Record& list)
{
    std::vector<CaseCandidate> out;
    // A discarded parse result is not an array either, so broken cache text ends here as an empty
    // list. Below, entries that tryFrom refuses are skipped and the others kept.
    if (!list.is_array())
        return out;
    for (const Record& entry : list)
        if (std::optional<CaseCandidate> c = CaseCandidate::tryFrom(entry))
            out.push_back(std::move(*c));
    return out;
}

} // namespace

QString CaseCandidate::citation() const
{
    return court + QStringLiteral(", E. ") + caseNo + QStringLiteral(", K. ") + decisionNo;
}

QString CaseCandidate::url() const
{
    QUrl address(CourtSites::decisionSearch() + QStringLiteral("/getDokuman"));
    QUrlQuery query;
    // Fully encoded, so an id or keyword cannot add query items of its own.
    query.addQueryItem(QStringLiteral("id"), QString::fromLatin1(QUrl::toPercentEncoding(id)));
    // For example "eczacı" becomes "eczac%C4%B1", and an "&" within a keyword becomes "%26" and so
    // does not start a new item.
    query.addQueryItem(QStringLiteral("arananKelime"), QString::fromLatin1(QUrl::toPercentEncoding(keyword)));
    address.setQuery(query.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    return address.toString(QUrl::FullyEncoded);
}

Record CaseCandidate::toMap() const
{
    Record map = Record::object();
    // These short keys are the stored form that tryFrom reads; changing one here alone would lose
    // that field from the lists.
    map["s"] = source.toStdString();
    map["id"] = id.toStdString();
    map["c"] = court.toStdString();
    map["e"] = caseNo.toStdString();
    map["k"] = decisionNo.toStdString();
    // The day is written as the moment it starts; tryFrom converts that to local time and keeps
    // only the date.
    map["d"] = date ? Record(fields::isoText(date->startOfDay()).toStdString()) : Record(nullptr);
    map["w"] = keyword.toStdString();
    return map;
}

std::optional<CaseCandidate> CaseCandidate::tryFrom(const Record& map)
{
    if (!map.is_object())
        return std::nullopt;
    const auto id = map.find("id");
    // The id is the one required field. Any other may be missing, and the candidate is still
    // accepted.
    if (id == map.end() || id->is_null())
        return std::nullopt;
    CaseCandidate c;
    // Without a value the member keeps its initial content, whereas the texts read through textOf
    // become empty.
    if (const auto s = map.find("s"); s != map.end() && !s->is_null())
        c.source = textForm(*s);
    c.id = textForm(*id);
    c.court = textOf(map, "c");
    c.caseNo = textOf(map, "e");
    c.decisionNo = textOf(map, "k");
    if (const auto d = map.find("d"); d != map.end() && d->is_string()) {
        const QDateTime at = fields::parseIso(QString::fromStdString(d->get<std::string>()));
        // An unreadable date leaves the candidate undated and does not reject it.
        if (at.isValid())
            c.date = at.toLocalTime().date();
    }
    c.keyword = textOf(map, "w");
    return c;
}

const QStringList& CaseCandidateService::defaultKeywords()
{
    static const QStringList keywords = {QStringLiteral("eczacı"), QStringLiteral("eczane")};
    return keywords;
}

CaseCandidateService& CaseCandidateService::instance()
{
    static RegisteredService<CaseCandidateService> service(QStringLiteral("CaseCandidateService"));
    return service.get([] { return new CaseCandidateService; });
}

// Throws HttpFetchException when the answer is not usable. scan catches exactly that type for each
// word, so any other exception ends the whole scan. The keyword is taken by value because the
// coroutine may outlive the caller's string.
QCoro::Task<std::vector<CaseCandidate>> CaseCandidateService::search(QString keyword)
{
    const QString word = keyword.trimmed();
    const QString base = CourtSites::decisionSearch();
    const QString address = base + QStringLiteral("/aramalist");
    Record body = searchBody(word);
    const HttpHeaders headers = {{QStringLiteral("X-Requested-With"), QStringLiteral("XMLHttpRequest")},
                                 {QStringLiteral("Referer"), base + QLatin1Char('/')}};
    const QString job = http::kDefaultJob;
    const Record answer = co_await httpPostJson(address, std::move(body), headers, job);

    if (!answer.is_object())
        throw HttpFetchException(QStringLiteral("Karar arama hizmeti beklenmeyen yanıt verdi."));
    // The status is tested only when the answer carries metadata as an object; an answer without
    // it is judged by its data alone.
    if (const auto meta = answer.find("metadata"); meta != answer.end() && meta->is_object()) {
        const auto fmty = meta->find("FMTY");
        if (fmty == meta->end() || !fmty->is_string() || fmty->get<std::string>() != "SUCCESS")
            throw HttpFetchException(
                QStringLiteral("Karar arama hizmeti hata verdi (istek biçimi değişmiş olabilir)."));
    }
    const auto outer = answer.find("data");
    // Null means that the list at data.data was not found, which is an error. An empty list there
    // is a valid answer without hits. The pointer leads into answer, which lives until the
    // coroutine ends.
    const Record* hits = nullptr;
    if (outer != answer.end() && outer->is_object())
        if (const auto inner = outer->find("data"); inner != outer->end() && inner->is_array())
            hits = &*inner;
    if (!hits)
        throw HttpFetchException(QStringLiteral("Karar arama yanıtı okunamadı (biçim değişmiş olabilir)."));

    std::vector<CaseCandidate> out;
    for (const Record& hit : *hits) {
        if (!hit.is_object())
            continue;
        const auto id = hit.find("id");
        // Without an id there is no document address to build, and tryFrom would refuse the stored
        // entry later.
        if (id == hit.end() || id->is_null())
            continue;
        CaseCandidate c;
        c.id = textForm(*id);
        const QString chamber = textOf(hit, "daireKurul").trimmed();
        // "8. Daire" gives "Danıştay 8. Daire"; without a chamber the court's name stands alone,
        // with no trailing space.
        c.court = chamber.isEmpty() ? QStringLiteral("Danıştay") : QStringLiteral("Danıştay ") + chamber;
        c.caseNo = textOf(hit, "esasNo");
        c.decisionNo = textOf(hit, "kararNo");
        c.date = decisionDate(hit);
        // The trimmed word is kept with the hit, as url passes it on to the document page.
        c.keyword = word;
        out.push_back(std::move(c));
    }
    co_return out;
}

// Words are searched one at a time in the given order. A failed word is noted in the errors and
// the rest still run, so the result can hold both items and errors.
QCoro::Task<CaseScan> CaseCandidateService::scan(QStringList keywords, std::optional<QDate> since)
{
    CaseScan result;
    // Taken before the searches, so the default start day and the stored scan time come from the
    // same instant.
    result.at = TrClock::now();
    const QDate from = since.value_or(yearBefore(result.at.date()));
    QStringList words;
    for (const QString& k : keywords)
        if (!k.trimmed().isEmpty())
            words << k.trimmed();
    // Counted before the cut to kMaxKeywords; the store condition below clamps it to the same
    // limit.
    const int given = static_cast<int>(words.size());
    words = words.mid(0, kMaxKeywords);

    std::vector<CaseCandidate> found;
    QSet<QString> keys;
    int failures = 0;
    for (const QString& word : words) {
        std::vector<CaseCandidate> hits;
        std::optional<QString> failure;
        try {
            hits = co_await search(word);
        } catch (const HttpFetchException& e) {
            failure = e.message();
        }
        if (failure) {
            ++failures;
            recordError(result.errors, word, *failure);
            continue;
        }
        for (CaseCandidate& c : hits) {
            // A decision from the first day itself is kept, and so is one without a date.
            if (c.date && *c.date < from)
                continue;
            // A decision found by several keywords is kept once, with the keyword that found it
            // first.
            if (keys.contains(c.key()))
                continue;
            // The key must be taken before the move below, which leaves the candidate's texts
            // unspecified.
            keys.insert(c.key());
            found.push_back(std::move(c));
        }
    }
    // Stands in for a missing date so that undated decisions sort behind later dated ones. The
    // stable sort keeps decisions of the same day in the order they were found.
    const QDate undated(1900, 1, 1);
    std::stable_sort(found.begin(), found.end(), [&](const CaseCandidate& a, const CaseCandidate& b) {
        return a.date.value_or(undated) > b.date.value_or(undated);
    });

    // Stores unless every searched word failed. With two words, one failure (1 < 2) still stores,
    // while two (2 < 2) leave the earlier list and time in place, so the automatic check stays
    // due. Without any words the clamp gives 1, and 0 < 1 stores an empty list.
    if (failures < std::clamp(given, 1, kMaxKeywords)) {
        if (const auto box = caseSettingsBox()) {
            Record list = Record::array();
            for (const CaseCandidate& c : found)
                list.push_back(c.toMap());
            // Both go in one batch, so that the list and the time describe the same scan.
            box->putAll({{QString::fromLatin1(kCacheKey), list.dump()},
                         {QString::fromLatin1(kAtKey), fields::isoText(result.at).toStdString()}});
        }
    }
    // Moved only now, because the loop above still reads the candidates to store them.
    result.items = std::move(found);
    co_return result;
}

std::vector<CaseCandidate> CaseCandidateService::cached() const
{
    const auto box = caseSettingsBox();
    if (!box)
        return {};
    const std::optional<Record> stored = box->get(QString::fromLatin1(kCacheKey));
    if (!stored || !stored->is_string())
        return {};
    // Parsing does not throw on broken text; decodeCandidates turns the discarded value into an
    // empty list.
    return decodeCandidates(Record::parse(stored->get<std::string>(), nullptr, false));
}

QSet<QString> CaseCandidateService::seen() const
{
    QSet<QString> keys;
    const auto box = caseSettingsBox();
    if (!box)
        return keys;
    const std::optional<Record> stored = box->get(QString::fromLatin1(kSeenKey));
    if (stored && stored->is_array())
        for (const Record& key : *stored)
            keys.insert(textForm(key));
    return keys;
}

void CaseCandidateService::markSeen(const QStringList& keys)
{
    const auto box = caseSettingsBox();
    if (!box)
        return;
    QStringList list;
    if (const std::optional<Record> stored = box->get(QString::fromLatin1(kSeenKey)); stored && stored->is_array())
        for (const Record& key : *stored)
            list << textForm(key);
    // The set answers whether a key is known, while the list preserves the order, oldest first,
    // that the trimming below relies on.
    QSet<QString> present(list.begin(), list.end());
    bool changed = false;
    for (const QString& key : keys) {
        if (present.contains(key))
            continue;
        present.insert(key);
        list << key;
        changed = true;
    }
    // When all keys were known already, the box is not written.
    if (!changed)
        return;
    if (list.size() > kMaxSeen)
        list = list.mid(list.size() - kMaxSeen);
    Record out = Record::array();
    for (const QString& key : list)
        out.push_back(key.toStdString());
    box->put(QString::fromLatin1(kSeenKey), out);
}

// Counts only unseen decisions in the stored list, so a decision that a later scan no longer
// contains stops counting even if it was never marked as seen.
int CaseCandidateService::newCount() const
{
    const QSet<QString> known = seen();
    int count = 0;
    for (const CaseCandidate& c : cached())
        if (!known.contains(c.key()))
            ++count;
    return count;
}

std::optional<QDateTime> CaseCandidateService::lastScan() const
{
    const auto box = caseSettingsBox();
    if (!box)
        return std::nullopt;
    const std::optional<Record> stored = box->get(QString::fromLatin1(kAtKey));
    if (!stored || !stored->is_string())
        return std::nullopt;
    const QDateTime at = fields::parseIso(QString::fromStdString(stored->get<std::string>()));
    // An unreadable time counts as no scan, which makes the automatic check due.
    if (!at.isValid())
        return std::nullopt;
    return at.toLocalTime();
}

bool CaseCandidateService::autoCheckDue() const
{
    const std::optional<QDateTime> at = lastScan();
    // A scan exactly kAutoCheckSeconds old is already due.
    return !at || at->secsTo(TrClock::now()) >= kAutoCheckSeconds;
}

QCoro::Task<> CaseCandidateService::autoCheck()
{
    try {
        CaseCandidateService& service = instance();
        if (!service.autoCheckDue())
            co_return;
        // Must be read before the scan, which overwrites the list it is counted from.
        const int before = service.newCount();
        const QStringList keywords = defaultKeywords();
        // Left empty, so scan starts from the same day a year earlier.
        const std::optional<QDate> since;
        co_await service.scan(keywords, since);
        // Fetched again, since the service may have been replaced during the wait.
        CaseCandidateService& after = instance();
        // With 3 unseen before and 5 after, 2 are announced; those already waiting do not trigger
        // a message again. The difference can be negative when old decisions leave the list.
        const int grown = after.newCount() - before;
        if (grown <= 0)
            co_return;
        const QSet<QString> known = after.seen();
        QStringList citations;
        // The stored list has the latest decisions first, so the message cites the first two
        // unseen ones in that order.
        for (const CaseCandidate& c : after.cached()) {
            if (known.contains(c.key()))
                continue;
            citations << c.citation();
            if (citations.size() == 2)
                break;
        }
        const QString title = grown == 1 ? QStringLiteral("Yeni eczacı davası kararı")
                                         : QString::number(grown) + QStringLiteral(" yeni eczacı davası kararı");
        const QString body = citations.join(QStringLiteral(" · "));
        co_await NotificationService::instance().showNow(title, body, kNotificationId);
    } catch (...) {
        // The automatic check reports nothing.
    }
}

} // namespace rudo
