/*
 * Fetches recall announcements on two timers, compares their addresses with a stored list and
 * notifies about those the list lacks. A timer shot runs through startScheduledCheck() and the
 * detached scheduledCheck() into check(), which waits for the page, writes the new state and only
 * then notifies. The object itself holds just the timers and the running flag; the getters read
 * the settings box at each call. Because check() suspends, the watcher may be destroyed, the box
 * closed or the watch switched off before it resumes, so these are tested again after the wait.
 */
#include "drugs/recall_watcher.h"

#include "central/announcement_service.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/record_fields.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "personal/notification_service.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "system/usage_service.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace rudo {
namespace {
const QString kEnabledKey = QStringLiteral("recall:enabled");
const QString kSeenKey = QStringLiteral("recall:seen");
const QString kAtKey = QStringLiteral("recall:at");
const QString kUnreadKey = QStringLiteral("recall:unread");
const QString kTitle = QStringLiteral("TİTCK geri çekme duyurusu");

// Looked up at each use rather than kept, because the box can close between two calls; callers
// must handle null.
std::shared_ptr<Box> settingsBox() { return BoxStore::isBoxOpen(kSettingsBox) ? BoxStore::box(kSettingsBox) : nullptr; }

// "recall:seen" decoded: the JSON list it holds, or nothing when it is not a
// text holding one.
std::optional<Record> seenList()
{
    const auto box = settingsBox();
    if (!box)
        return std::nullopt;
    const auto value = box->get(kSeenKey);
    if (!value || !value->is_string())
        return std::nullopt;
    // With exceptions off, malformed text parses to a discarded value, which fails the array test
    // below just as a valid "{}" does.
    Record list = Record::parse(value->get_ref<const std::string&>(), nullptr, false);
    if (!list.is_array())
        return std::nullopt;
    return list;
}

// A check started by a timer: every error is recorded, none goes further.
QCoro::Task<> scheduledCheck(QPointer<RecallWatcher> watcher)
{
    try {
        if (watcher)
            co_await watcher->check();
    } catch (...) {
        UsageService::instance().recordError(maskHomeDir(exceptionText(std::current_exception())), std::nullopt,
                                             QStringLiteral("platform"));
    }
}
} // namespace

RecallWatcher& RecallWatcher::instance()
{
    static RegisteredService<RecallWatcher> watcher(QStringLiteral("RecallWatcher"));
    return watcher.get([] { return new RecallWatcher; });
}

void RecallWatcher::start()
{
    // The periodic timer doubles as the mark of a started watch, which isStarted() also reads.
    if (m_periodic)
        return;
    m_first = new QTimer(this);
    m_first->setObjectName(QStringLiteral("recall-first"));
    m_first->setSingleShot(true);
    connect(m_first, &QTimer::timeout, this, &RecallWatcher::startScheduledCheck);
    m_first->start(kFirstCheckDelay);

    m_periodic = new QTimer(this);
    m_periodic->setObjectName(QStringLiteral("recall-periodic"));
    connect(m_periodic, &QTimer::timeout, this, &RecallWatcher::startScheduledCheck);
    m_periodic->start(kCheckInterval);
}

void RecallWatcher::startScheduledCheck()
{
    // The task receives a guarded pointer, which reads null once the watcher is destroyed.
    startDetached(scheduledCheck(this), QStringLiteral("RecallWatcher.check"));
}

