/*
 * Collects pharmacy news from several feeds into one stored list. refresh() starts from the stored
 * items, fetches the enabled sources side by side, adds entries whose link and title are both new,
 * drops old ones and writes the list with the time of the refresh to the settings box. The reading
 * methods go to that box at each call and treat a closed box or unreadable content as nothing
 * stored. A failing source does not stop the others; its message goes into the result.
 */
#include "central/news_service.h"

#include "central/rss_parser.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/news_sites.h"
#include "core/record_fields.h"
#include "core/run_heavy.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "storage/box.h"
#include "system/http_fetch.h"
#include "system/system_boxes.h"

#include <QCryptographicHash>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <vector>

namespace rudo {

// Already percent-encoded, since sources() appends it to the base address unchanged.
const QString NewsService::kNewsSearchPath = QStringLiteral(
    "/rss/search?q=eczac%C4%B1+OR+%22eczac%C4%B1lar+odas%C4%B1%22+OR+%22T%C3%BCrk+Eczac%C4%B1lar+Birli%C4%9Fi%22"
    "+OR+T%C4%B0TCK+-n%C3%B6bet%C3%A7i&hl=tr&gl=TR&ceid=TR:tr");

namespace {

// Stored settings name the built-in sources by these ids, so a changed id would lose the stored
// on/off choice.
const QString kMagazineId = QStringLiteral("eczacidergisi");
const QString kNewsSearchId = QStringLiteral("gnews-eczaci");

// Null while the settings box is not open; readers then see nothing stored, and refresh() skips
// its write.
std::shared_ptr<Box> feedSettingsBox()
{
    return BoxStore::isBoxOpen(kSettingsBox) ? BoxStore::box(kSettingsBox) : nullptr;
}

// A stored value that is a text holding JSON, decoded; nothing otherwise.
std::optional<Record> storedJson(const QString& key)
{
    const auto box = feedSettingsBox();
    if (!box)
        return std::nullopt;
    const std::optional<Record> value = box->get(key);
    if (!value || !value->is_string())
        return std::nullopt;
    Record decoded = Record::parse(value->get_ref<const std::string&>(), nullptr, false);
    if (decoded.is_discarded())
        return std::nullopt;
    return decoded;
}

// A value as text the way it is written out: texts as they are, anything else
// (null included) in its JSON form.
QString asWrittenText(const Record& value)
{
    if (const auto text = fields::asText(value))
        return *text;
    return QString::fromStdString(value.dump());
}

QString textOrEmpty(const Record& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? QString() : asWrittenText(*it);
}

std::optional<QDateTime> readTime(const Record& value)
{
    const auto text = fields::asText(value);
    if (!text)
        return std::nullopt;
    const QDateTime time = fields::parseIso(*text);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// An error marks a failed source. No entries and no error means an empty feed that was fetched
// well, which refresh() counts as a success.
struct SourceOutcome {
    QList<FeedEntry> entries;
    std::optional<QString> error;
};

// Turns exceptions of the fetch and the parser into outcome.error, so one bad source cannot end
// the whole refresh when its task is awaited. The url is taken by value, as the coroutine outlives
// the call that starts it.
QCoro::Task<SourceOutcome> fetchSource(QString url)
{
    SourceOutcome outcome;
    try {
        HttpGetOptions options;
        options.job = NewsService::kJob;
        options.timeout = NewsService::kTimeout;
        options.maxBytes = NewsService::kMaxBytes;
        QString text = co_await httpGetText(std::move(url), std::move(options));
        // Off the GUI thread: a hostile feed can keep the parser busy.
        auto parsing = runHeavy(&parseFeed, std::move(text), true);
        outcome.entries = co_await std::move(parsing);
    } catch (const AppError& e) {
        outcome.error = maskHomeDir(e.message());
    } catch (...) {
        outcome.error = maskHomeDir(exceptionText(std::current_exception()));
    }
    co_return outcome;
}

void putError(NewsRefreshResult& result, const QString& name, const QString& message)
{
    for (auto& [n, m] : result.errors)
        if (n == name) {
            m = message;
            return;
        }
    result.errors.append({name, message});
}

} // namespace

Record NewsItem::toMap() const
{
    Record map = Record::object();
    map["id"] = fields::text(id);
    map["title"] = fields::text(title);
    map["link"] = fields::text(link);
    map["source"] = fields::text(source);
    map["sourceId"] = fields::text(sourceId);
    // The date is written in UTC and fetchedAt in local time, and tryFrom() converts each the same
    // way; an unknown date is stored as null.
    map["date"] = date ? Record(fields::text(fields::isoText(date->toUTC()))) : Record(nullptr);
    map["fetchedAt"] = fields::text(fields::isoText(fetchedAt.toLocalTime()));
    return map;
}

std::optional<NewsItem> NewsItem::tryFrom(const Record& map)
{
    if (!map.is_object())
        return std::nullopt;
    const auto fetched = map.find("fetchedAt");
    const auto title = map.find("title");
    const auto link = map.find("link");
    // Title, link and a readable fetchedAt are required. The rest is lenient: a missing id becomes
    // the text "null", and an unreadable date leaves the item without one.
    if (fetched == map.end() || title == map.end() || title->is_null() || link == map.end() || link->is_null())
        return std::nullopt;
    const std::optional<QDateTime> fetchedAt = readTime(*fetched);
    if (!fetchedAt)
        return std::nullopt;
    NewsItem item;
    const auto id = map.find("id");
    item.id = id == map.end() ? QStringLiteral("null") : asWrittenText(*id);
    item.title = asWrittenText(*title);
    item.link = asWrittenText(*link);
    item.source = textOrEmpty(map, "source");
    item.sourceId = textOrEmpty(map, "sourceId");
    if (const auto date = map.find("date"); date != map.end())
        if (const auto time = readTime(*date))
            item.date = time->toUTC();
    item.fetchedAt = fetchedAt->toLocalTime();
    return item;
}

QString NewsItem::idForLink(const QString& link)
{
    // Sixteen hex digits are 64 bits of the hash. The same link always gives the same id, which is
    // how refresh() knows an item it already has.
    return QString::fromLatin1(QCryptographicHash::hash(link.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

NewsService& NewsService::instance()
{
    static RegisteredService<NewsService> service(QStringLiteral("NewsService"));
    return service.get([] { return new NewsService; });
}

QList<NewsSource> NewsService::sources() const
{
    QList<NewsSource> list;
    const QString magazine = NewsSites::magazineBase();
    list.append({kMagazineId, QStringLiteral("Eczacı Dergisi"),
                 magazine.isEmpty() ? QString() : magazine + QStringLiteral("/feed"), true, true});
    list.append({kNewsSearchId, QStringLiteral("Google Haberler (eczacılık)"),
                 NewsSites::newsSearchBase() + kNewsSearchPath, true, true});
    // Taken before stored sources are added, so that stored built-in entries and the check for an
    // empty address below touch only the built-in ones.
    const qsizetype builtins = list.size();

    if (const std::optional<Record> stored = storedJson(kSourcesKey); stored && stored->is_array()) {
        for (const Record& m : *stored) {
            if (!m.is_object())
                continue;
            const auto enabledIt = m.find("enabled");
            // Only a stored boolean false switches a source off; a missing value or the text
            // "false" leaves it on.
            const bool enabled = !(enabledIt != m.end() && enabledIt->is_boolean() && !enabledIt->get<bool>());
            const auto builtinIt = m.find("builtin");
            if (builtinIt != m.end() && builtinIt->is_boolean() && builtinIt->get<bool>()) {
                // For a built-in source only the switch is taken from the store; name and address
                // stay as set above, and an unknown id is ignored.
                const QString id = textOrEmpty(m, "id");
                for (qsizetype i = 0; i < builtins; ++i)
                    if (list[i].id == id)
                        list[i].enabled = enabled;
                continue;
            }
            const QString url = textOrEmpty(m, "url");
            if (url.isEmpty())
                continue;
            const auto textOrNull = [&m](const char* key) {
                const auto it = m.find(key);
                return it == m.end() ? QStringLiteral("null") : asWrittenText(*it);
            };
            list.append({textOrNull("id"), textOrNull("name"), url, enabled, false});
        }
    }
    // A built-in source whose host is not known cannot be fetched.
    for (qsizetype i = 0; i < builtins; ++i)
        if (list[i].url.isEmpty())
            list[i].enabled = false;
    return list;
}

QList<NewsItem> NewsService::items() const
{
    QList<NewsItem> list;
    const std::optional<Record> stored = storedJson(kItemsKey);
    if (!stored || !stored->is_array())
        return list;
    for (const Record& element : *stored)
        if (auto item = NewsItem::tryFrom(element))
            list.append(std::move(*item));
    std::stable_sort(list.begin(), list.end(),
                     [](const NewsItem& a, const NewsItem& b) { return a.referenceTime() > b.referenceTime(); });
    return list;
}

std::optional<QDateTime> NewsService::lastRefresh() const
{
    const auto box = feedSettingsBox();
    if (!box)
        return std::nullopt;
    const std::optional<Record> value = box->get(kAtKey);
    if (!value)
        return std::nullopt;
    if (auto time = readTime(*value))
        return time->toLocalTime();
    // Also a JSON text holding the time's text.
    if (value->is_string()) {
        const Record decoded = Record::parse(value->get_ref<const std::string&>(), nullptr, false);
        if (auto time = readTime(decoded))
            return time->toLocalTime();
    }
    return std::nullopt;
}

bool NewsService::isStale() const
{
    const std::optional<QDateTime> last = lastRefresh();
    // An age of exactly kStaleSeconds is not yet stale, and a stored time in the future is not
    // either, as secsTo() is then negative.
    return !last || last->secsTo(TrClock::now()) > kStaleSeconds;
}

QCoro::Task<NewsRefreshResult> NewsService::refresh()
{
    // The service may be destroyed during an await, so after the first one it is reached only
    // through this pointer.
    QPointer<NewsService> self(this);
    const QDateTime now = TrClock::now();

    QList<NewsItem> list = items();
    QSet<QString> ids;
    QSet<QString> seenTitles;
    for (const NewsItem& item : list) {
        ids.insert(item.id);
        seenTitles.insert(foldSearch(item.title));
    }

    QList<NewsSource> enabled;
    for (const NewsSource& source : sources())
        if (source.enabled)
            enabled.append(source);

    // Every fetch starts here at once; they are joined below in source order.
    std::vector<QCoro::Task<SourceOutcome>> fetches;
    fetches.reserve(std::size_t(enabled.size()));
    for (const NewsSource& source : enabled)
        fetches.push_back(fetchSource(source.url));

    NewsRefreshResult result;
    int failures = 0;
    // Folded like the titles it is looked for in, or contains() could miss it. Only new entries
    // are tested; items already stored are not.
    const QString blocked = foldSearch(QStringLiteral("nöbetçi"));
    for (qsizetype i = 0; i < enabled.size(); ++i) {
        const NewsSource& source = enabled[i];
        // Joining in source order, not in order of arrival, decides which of two equal entries
        // stays: the one from the source listed first.
        const SourceOutcome outcome = co_await std::move(fetches[std::size_t(i)]);
        if (outcome.error) {
            ++failures;
            putError(result, source.name, *outcome.error);
            continue;
        }
        for (const FeedEntry& entry : outcome.entries) {
            const QString folded = foldSearch(entry.title);
            if (folded.contains(blocked))
                continue;
            const QString id = NewsItem::idForLink(entry.link);
            // Either match is enough: the same story under another link is caught by its folded
            // title. Stored items were put into both sets first, so they win over new entries.
            if (ids.contains(id) || seenTitles.contains(folded))
                continue;
            ids.insert(id);
            seenTitles.insert(folded);
            NewsItem item;
            item.id = id;
            item.title = entry.title;
            item.link = entry.link;
            item.source = entry.source.isEmpty() ? source.name : entry.source;
            item.sourceId = source.id;
            item.date = entry.date;
            item.fetchedAt = now;
            list.append(std::move(item));
        }
    }

    // An item exactly at the start of the window goes too. The sort must come before the cut to
    // kMaxItems, so that the cut takes the oldest.
    const QDateTime windowStart = now.addSecs(-kWindowSeconds);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const NewsItem& item) { return item.referenceTime() <= windowStart; }),
               list.end());
    std::stable_sort(list.begin(), list.end(),
                     [](const NewsItem& a, const NewsItem& b) { return a.referenceTime() > b.referenceTime(); });
    if (list.size() > kMaxItems)
        list.resize(kMaxItems);

    // Stored only when a source succeeded (failures are counted per source:
    // two failing sources of one name still mean that nothing came in).
    if (!enabled.isEmpty() && failures < enabled.size()) {
        // When every source fails, the stored time stays as it was, so isStale() does not take the
        // failed attempt for a refresh. One source that succeeds without entries is enough to
        // store.
        if (const auto box = feedSettingsBox()) {
            Record maps = Record::array();
            for (const NewsItem& item : list)
                maps.push_back(item.toMap());
            // The items go in as JSON text, because storedJson() accepts nothing but a text. List
            // and time are handed over in one call, so that they belong to the same refresh.
            box->putAll({{kItemsKey, Record(maps.dump())}, {kAtKey, fields::text(fields::isoText(now.toLocalTime()))}});
        }
    }
    // Sent even when nothing was stored.
    if (self)
        emit self->changed();
    co_return result;
}

} // namespace rudo
