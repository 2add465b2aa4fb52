/*
 * Plans notifications in memory and shows them over D-Bus when their moment comes. resync fills
 * the plan and arms one timer; the timer runs fireDue, which takes out what is due, arms the timer
 * again and passes each notification to show. The notifier and the server ids sit in a shared
 * Desk, so a coroutine waiting for the bus can finish after the service is gone. ensureInit has to
 * run before anything is scheduled, because it sets the zone.
 */
#include "personal/notification_service.h"

#include "core/background_tasks.h"
#include "core/completer.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "personal/notification_plan.h"
#include "personal/reminder_service.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include <algorithm>

namespace rudo {
namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kServerInformation = QStringLiteral("GetServerInformation");
const QString kCapabilities = QStringLiteral("GetCapabilities");
const QString kApplicationName = QStringLiteral("RUDO");

// The answer to a call; an error reply when none comes within the time limit.
QCoro::Task<QDBusMessage> callNotificationService(QDBusConnection bus, QDBusMessage call)
{
    // The watcher and the completer live in the coroutine's frame, which stays alive until the
    // reply or the time limit ends the wait; the lambda's reference depends on that.
    QDBusPendingCallWatcher watcher(
        bus.asyncCall(call, static_cast<int>(NotificationService::kPermissionTimeLimit.count())));
    Completer<> finished;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &watcher, [&finished] { finished.complete(); });
    co_await finished.future();
    co_return watcher.reply();
}

// The answer of the notification service to a call without arguments.
QCoro::Task<QDBusMessage> askNotificationService(QDBusConnection bus, QString method)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, method);
    QCoro::Task<QDBusMessage> answer = callNotificationService(bus, call);
    QDBusMessage reply = co_await std::move(answer);
    co_return reply;
}

// Whether the notification service answers its server-information call in time.
QCoro::Task<bool> notificationServiceAnswers()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    // The four text types are part of the check: a reply with another signature counts as an
    // error, and so as no answer.
    const QDBusPendingReply<QString, QString, QString, QString> reply = co_await askNotificationService(
        bus, kServerInformation);
    co_return reply.isValid() && !reply.isError();
}

QString escapeMarkup(QString text)
{
    // The ampersand goes first, or the ones added by the next two steps would be escaped again.
    // "A<B & C" becomes "A&lt;B &amp; C".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

// Talks to the desktop's service; each failure to reach it ends as server id 0. The caller has to
// keep the object alive during notify, as members are used after a wait; show does so through its
// Desk.
class DBusNotifier : public DesktopNotifier {
public:
    explicit DBusNotifier(QString busName) : m_busName(std::move(busName)) {}

    QCoro::Task<quint32> notify(int /*id*/, QString title, QString body, quint32 replacesId) override
    {
        QDBusConnection bus = connection();
        if (!bus.isConnected())
            co_return 0u;
        // Only a successful answer is kept, so after a failure the next notification asks again.
        if (!m_capabilities) {
            const QDBusPendingReply<QStringList> reply = co_await askNotificationService(bus, kCapabilities);
            if (!reply.isValid() || reply.isError())
                co_return 0u; // no notification service
            m_capabilities = reply.value();
        }
        // The summary is plain text by the protocol; the body is markup only
        // where the server says so, and record names must stay text there.
        if (m_capabilities->contains(QStringLiteral("body-markup")))
            body = escapeMarkup(body);
        QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
        QVariantMap hints;
        // The protocol wants the urgency as a byte, hence the uchar; a plain int would go out as
        // another D-Bus type.
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
        // The order and types of these arguments form the call's signature: name, replaced id,
        // icon, summary, body, actions, hints, timeout. An id of 0 asks for a new notification and
        // -1 leaves the timeout to the server.
        notify << kApplicationName << replacesId << QString() << title << body << QStringList() << hints << -1;
        QCoro::Task<QDBusMessage> answer = callNotificationService(bus, notify);
        const QDBusPendingReply<uint> reply = co_await std::move(answer);
        if (!reply.isValid() || reply.isError())
            co_return 0u;
        co_return reply.value();
    }

    void close(int /*id*/, quint32 serverId) override
    {
        QDBusConnection bus = connection();
        if (!bus.isConnected() || serverId == 0)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService,
                                                           QStringLiteral("CloseNotification"));
        call << serverId;
        // Sent without waiting for a reply, so cancelAll can run without suspending.
        bus.send(call);
    }

private:
    QDBusConnection connection() const
    {
        // A name refers to a connection opened elsewhere under it; an unknown name gives an
        // unconnected one, which the callers check for.
        return m_busName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_busName);
    }

    QString m_busName;
    std::optional<QStringList> m_capabilities; // asked once
};

