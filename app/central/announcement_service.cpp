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

const QString AnnouncementService::kNoCards =
    QStringLiteral("Duyuru listesi okunamadı (sayfa yapısı değişmiş olabilir).");

namespace {

struct PageText {
    QString html;
    QString address;
};

QList<Announcement> parsePage(PageText page) { return parseAnnouncements(page.html, page.address); }

std::shared_ptr<Box> settingsBox()
{
    return BoxStore::isBoxOpen(kSettingsBox) ? BoxStore::box(kSettingsBox) : nullptr;
}

QString pageOf(AnnouncementKind kind)
{
    const QString query = announcementKindQuery(kind);
    QUrl url(titckAnnouncementsPage());
    if (!query.isEmpty()) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("aramaTipi"), query);
        url.setQuery(q);
    }
    return url.toString();
}

// The cached list of the kind: items that do not decode are left out; a cache
// that is missing or not such a map gives nothing.
std::optional<AnnouncementResult> cached(AnnouncementKind kind)
{
    const auto box = settingsBox();
    if (!box)
        return std::nullopt;
    std::optional<Record> value = box->get(AnnouncementService::cacheKey(kind));
    if (value && value->is_string())
        value = Record::parse(value->get_ref<const std::string&>(), nullptr, false);
    if (!value || !value->is_object())
        return std::nullopt;
    AnnouncementResult result;
    result.fromCache = true;
    if (const auto it = value->find("at"); it != value->end())
        if (const auto text = fields::asText(*it)) {
            const QDateTime at = fields::parseIso(*text);
            if (at.isValid())
                result.at = at.toLocalTime();
        }
    if (const auto it = value->find("items"); it != value->end() && it->is_array())
        for (const Record& item : *it) {
            try {
                result.items.append(Announcement::fromMap(item));
            } catch (const RecordTypeError&) {
            }
        }
    return result;
}

void store(AnnouncementKind kind, const QList<Announcement>& items, const QDateTime& at)
{
    const auto box = settingsBox();
    if (!box)
        return;
    Record list = Record::array();
    for (const Announcement& a : items)
        list.push_back(a.toMap());
    Record value = Record::object();
    value["at"] = fields::text(fields::isoText(at));
    value["items"] = std::move(list);
    box->put(AnnouncementService::cacheKey(kind), value);
}

QCoro::Task<QList<Announcement>> fetch(AnnouncementKind kind)
{
    HttpGetOptions options;
    options.headers = {{QStringLiteral("User-Agent"), QString::fromLatin1(AnnouncementService::kUserAgent)}};
    options.job = AnnouncementService::kJob;
    options.timeout = AnnouncementService::kTimeout;
    options.maxBytes = AnnouncementService::kMaxBytes;
    const QString html = co_await httpGetText(pageOf(kind), std::move(options));
    // Off the GUI thread: a broken or hostile page of deeply nested markup
    // takes the parser seconds.
    PageText page{html, titckAnnouncementsPage()};
    auto parsing = runHeavy(&parsePage, std::move(page), true);
    QList<Announcement> items = co_await std::move(parsing);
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

QCoro::Task<AnnouncementResult> AnnouncementService::load(AnnouncementKind kind)
{
    // The service keeps no state: nothing here touches it after the wait.
    std::exception_ptr failure;
    try {
        AnnouncementResult fresh;
        fresh.items = co_await fetch(kind);
        fresh.at = TrClock::now();
        store(kind, fresh.items, *fresh.at);
        co_return fresh;
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<AnnouncementResult> result;
    try {
        result = cached(kind);
    } catch (...) {
        // An unreadable cache counts as none.
    }
    if (!result)
        result.emplace();
    result->error = maskHomeDir(exceptionText(failure));
    co_return *result;
}

} // namespace rudo
