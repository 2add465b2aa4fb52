/*
 * Finds and reads the news feed of a chamber's own site and keeps the result as JSON text in the
 * settings box. load() is the way in: it asks cached() first, and if that result is missing or too
 * old, or a search is forced, it hands the addresses from candidates() one by one to
 * tryCandidate(). That helper reports failures as values instead of throwing, and its answered
 * flag lets load() tell a site without a feed from a network that is down. toMap() and fromMap()
 * are the two directions of the stored form.
 */
#include "central/chamber_news.h"

#include "core/record_fields.h"
#include "core/run_heavy.h"
#include "core/safe_link.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "storage/box.h"
#include "system/http_fetch.h"
#include "system/system_boxes.h"

namespace rudo {

const QString ChamberNewsService::kNoFeed = QStringLiteral("Bu odanın sitesinde standart bir haber akışı bulunamadı.");
const QStringList ChamberNewsService::kFeedPaths = {QStringLiteral("/feed/"), QStringLiteral("/rss"),
                                                    QStringLiteral("/rss.xml"), QStringLiteral("/feed.xml"),
                                                    QStringLiteral("/atom.xml")};

namespace {

std::shared_ptr<Box> settingsBox()
{
    return BoxStore::isBoxOpen(kSettingsBox) ? BoxStore::box(kSettingsBox) : nullptr;
}

QString textOrEmpty(const Record& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() ? QString() : fields::asText(*it).value_or(QString());
}

// Keeps a missing key apart from an empty text. load() depends on that: a feedUrl that is present
// selects the shorter freshness limit.
std::optional<QString> optionalText(const Record& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() ? std::nullopt : fields::asText(*it);
}

// Writes the map dumped to one text, since cached() accepts nothing but a string under this key.
// With the settings box closed the write is skipped and load() still returns its result.
void store(const Chamber& chamber, const ChamberNewsCache& cache)
{
    if (const auto box = settingsBox())
        box->put(ChamberNewsService::cacheKey(chamber), Record(cache.toMap().dump()));
}

// The outcome of one candidate address.
struct Attempt {
    QList<FeedEntry> entries;
    bool answered = false; // an HTTP answer came (any status, any content)
};

QCoro::Task<Attempt> tryCandidate(QString address)
{
    Attempt attempt;
    try {
        HttpGetOptions options;
        options.job = ChamberNewsService::kJob;
        options.timeout = ChamberNewsService::kTimeout;
        options.maxBytes = ChamberNewsService::kMaxBytes;
        QString text = co_await httpGetText(std::move(address), std::move(options));
        // Set before the parsing: if parseFeed throws, the catch-all below leaves it true, and
        // load() counts an answer instead of an outage.
        attempt.answered = true;
        // Off the GUI thread: a hostile feed can keep the parser busy.
        auto parsing = runHeavy(&parseFeed, std::move(text), true);
        attempt.entries = co_await std::move(parsing);
    } catch (const HttpFetchException& e) {
        // Only a status tells that the site answered; without one the request
        // found no connection, timed out or failed its handshake.
        attempt.answered = attempt.answered || e.statusCode().has_value();
    } catch (...) {
        // A text that is no feed: the site answered.
    }
    co_return attempt;
}

} // namespace

Record ChamberNewsCache::toMap() const
{
    Record map = Record::object();
    map["feedUrl"] = fields::textOrNull(feedUrl);
    map["fetchedAt"] = fields::text(fields::isoText(fetchedAt.toLocalTime()));
    map["error"] = fields::textOrNull(error);
    Record list = Record::array();
    for (const FeedEntry& e : entries) {
        Record entry = Record::object();
        entry["title"] = fields::text(e.title);
        entry["link"] = fields::text(e.link);
        entry["source"] = fields::text(e.source);
        entry["date"] = e.date ? Record(fields::text(fields::isoText(e.date->toUTC()))) : Record(nullptr);
        list.push_back(std::move(entry));
    }
    map["entries"] = std::move(list);
    return map;
}

ChamberNewsCache ChamberNewsCache::fromMap(const Record& map)
{
    ChamberNewsCache cache;
    cache.feedUrl = optionalText(map, "feedUrl");
    cache.error = optionalText(map, "error");
    const std::optional<QString> fetched = optionalText(map, "fetchedAt");
    const QDateTime at = fetched ? fields::parseIso(*fetched) : QDateTime();
    // The 1970 fallback makes the age more than fifty years, so load() searches again instead of
    // trusting a time it could not read.
    cache.fetchedAt = at.isValid() ? at.toLocalTime() : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    if (const auto it = map.find("entries"); it != map.end() && it->is_array()) {
        for (const Record& e : *it) {
            if (!e.is_object())
                continue;
            FeedEntry entry;
            entry.title = textOrEmpty(e, "title");
            entry.link = textOrEmpty(e, "link");
            entry.source = textOrEmpty(e, "source");
            if (const auto date = optionalText(e, "date")) {
                const QDateTime time = fields::parseIso(*date);
                // An unreadable date costs only the date; the entry itself is kept.
                if (time.isValid())
                    entry.date = time.toUTC();
            }
            cache.entries.append(std::move(entry));
        }
    }
    return cache;
}

ChamberNewsService& ChamberNewsService::instance()
{
    static RegisteredService<ChamberNewsService> service(QStringLiteral("ChamberNewsService"));
    return service.get([] { return new ChamberNewsService; });
}

QString ChamberNewsService::cacheKey(const Chamber& chamber) { return QStringLiteral("chamberNews:") + chamber.name; }

QStringList ChamberNewsService::candidates(const Chamber& chamber, const std::optional<QString>& remembered)
{
    QStringList list;
    if (remembered)
        list << *remembered;
    // Only a site that is a web address is searched: a path is never added to
    // something else (a mail address, a script).
    if (safeHttpLink(chamber.website)) {
        QString site = chamber.website.trimmed();
        // All trailing slashes go, because each path brings its own: a site ending in "//" still
        // gets a single slash before "rss".
        while (site.endsWith(QLatin1Char('/')))
            site.chop(1);
        for (const QString& path : kFeedPaths)
            list << site + path;
    }
    return list;
}

std::optional<ChamberNewsCache> ChamberNewsService::cached(const Chamber& chamber) const
{
    const auto box = settingsBox();
    if (!box)
        return std::nullopt;
    const std::optional<Record> stored = box->get(cacheKey(chamber));
    if (!stored || !stored->is_string())
        return std::nullopt;
    // Parses without exceptions: broken JSON comes back as a discarded value, which the next test
    // turns into nothing, so load() acts as if no news had been stored.
    const Record map = Record::parse(stored->get_ref<const std::string&>(), nullptr, false);
    if (map.is_discarded() || !map.is_object())
        return std::nullopt;
    return ChamberNewsCache::fromMap(map);
}

QCoro::Task<ChamberNewsCache> ChamberNewsService::load(Chamber chamber, bool force)
{
    // Taken once before the requests, so fetchedAt marks the start of the search even when several
    // addresses are tried in turn.
    const QDateTime now = TrClock::now();
    const std::optional<ChamberNewsCache> previous = cached(chamber);
    if (!force && previous) {
        const qint64 age = previous->fetchedAt.secsTo(now);
        const qint64 freshFor = previous->feedUrl ? kFreshWithFeedSeconds : kFreshWithoutFeedSeconds;
        // With a feed known, news fetched at 08:00 is 18000 seconds old at 13:00, under the limit
        // of 21600, and is returned; at 14:00 the age equals the limit and a search starts.
        if (age < freshFor) {
            ChamberNewsCache kept = *previous;
            co_return kept;
        }
    }

    // One address after another; the first that gives entries wins.
    const QStringList addresses = candidates(chamber, previous ? previous->feedUrl : std::nullopt);
    bool answered = false;
    for (const QString& address : addresses) {
        auto trying = tryCandidate(address);
        const Attempt attempt = co_await std::move(trying);
        // One answer is enough: a single 404 among five timeouts means the site was reached, so
        // the search ends as "no feed" and not as an outage.
        answered = answered || attempt.answered;
        // A feed that was read but has no entries counts like a failed address, and the search
        // moves on.
        if (attempt.entries.isEmpty())
            continue;
        ChamberNewsCache found;
        found.feedUrl = address;
        found.fetchedAt = now;
        // A feed of 35 entries is cut to its first 20; a shorter one is kept whole.
        found.entries = attempt.entries.mid(0, kMaxEntries);
        store(chamber, found);
        co_return found;
    }

    // A network outage says nothing about the site: the feed found before
    // stays remembered and the next open searches again.
    const bool outage = !addresses.isEmpty() && !answered;
    if (outage && previous) {
        ChamberNewsCache kept = *previous;
        co_return kept;
    }
    // feedUrl stays unset on purpose of the format: the next load() then applies the 72-hour limit
    // and starts its search at the conventional paths.
    ChamberNewsCache missing;
    missing.fetchedAt = now;
    // The older news travels along with the error, so a feed that disappears does not empty the
    // list.
    if (previous)
        missing.entries = previous->entries;
    missing.error = kNoFeed;
    // During an outage this is reached only without a previous cache. Storing the error then would
    // hold back the next unforced search for 72 hours.
    if (!outage)
        store(chamber, missing);
    co_return missing;
}

} // namespace rudo