// Hands every notification to a function (tests).
class RecordingNotifier : public DesktopNotifier {
public:
    explicit RecordingNotifier(std::function<void(const LocalNotification&)> recorder) : m_recorder(std::move(recorder))
    {}
    QCoro::Task<quint32> notify(int id, QString title, QString body, quint32) override
    {
        m_recorder(LocalNotification{std::move(title), std::move(body), id});
        // The caller's id doubles as the server id, so show records it as it would a real one.
        co_return static_cast<quint32>(id);
    }
    void close(int, quint32) override {}

private:
    std::function<void(const LocalNotification&)> m_recorder;
};

// The source is kept outside the service, so it can be set before the service exists. The
// initialiser of the second static runs once and hands the registry a function that empties the
// source.
ExpirySummarySource& expirySummarySource()
{
    static ExpirySummarySource source;
    static const bool registered = [] {
        ServiceRegistry::add(QStringLiteral("NotificationService.expirySummary"), [] { source = {}; });
        return true;
    }();
    (void)registered;
    return source;
}

} // namespace

std::shared_ptr<DesktopNotifier> makeDBusNotifier(const QString& busName)
{
    return std::make_shared<DBusNotifier>(busName);
}

NotificationService& NotificationService::instance()
{
    static RegisteredService<NotificationService> service(QStringLiteral("NotificationService"));
    return service.get([] { return new NotificationService; });
}

NotificationService::NotificationService()
    : m_desk(std::make_shared<Desk>(Desk{makeDBusNotifier(), {}})), m_timer(new QTimer)
{
    m_timer->setSingleShot(true);
    // The timer is also the context object, so deleting it in the destructor ends the connection
    // and the lambda cannot run with a dead service.
    QObject::connect(m_timer, &QTimer::timeout, m_timer,
                     [this] { startDetached(fireDue(), QStringLiteral("NotificationService.fireDue")); });
}

NotificationService::~NotificationService() { delete m_timer; }

void NotificationService::setExpirySummarySource(ExpirySummarySource source)
{
    // The current plan stays as it is; the new source is first read by the next resync.
    expirySummarySource() = std::move(source);
}

void NotificationService::setRecorder(std::function<void(const LocalNotification&)> recorder)
{
    setNotifier(recorder ? std::make_shared<RecordingNotifier>(std::move(recorder)) : makeDBusNotifier());
}

void NotificationService::setNotifier(std::shared_ptr<DesktopNotifier> notifier)
{
    // A new Desk rather than a new notifier in the old one: a show still waiting keeps the old
    // pair, and its server ids do not mix with those of the new notifier.
    m_desk = std::make_shared<Desk>(Desk{std::move(notifier), {}});
}

void NotificationService::setBusName(const QString& name) { setNotifier(makeDBusNotifier(name)); }

void NotificationService::ensureInit()
{
    if (m_zonesReady)
        return;
    const QTimeZone istanbul(QByteArrayLiteral("Europe/Istanbul"));
    // Without zone data UTC serves. The fire moments stay the same, since only their
    // representation changes.
    m_zone = istanbul.isValid() ? istanbul : QTimeZone::utc();
    m_zonesReady = true;
}

