#include "personal/notification_service.h"

#include "core/completer.h"
#include "core/service_registry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace rudo {
namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Whether the notification service answers its server-information call in time.
QCoro::Task<bool> notificationServiceAnswers()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService,
                                                             QStringLiteral("GetServerInformation"));
    QDBusPendingCallWatcher watcher(
        bus.asyncCall(call, static_cast<int>(NotificationService::kPermissionTimeLimit.count())));
    Completer<> finished;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &watcher, [&finished] { finished.complete(); });
    co_await finished.future();
    const QDBusPendingReply<QString, QString, QString, QString> reply = watcher;
    co_return reply.isValid() && !reply.isError();
}
} // namespace

NotificationService& NotificationService::instance()
{
    static RegisteredService<NotificationService> service(QStringLiteral("NotificationService"));
    return service.get([] { return new NotificationService; });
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
        if (!co_await requestPermission())
            co_return false;
        NotificationSettingsRepository().setEnabled(true);
        co_await resync();
        co_return true;
    }
    m_settings.setEnabled(false);
    cancelAll();
    co_return true;
}

void NotificationService::cancelAll()
{
    // Nothing is scheduled or shown by this program until the reminder plan exists.
}

QCoro::Task<> NotificationService::resync() { co_return; }

} // namespace rudo
