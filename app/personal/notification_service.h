#pragma once
// Local notifications through the desktop's freedesktop notification service.
// The desktop keeps no schedule, so the reminder plan lives here, in memory:
// resync rebuilds it from ReminderService (and the stock-expiry summary), and
// one timer, armed for the earliest moment but never more than an hour ahead,
// shows what has come due, reading the clock again each time it wakes (so a
// suspend or a clock change is caught). Titles and bodies carry personal
// details: they are never logged or recorded.
#include "personal/notification_settings_repository.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTimer;

namespace rudo {

// A notification as its caller asked for it.
struct LocalNotification {
    QString title;
    QString body;
    int id = 0;
    friend bool operator==(const LocalNotification&, const LocalNotification&) = default;
};

// What shows and closes notifications on the desktop (the session bus in the
// program, a fake in tests).
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // Shows the notification, replacing the shown one with the server's id
    // replacesId (0: a new one). Yields the server's id, 0 when nothing was
    // shown; never throws.
    virtual QCoro::Task<quint32> notify(int id, QString title, QString body, quint32 replacesId) = 0;
    // Withdraws the shown notification; errors are ignored.
    virtual void close(int id, quint32 serverId) = 0;
};

// The freedesktop Notifications service on a D-Bus connection: Notify with the
// application name "RUDO", no icon, no actions, urgency normal and the
// server's default timeout; the body escaped (&, <, >) when the server reads
// body markup (its capabilities are asked once). No bus, no server or any
// D-Bus error shows nothing.
std::shared_ptr<DesktopNotifier> makeDBusNotifier(const QString& busName = {});

// The stock-expiry summary's text for a moment (nothing: no summary); the
// shell sets it, as this area does not read the office records.
using ExpirySummarySource = std::function<std::optional<QString>(const QDateTime& now)>;

class NotificationService {
public:
    // Created on first use; registered with the ServiceRegistry.
    static NotificationService& instance();
    ~NotificationService();

    // The stored switch.
    bool isEnabled() const { return m_settings.isEnabled(); }

    // Yes only when the desktop's notification service answers on the session
    // bus within the time limit (Linux has no per-application permission: a
    // reachable service is the permission); any failure or no answer gives no.
    QCoro::Task<bool> requestPermission();

    // On: asks for the permission; refused gives no and stores nothing, granted
    // stores yes, plans the notifications again and gives yes. Off: stores no,
    // closes what this run showed, empties the plan and gives yes. A failing
    // write throws StorageError.
    QCoro::Task<bool> setEnabled(bool enabled);

    // Switched off: nothing. Otherwise cancels everything and plans anew: each
    // reminder of ReminderService::collect (hidden ones too) by
    // planReminderNotifications, and the stock-expiry summary at 09:00
    // tomorrow when there is one. A failure of collect reaches the caller
    // (after the cancelling).
    static QCoro::Task<> resync();

    // Shows a notification at once under the caller's id; a notification shown
    // before under the same id in this run is replaced, not stacked. Title and
    // body are never markup. No bus, no service or a failing call is ignored.
    QCoro::Task<> showNow(QString title, QString body, int id);

    static void setExpirySummarySource(ExpirySummarySource source);

    // The plan: id -> (title, body, fire moment), for the timer and for tests.
    struct Planned {
        QString title;
        QString body;
        QDateTime fireAt;
    };
    const std::map<int, Planned>& plan() const { return m_plan; }
    // Whether the timer is armed, and in how many milliseconds it wakes.
    bool timerArmed() const;
    int timerInterval() const;
    // What the timer does when it wakes: shows every planned notification whose
    // moment has come (by TrClock), then arms the timer again.
    QCoro::Task<> fireDue();

    // Tests: a recorder that receives every notification in place of the
    // desktop (empty: the desktop). Forgotten with the service.
    void setRecorder(std::function<void(const LocalNotification&)> recorder);
    // Tests: the notifier to use in place of the session bus.
    void setNotifier(std::shared_ptr<DesktopNotifier> notifier);
    // Tests: the name of the D-Bus connection to use in place of the session
    // bus (empty: the session bus). Forgotten with the service.
    void setBusName(const QString& name);

    // Tests: the answer requestPermission gives without asking the bus
    // (nothing: ask the bus). Forgotten with the service.
    void setPermissionOverride(std::optional<bool> answer) { m_permissionOverride = answer; }
    // The longest wait for the notification service's answer.
    static constexpr std::chrono::milliseconds kPermissionTimeLimit{5000};
    // The longest the timer sleeps before it looks at the clock again.
    static constexpr std::chrono::milliseconds kLongestSleep{3'600'000};

private:
    NotificationService();
    void ensureInit();
    // Empties the plan, stops the timer and closes every notification shown in
    // this run; never fails.
    void cancelAll();
    void schedule(int id, const QString& title, const QString& body, const QDateTime& fireAt);
    void armTimer();

    // What outlives a wait: the notifier and the server ids of what was shown.
    struct Desk {
        std::shared_ptr<DesktopNotifier> notifier;
        std::map<int, quint32> shown; // our id -> the server's id
    };
    static QCoro::Task<> show(std::shared_ptr<Desk> desk, int id, QString title, QString body);

    NotificationSettingsRepository m_settings;
    std::optional<bool> m_permissionOverride;
    std::shared_ptr<Desk> m_desk;
    std::map<int, Planned> m_plan;
    QTimer* m_timer;
    bool m_zonesReady = false;
    QTimeZone m_zone;
};

} // namespace rudo