QCoro::Task<bool> NotificationService::requestPermission()
{
    if (m_permissionOverride)
        co_return *m_permissionOverride;
    try {
        co_return co_await notificationServiceAnswers();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> NotificationService::setEnabled(bool enabled)
{
    if (enabled) {
        // The service may not be touched after the wait: the settings are stateless.
        const bool granted = co_await requestPermission();
        if (!granted)
            co_return false;
        // Stored before resync, which reads the switch and would plan nothing while it is off.
        NotificationSettingsRepository().setEnabled(true);
        co_await resync();
        co_return true;
    }
    // No wait comes before this branch, so the members may be used. If the write throws, the plan
    // and the timer are left as they were.
    m_settings.setEnabled(false);
    ensureInit();
    cancelAll();
    co_return true;
}

// Closes by server id, so it reaches notifications from showNow as well as planned ones. The ids
// are forgotten afterwards, and a later notification under the same id starts as a new one.
void NotificationService::cancelAll()
{
    m_plan.clear();
    m_timer->stop();
    const std::shared_ptr<Desk> desk = m_desk;
    for (const auto& [id, serverId] : desk->shown)
        desk->notifier->close(id, serverId);
    desk->shown.clear();
}

void NotificationService::schedule(int id, const QString& title, const QString& body, const QDateTime& fireAt)
{
    // The same moment in the scheduling zone.
    m_plan[id] = Planned{title, body, fireAt.toTimeZone(m_zone)};
}

// Nothing in the body waits, so the timer cannot run between the cancelling and the arming and see
// half a plan. The static form fetches the service itself, which lets setEnabled call it after a
// wait.
QCoro::Task<> NotificationService::resync()
{
    NotificationService& service = instance();
    if (!service.isEnabled())
        co_return;
    service.ensureInit();
    service.cancelAll();

    // One reading of the clock serves the collecting, the planning and the fire times.
    const QDateTime now = TrClock::now();
    const std::vector<ReminderEntry> entries = ReminderService().collect(now);
    for (const ReminderEntry& entry : entries)
        for (const PlannedNotification& p : planReminderNotifications(entry, now))
            service.schedule(reminderNotificationId(entry.id, p.kind), p.title, p.body,
                             notificationFireTime(p.date, now));

    try {
        // An unset source is an empty function and tests false. The reminders are already in the
        // plan here, so a failing summary leaves them in place.
        if (const ExpirySummarySource& source = expirySummarySource()) {
            if (const std::optional<QString> body = source(now))
                service.schedule(kExpirySummaryNotificationId, kExpirySummaryTitle, *body,
                                 QDateTime(now.date().addDays(1), QTime(9, 0)));
        }
    } catch (...) {
        // The summary is a convenience: a failing read plans none.
    }
    service.armTimer();
}

bool NotificationService::timerArmed() const { return m_timer->isActive(); }

int NotificationService::timerInterval() const { return m_timer->interval(); }

void NotificationService::armTimer()
{
    if (m_plan.empty()) {
        m_timer->stop();
        return;
    }
    // The map is ordered by id, not by time, so the whole plan is searched.
    QDateTime earliest = m_plan.begin()->second.fireAt;
    for (const auto& [id, planned] : m_plan)
        earliest = std::min(earliest, planned.fireAt);
    // A moment already past gives 0 and fires at once. One five hours ahead gives 3,600,000 ms:
    // the timer wakes after an hour, finds nothing due and is armed again.
    const qint64 wait = std::clamp<qint64>(TrClock::now().msecsTo(earliest), 0, kLongestSleep.count());
    m_timer->start(static_cast<int>(wait));
}

// Due entries leave the plan before the first wait, so another run during that wait does not show
// them twice, and a resync that rebuilds the plan does not disturb this loop.
QCoro::Task<> NotificationService::fireDue()
{
    const QDateTime now = TrClock::now();
    std::vector<std::pair<int, Planned>> due;
    for (auto it = m_plan.begin(); it != m_plan.end();) {
        if (it->second.fireAt <= now) {
            // The entry is moved out before the erase, which also supplies the next valid
            // iterator.
            due.emplace_back(it->first, std::move(it->second));
            it = m_plan.erase(it);
        } else {
            ++it;
        }
    }
    // Armed before the waits, so a slow server does not hold up the next wake.
    armTimer();
    // The service may not be touched after a wait; the desk outlives it.
    const std::shared_ptr<Desk> desk = m_desk;
    for (auto& [id, planned] : due) {
        const int shownId = id;
        QString title = planned.title;
        QString body = planned.body;
        QCoro::Task<> shown = show(desk, shownId, std::move(title), std::move(body));
        // One at a time, in the order of the ids; each waits for the previous answer.
        co_await std::move(shown);
    }
}

// Static and given the Desk by value, so it needs no live service. If id 7 was shown as server id
// 42, the next call for 7 passes 42 and the server replaces that one.
QCoro::Task<> NotificationService::show(std::shared_ptr<Desk> desk, int id, QString title, QString body)
{
    try {
        const auto previous = desk->shown.find(id);
        // The number is copied out before the wait, because cancelAll may clear the map meanwhile
        // and leave the iterator dangling.
        const quint32 replaces = previous == desk->shown.end() ? 0u : previous->second;
        QCoro::Task<quint32> shown = desk->notifier->notify(id, std::move(title), std::move(body), replaces);
        const quint32 serverId = co_await std::move(shown);
        // A 0 means nothing was shown, and the earlier server id, if there is one, stays on
        // record.
        if (serverId != 0)
            desk->shown[id] = serverId;
    } catch (...) {
        // A failing notification facility is ignored.
    }
}

// Bypasses the plan and the enabled switch, but the server id is recorded in the Desk, so the next
// cancelAll closes this notification too.
QCoro::Task<> NotificationService::showNow(QString title, QString body, int id)
{
    ensureInit();
    std::shared_ptr<Desk> desk = m_desk;
    QCoro::Task<> shown = show(std::move(desk), id, std::move(title), std::move(body));
    co_await std::move(shown);
}

} // namespace rudo
