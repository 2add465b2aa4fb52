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
const QString kServerInformation = QStringLiteral("GetServerInformation");
const QString kCapabilities = QStringLiteral("GetCapabilities");
const QString kApplicationName = QStringLiteral("RUDO");

// The answer of the notification service to a call without arguments; an
// error reply when it does not answer within the time limit.
QCoro::Task<QDBusMessage> askNotificationService(QDBusConnection bus, QString method)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, method);
    QDBusPendingCallWatcher watcher(
        bus.asyncCall(call, static_cast<int>(NotificationService::kPermissionTimeLimit.count())));
    Completer<> finished;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &watcher, [&finished] { finished.complete(); });
    co_await finished.future();
    co_return watcher.reply();
}

// Whether the notification service answers its server-information call in time.
QCoro::Task<bool> notificationServiceAnswers()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    const QDBusPendingReply<QString, QString, QString, QString> reply =
        co_await askNotificationService(bus, kServerInformation);
    co_return reply.isValid() && !reply.isError();
}

QString escapeMarkup(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

// Asks the service what it reads, then sends the notification without
// waiting for its answer.
QCoro::Task<> notifyDesktop(QDBusConnection bus, QString title, QString body)
{
    if (!bus.isConnected())
        co_return;
    const QDBusPendingReply<QStringList> capabilities = co_await askNotificationService(bus, kCapabilities);
    if (!capabilities.isValid() || capabilities.isError())
        co_return; // no notification service
    if (capabilities.value().contains(QStringLiteral("body-markup"))) {
        title = escapeMarkup(title);
        body = escapeMarkup(body);
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    notify << kApplicationName << 0u << QString() << title << body << QStringList() << QVariantMap() << -1;
    bus.send(notify);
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

QCoro::Task<> NotificationService::showNow(QString title, QString body, int id)
{
    if (m_recorder) {
        m_recorder(LocalNotification{title, body, id});
        co_return;
    }
    // The service may not be touched after the wait.
    const QDBusConnection bus = m_busName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_busName);
    try {
        co_await notifyDesktop(bus, std::move(title), std::move(body));
    } catch (...) {
        // A failing notification facility is ignored.
    }
}

} // namespace rudo
