/*
 * Keeps the notices of the remote manifest in the data-pack meta box and answers from there. A
 * refresh fetches the manifest and stores its parts; the queries read what is stored, so they need
 * no network and still work after a failed refresh. Closed notices are kept as a list of ids in
 * the same box and filtered out on reading. While the box is not open, queries give nothing and
 * changes are skipped.
 */
#include "datapacks/remote_notice_service.h"

#include "core/app_version.h"
#include "core/record_fields.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "storage/box.h"
#include "system/http_fetch.h"

#include <QPointer>

#include <algorithm>

namespace rudo {

const QString RemoteNoticeService::kCacheKey = QStringLiteral("noticeCache");
const QString RemoteNoticeService::kRemoteVersionKey = QStringLiteral("noticeRemoteVersion");
const QString RemoteNoticeService::kEventsKey = QStringLiteral("noticeEvents");
const QString RemoteNoticeService::kAppVersionKey = QStringLiteral("noticeAppVersion");
const QString RemoteNoticeService::kMinAppVersionKey = QStringLiteral("noticeMinAppVersion");
const QString RemoteNoticeService::kAppUrlKey = QStringLiteral("noticeAppUrl");
const QString RemoteNoticeService::kCheckedAtKey = QStringLiteral("noticeCheckedAt");
const QString RemoteNoticeService::kDismissedKey = QStringLiteral("noticeDismissed");

namespace {

// Looked up anew by each caller rather than kept, since the box can be closed in between; null
// means it is not open.
std::shared_ptr<Box> noticeMetaBox()
{
    return BoxStore::isBoxOpen(kDataPackMetaBox) ? BoxStore::box(kDataPackMetaBox) : nullptr;
}

// A value of another kind under the key counts as absent.
std::optional<QString> storedText(const Box& box, const QString& key)
{
    const std::optional<Record> value = box.get(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string&>());
}

// The closed ids in stored order, each entry in its text form.
QStringList dismissedIds(const Box& box)
{
    QStringList ids;
    const std::optional<Record> value = box.get(RemoteNoticeService::kDismissedKey);
    if (!value || !value->is_array())
        return ids;
    // An entry that is no string is compared by its JSON text, so a stored 7 closes the notice
    // with id "7".
    for (const Record& entry : *value)
        ids << (entry.is_string() ? QString::fromStdString(entry.get_ref<const std::string&>())
                                  : QString::fromStdString(entry.dump()));
    return ids;
}

// The manifest's notices in one batch; the optional values it lacks are removed
// after it (absent keys write nothing).
void store(Box& box, const DataPackManifest& manifest)
{
    // Lists are stored as JSON text, not as arrays; notices() parses the text again. The closed
    // ids are not touched, so a new manifest does not bring closed notices back.
    Record announcements = Record::array();
    for (const DataPackAnnouncement& a : manifest.announcements)
        announcements.push_back(a.toMap());
    Record events = Record::array();
    for (const PharmaEvent& e : manifest.events)
        events.push_back(e.toMap());
    std::vector<std::pair<BoxKey, Record>> values{
        {RemoteNoticeService::kCacheKey, announcements.dump()},
        {RemoteNoticeService::kRemoteVersionKey, manifest.version.toStdString()},
        {RemoteNoticeService::kEventsKey, events.dump()},
        {RemoteNoticeService::kCheckedAtKey, fields::isoText(TrClock::now().toLocalTime()).toStdString()}};
    std::vector<BoxKey> absent;
    // A value the new manifest lacks must go, or appUpdate() would keep reporting the version of
    // an earlier manifest.
    const auto storeOrDelete = [&](const QString& key, const std::optional<QString>& value) {
        if (value)
            values.emplace_back(key, value->toStdString());
        else
            absent.emplace_back(key);
    };
    storeOrDelete(RemoteNoticeService::kAppVersionKey, manifest.noticeAppVersion);
    storeOrDelete(RemoteNoticeService::kMinAppVersionKey, manifest.noticeMinAppVersion);
    storeOrDelete(RemoteNoticeService::kAppUrlKey, manifest.appUrl);
    box.putAll(values);
    box.removeAll(absent);
}

} // namespace

RemoteNoticeService& RemoteNoticeService::instance()
{
    static RegisteredService<RemoteNoticeService> service(QStringLiteral("RemoteNoticeService"));
    return service.get([] { return new RemoteNoticeService; });
}

QCoro::Task<> RemoteNoticeService::refresh()
{
    // Without the box there is nowhere to store an answer, so no request is made and no listener
    // is told.
    std::shared_ptr<Box> box = noticeMetaBox();
    if (!box)
        co_return;
    DataPackService& packs = DataPackService::instance();
    const QString address = packs.remoteManifestUrl().trimmed();
    if (address.isEmpty()) {
        try {
            // With an empty address the notices, events and remote version are dropped; the app
            // version values and the closed ids stay. A failed removal is swallowed and the
            // listeners are still told.
            box->removeAll({kCacheKey, kRemoteVersionKey, kEventsKey});
        } catch (...) {
        }
        instance().notifyListeners();
        co_return;
    }
    if (isSourceAddressUnset(address)) {
        // This version has no address for the notices: nothing is tried, so no
        // start records the same error again; what was stored stays.
        instance().notifyListeners();
        co_return;
    }
    // No handle to the box is held across the wait; it is looked up again afterwards.
    box.reset();
    try {
        const DataPackManifest manifest = co_await packs.fetchRemoteManifest(address);
        // The box may have been closed while the manifest was on its way.
        if (const std::shared_ptr<Box> open = noticeMetaBox())
            store(*open, manifest);
    } catch (...) {
        // Nothing is reported: what was written before the failure stays.
    }
    // Goes through instance() and not this, as the service may have been replaced during the wait.
    // Listeners are told after a failure as well.
    instance().notifyListeners();
}

std::vector<DataPackAnnouncement> RemoteNoticeService::notices() const
{
    const std::shared_ptr<Box> box = noticeMetaBox();
    if (!box)
        return {};
    const std::optional<QString> cache = storedText(*box, kCacheKey);
    if (!cache)
        return {};
    // Parsing without exceptions: damaged text gives a discarded value, and so no notices.
    const Record decoded = Record::parse(cache->toStdString(), nullptr, false);
    if (decoded.is_discarded())
        return {};
    const QStringList closed = dismissedIds(*box);
    // Read once, so that all notices are judged against the same moment.
    const QDateTime now = TrClock::now();
    std::vector<DataPackAnnouncement> shown;
    for (DataPackAnnouncement& a : parseAnnouncementsLenient(decoded)) {
        // Shown through the whole of its until-day.
        if (a.until && !(now < a.until->date().startOfDay().addSecs(24 * 60 * 60)))
            continue;
        if (closed.contains(a.id))
            continue;
        shown.push_back(std::move(a));
    }
    // Dated notices come first, newest at the top, undated ones after them. Equal dates, and
    // undated notices among themselves, keep their stored order because the sort is stable.
    std::stable_sort(shown.begin(), shown.end(), [](const DataPackAnnouncement& a, const DataPackAnnouncement& b) {
        if (a.date.has_value() != b.date.has_value())
            return a.date.has_value();
        return a.date && *a.date > *b.date;
    });
    // Cut only after filtering and sorting, so closing a shown notice lets the next one move up.
    if (shown.size() > static_cast<size_t>(kShown))
        shown.resize(kShown);
    return shown;
}

std::optional<QString> RemoteNoticeService::availableVersion() const
{
    const std::shared_ptr<Box> box = noticeMetaBox();
    if (!box)
        return std::nullopt;
    const std::optional<QString> remote = storedText(*box, kRemoteVersionKey);
    // With no pack installed there is nothing to compare with, and no newer version is reported.
    const std::optional<QString> installed = DataPackService::instance().installedVersion();
    if (!remote || !installed || !isNewerDataPackVersion(*remote, installed))
        return std::nullopt;
    return remote;
}

std::optional<AppUpdateNotice> RemoteNoticeService::appUpdate() const
{
    const std::shared_ptr<Box> box = noticeMetaBox();
    if (!box)
        return std::nullopt;
    const QString running = appVersion();
    const std::optional<QString> minimum = storedText(*box, kMinAppVersionKey);
    const std::optional<QString> latest = storedText(*box, kAppVersionKey);
    // A missing value triggers nothing. Either condition is enough for a notice, but only falling
    // below the minimum makes the update mandatory.
    const bool mustUpdate = minimum && compareAppVersions(running, *minimum) < 0;
    const bool outdated = latest && compareAppVersions(running, *latest) < 0;
    if (!mustUpdate && !outdated)
        return std::nullopt;
    // The latest version may be empty here, when the minimum alone called for the notice.
    return AppUpdateNotice{latest, mustUpdate, storedText(*box, kAppUrlKey)};
}

void RemoteNoticeService::dismiss(const QString& id)
{
    const std::shared_ptr<Box> box = noticeMetaBox();
    if (!box)
        return;
    QStringList ids = dismissedIds(*box);
    // An id already in the list keeps its place and does not count as newer.
    if (!ids.contains(id))
        ids << id;
    // Drops the oldest from the front: with one id too many, mid(1) removes the first. A dropped
    // notice shows again if the stored list still has it and its until-day has not passed.
    if (ids.size() > kMaxDismissed)
        ids = ids.mid(ids.size() - kMaxDismissed);
    Record list = Record::array();
    for (const QString& closed : ids)
        list.push_back(closed.toStdString());
    box->put(kDismissedKey, list);
    emit changed();
}

} // namespace rudo
