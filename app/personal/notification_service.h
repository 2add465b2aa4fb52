#pragma once
// Local notifications through the desktop's freedesktop notification service.
// The reminder plan is not built yet; the switch and the permission are.
#include "personal/notification_settings_repository.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace rudo {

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
};

} // namespace rudo