QCoro::Task<QList<Announcement>> RecallWatcher::check()
{
    // One check at a time: an overlapping one would notify the same recalls
    // and count them twice.
    if (m_checking || !settingsBox() || !isEnabled())
        co_return QList<Announcement>();
    const QDateTime now = TrClock::now();
    // A last check later than now (the clock was set back) does not hold the watch.
    if (const auto last = lastCheck(); last && *last <= now && last->msecsTo(now) < kCheckInterval.count())
        co_return QList<Announcement>();

    // Clears the flag on whichever way the coroutine ends, an exception included; a flag left set
    // would block later checks. The guarded pointer keeps the destructor off a watcher destroyed
    // during a wait.
    struct Running {
        QPointer<RecallWatcher> watcher;
        ~Running()
        {
            if (watcher)
                watcher->m_checking = false;
        }
    };
    // Nothing suspends between the test of this flag and this line, so a second call on the same
    // thread cannot slip in between.
    m_checking = true;
    const Running running{this};
    const AnnouncementResult result = co_await AnnouncementService::instance().load(AnnouncementKind::recall);
    // The box may have closed and the watch been switched off during the wait.
    const auto box = settingsBox();
    // The watcher is tested first because isEnabled() is a member call. Leaving here writes
    // nothing, so a failed load does not move the time of the last check.
    if (!running.watcher || result.error || !box || !isEnabled())
        co_return QList<Announcement>();

    // A stored empty list counts as a baseline: if the first page had no items, the next recall is
    // notified.
    const bool first = !hasBaseline();
    QStringList seenUrls = first ? QStringList() : seen();
    QSet<QString> known(seenUrls.cbegin(), seenUrls.cend());
    QList<Announcement> fresh;
    for (const Announcement& item : result.items) {
        if (known.contains(item.url))
            continue;
        // Adding the address at once also drops a repeat within the same page.
        known.insert(item.url);
        seenUrls.append(item.url);
        fresh.append(item);
    }
    // New addresses are appended, so the oldest sit in front: of 410, the first 10 go.
    if (seenUrls.size() > kMaxSeen)
        seenUrls.remove(0, seenUrls.size() - kMaxSeen);
    Record list = Record::array();
    for (const QString& url : seenUrls)
        list.push_back(fields::text(url));
    // The seen list, the time and the new unread count in one write.
    std::vector<std::pair<BoxKey, Record>> changes{{kSeenKey, Record(list.dump())},
                                                   {kAtKey, fields::text(fields::isoText(now))}};
    const bool notify = !first && !fresh.isEmpty();
    // The sum is made in 64 bits, since unreadCount() can already return the largest int.
    if (notify)
        changes.emplace_back(kUnreadKey, Record(static_cast<qint64>(unreadCount()) + fresh.size()));
    // Writing comes before notifying: if the write throws, nothing is shown, and if a notification
    // fails, the recalls are already recorded and do not come up as new in the next check.
    box->putAll(changes);

    if (!notify)
        co_return QList<Announcement>();

    // Five new recalls give one notification with the count 5 and the first two titles; the limit
    // of 3 guarantees that both exist.
    if (fresh.size() > kMaxSingleNotifications) {
        const QString title = QStringLiteral("TİTCK: %1 yeni geri çekme duyurusu").arg(fresh.size());
        const QString body = fresh.at(0).title + QStringLiteral(" · ") + fresh.at(1).title;
        co_await NotificationService::instance().showNow(title, body, kSummaryNotificationId);
    } else {
        for (const Announcement& a : fresh)
            co_await NotificationService::instance().showNow(kTitle, a.title, notificationId(a.url));
    }
    // The notifications were waits too, so the watcher is tested again. The running flag is still
    // set during the signal, so a listener calling check() gets an empty list.
    if (running.watcher)
        emit running.watcher->changed();
    co_return fresh;
}

bool RecallWatcher::isEnabled() const
{
    const auto box = settingsBox();
    if (!box)
        return true;
    const auto value = box->get(kEnabledKey);
    return !(value && value->is_boolean() && !value->get<bool>());
}

void RecallWatcher::setEnabled(bool enabled)
{
    if (auto box = settingsBox())
        box->put(kEnabledKey, Record(enabled));
    emit changed();
}

int RecallWatcher::unreadCount() const
{
    const auto box = settingsBox();
    if (!box)
        return 0;
    const auto value = box->get(kUnreadKey);
    if (!value || !value->is_number())
        return 0;
    const double n = value->get<double>();
    if (!std::isfinite(n) || n <= 0)
        return 0;
    // The range is tested before the cast, because converting a double outside the int range is
    // undefined. A stored 2.7 reads as 2, and 3000000000 as 2147483647.
    return n >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(n);
}

QCoro::Task<> RecallWatcher::markRead()
{
    const auto box = settingsBox();
    if (!box || unreadCount() == 0)
        co_return;
    box->put(kUnreadKey, Record(0));
    emit changed();
}

bool RecallWatcher::hasBaseline() const { return seenList().has_value(); }

std::optional<QDateTime> RecallWatcher::lastCheck() const
{
    const auto box = settingsBox();
    if (!box)
        return std::nullopt;
    const auto value = box->get(kAtKey);
    const auto text = value ? fields::asText(*value) : std::nullopt;
    if (!text)
        return std::nullopt;
    const QDateTime at = fields::parseIso(*text);
    if (!at.isValid())
        return std::nullopt;
    // Only the representation changes; check() compares instants.
    return at.toLocalTime();
}

QStringList RecallWatcher::seen() const
{
    QStringList urls;
    if (const auto list = seenList())
        for (const Record& item : *list)
            urls.append(item.is_string() ? QString::fromStdString(item.get_ref<const std::string&>())
                                         : QString::fromStdString(item.dump()));
    return urls;
}

int RecallWatcher::notificationId(const QString& url)
{
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1);
    // Clearing the top bit keeps the id non-negative: the bytes FF 00 00 01 give 0x7F000001.
    return static_cast<int>(qFromBigEndian<quint32>(digest.constData()) & 0x7FFFFFFFu);
}

} // namespace rudo
