/*
 * Loads the announcements of one kind over HTTP and falls back to the last stored list when that
 * fails. load passes the kind to fetch, which downloads the page and has it parsed, and then
 * stores the result under the kind's own key. After a failure, cached reads that entry back and
 * load adds the error to it. The settings box is the only state shared between calls, and it may
 * be closed, so its users test for null.
 */
#include "central/announcement_service.h"

#include "central/titck_feed.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/record_fields.h"
#include "core/run_heavy.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "system/http_fetch.h"
#include "system/system_boxes.h"

#include <QUrlQuery>

namespace rudo {

const QString AnnouncementService::kNoCards = QStringLiteral(
    "Duyuru listesi okunamadı (sayfa yapısı değişmiş olabilir).");

namespace {

// Bundles the page text and its address into the one argument that parsePage takes when runHeavy
// calls it.
struct PageText {
    QString html;
    QString address;
};

QList<Announcement> parsePage(PageText page) { return parseAnnouncements(page.html, page.address); }

// More than the cache text of any page's cards (their texts within
// kMaxPageCardBytes, escaped or percent-encoded at most threefold, and the
// names of their fields): a longer one was left by an earlier version.
constexpr size_t kMaxCacheText = 4 * size_t(kMaxPageCardBytes);

// Null while the box is not open; looked up on each call, so a box opened or closed in between is
// noticed.
std::shared_ptr<Box> settingsBox() { return BoxStore::isBoxOpen(kSettingsBox) ? BoxStore::box(kSettingsBox) : nullptr; }

QString pageOf(AnnouncementKind kind)
{
    const QString query = announcementKindQuery(kind);
    QUrl url(titckAnnouncementsPage());
    // Recall gives "?aramaTipi=geriCekme"; all has an empty query value and keeps the bare
    // address.
    if (!query.isEmpty()) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("aramaTipi"), query);
        url.setQuery(q);
    }
    return url.toString();
}

// Replaces the kind's earlier list, as the key depends on the kind alone. With the box closed the
// items are simply not kept.
void store(AnnouncementKind kind, const QList<Announcement>& items, const QDateTime& at)
{
    const auto box = settingsBox();
    if (!box)
        return;
    box->put(AnnouncementService::cacheKey(kind), Record(AnnouncementService::cacheText(items, at)));
}

QCoro::Task<QList<Announcement>> fetch(AnnouncementKind kind)
{
    HttpGetOptions options;
    options.headers = {{QStringLiteral("User-Agent"), QString::fromLatin1(AnnouncementService::kUserAgent)}};
    options.job = AnnouncementService::kJob;
    options.timeout = AnnouncementService::kTimeout;
    options.maxBytes = AnnouncementService::kMaxBytes;
    const QString html = co_await httpGetText(pageOf(kind), std::move(options));
    // Off the GUI thread: a broken or hostile page takes the parser up to its
    // time budget.
    PageText page{html, titckAnnouncementsPage()};
    auto parsing = runHeavy(&parsePage, std::move(page), true);
    QList<Announcement> items = co_await std::move(parsing);
    // An empty list is thrown as an error and not returned, so load never reaches store with it
    // and the last good list survives a page that yields nothing.
    if (items.isEmpty())
        throw FormatError(AnnouncementService::kNoCards);
    co_return items;
}

} // namespace

AnnouncementService& AnnouncementService::instance()
{
    static RegisteredService<AnnouncementService> service(QStringLiteral("AnnouncementService"));
    return service.get([] { return new AnnouncementService; });
}

QString AnnouncementService::cacheKey(AnnouncementKind kind)
{
    return QStringLiteral("titck_feed_") + announcementKindName(kind);
}

std::string AnnouncementService::cacheText(const QList<Announcement>& items, const QDateTime& at)
{
    Record list = Record::array();
    for (const Announcement& a : items)
        list.push_back(a.toMap());
    // Both fields are written even for an empty list, because cached refuses a value that lacks
    // one of them.
    Record value = Record::object();
    value["at"] = fields::text(fields::isoText(at));
    value["items"] = std::move(list);
    return value.dump();
}

std::optional<AnnouncementResult> AnnouncementService::cached(AnnouncementKind kind) const
{
    const auto box = settingsBox();
    if (!box)
        return std::nullopt;
    const std::optional<Record> stored = box->get(cacheKey(kind));
    // The type test must come first, since get_ref throws on a value that is not a string. The
    // size is checked before parsing, so an oversized text costs no parse.
    if (!stored || !stored->is_string() || stored->get_ref<const std::string&>().size() > kMaxCacheText)
        return std::nullopt;
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
    // catches.
    const Record value = Record::parse(stored->get_ref<const std::string&>(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    const auto at = value.find("at");
    const auto items = value.find("items");
    if (at == value.end() || items == value.end() || !items->is_array())
        return std::nullopt;
    const std::optional<QString> atText = fields::asText(*at);
    // A value that is not a text becomes an invalid time, so the one check below covers both a
    // wrong type and an unreadable date.
    const QDateTime time = atText ? fields::parseIso(*atText) : QDateTime();
    if (!time.isValid())
        return std::nullopt;
    AnnouncementResult result;
    result.fromCache = true;
    result.at = time.toLocalTime();
    try {
        for (const Record& item : *items) {
            if (!item.is_object())
                return std::nullopt;
            result.items.append(Announcement::fromMap(item));
        }
    } catch (const RecordTypeError&) {
        // One bad item discards the items already collected too: a cache is given whole or not at
        // all.
        return std::nullopt;
    }
    return result;
}

QCoro::Task<AnnouncementResult> AnnouncementService::load(AnnouncementKind kind)
{
    // The service keeps no state: nothing here touches it after the wait but
    // the cache read, which goes through the settings box only.
    std::exception_ptr failure;
    try {
        AnnouncementResult fresh;
        fresh.items = co_await fetch(kind);
        // Taken after the wait, so it marks the arrival of the data and not the request. The same
        // instant is stored and returned.
        fresh.at = TrClock::now();
        store(kind, fresh.items, *fresh.at);
        co_return fresh;
    } catch (...) {
        // Kept beyond the handler because it is used twice below: for the error text and for the
        // kind of failure.
        failure = std::current_exception();
    }
    std::optional<AnnouncementResult> result;
    try {
        // Goes through instance() and not through this, as the wait may have outlasted the object
        // that load was called on.
        result = instance().cached(kind);
    } catch (...) {
        // An unreadable cache counts as none.
    }
    if (!result)
        result.emplace();
    result->error = maskHomeDir(exceptionText(failure));
    // The general reason, set first; the rethrow below only narrows it when the stored exception
    // is a FormatError.
    result->failure = AnnouncementFailure::fetch;
    try {
        std::rethrow_exception(failure);
    } catch (const FormatError&) {
        // Only reading a fetched page fails so: no cards, or a page refused.
        result->failure = AnnouncementFailure::pageWithoutCards;
    } catch (...) {
    }
    co_return *result;
}

} // namespace rudo
