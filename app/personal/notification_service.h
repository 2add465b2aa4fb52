#pragma once
// Local notifications through the desktop's freedesktop notification service.
// The reminder plan is not built yet; the switch, the permission and showing a
// notification at once are.
#include "personal/notification_settings_repository.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace rudo {

// A notification as its caller asked for it.
struct LocalNotification {
    QString title;
    QString body;
    int id = 0;
    friend bool operator==(const LocalNotification&, const LocalNotification&) = default;
};

class NotificationService {
public:
    // Created on first use; registered with the ServiceRegistry.
    static NotificationService& instance();

    // The stored switch.
    bool isEnabled() const { return m_settings.isEnabled(); }

    // Yes only when the desktop's notification service answers on the session
    // bus within the time limit (Linux has no per-application permission: a
    // reachable service is the permission); any failure or no answer gives no.
    QCoro::Task<bool> requestPermission();

    // On: asks for the permission; refused gives no and stores nothing, granted
    // stores yes, plans the notifications again and gives yes. Off: stores no,
    // withdraws this program's notifications and gives yes. A failing write
    // throws StorageError.
    QCoro::Task<bool> setEnabled(bool enabled);

    // Plans the reminder notifications anew; never fails.
    static QCoro::Task<> resync();

    // Shows a notification at once: one Notify call to the desktop's
    // notification service under the application name "RUDO". Title and body
    // are escaped (&, <, >) when the service reads markup, so that outside text
    // cannot become links or images. The id (at most 31 bits) names the
    // notification for the caller; the desktop gives its own. No bus, no
    // service or a failing call is ignored.
    QCoro::Task<> showNow(QString title, QString body, int id);

    // Tests: a recorder that receives every notification in place of the
    // desktop (empty: the desktop). Forgotten with the service.
    void setRecorder(std::function<void(const LocalNotification&)> recorder) { m_recorder = std::move(recorder); }
    // Tests: the name of the D-Bus connection to use in place of the session
    // bus (empty: the session bus). Forgotten with the service.
    void setBusName(const QString& name) { m_busName = name; }

    // Tests: the answer requestPermission gives without asking the bus
    // (nothing: ask the bus). Forgotten with the service.
    void setPermissionOverride(std::optional<bool> answer) { m_permissionOverride = answer; }
    // The longest wait for the notification service's answer.
    static constexpr std::chrono::milliseconds kPermissionTimeLimit{5000};

private:
    NotificationService() = default;
    // Withdraws every scheduled or shown notification of this program; errors
    // are ignored.
    void cancelAll();

    NotificationSettingsRepository m_settings;
    std::optional<bool> m_permissionOverride;
    std::function<void(const LocalNotification&)> m_recorder;
    QString m_busName;
};

} // namespace rudo
