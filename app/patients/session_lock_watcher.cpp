/*
 * Subscribes to D-Bus signals about sleep, session lock and the screen saver and turns them into
 * the one signal sessionLocking. The subscriptions are made in the constructor, so nothing is
 * heard before the first call of instance(). More than one source can report the same event, so
 * receivers must cope with repeats.
 */
#include "patients/session_lock_watcher.h"

#include "core/service_registry.h"

#include <QDBusConnection>

namespace rudo {

namespace {
RegisteredService<SessionLockWatcher>& watcherHolder()
{
    static RegisteredService<SessionLockWatcher> service(QStringLiteral("SessionLockWatcher"));
    return service;
}
} // namespace

SessionLockWatcher& SessionLockWatcher::instance()
{
    return watcherHolder().get([] { return new SessionLockWatcher; });
}

SessionLockWatcher::SessionLockWatcher()
{
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        // SLOT takes the slot's signature as text: renaming a slot or changing its parameter
        // breaks the connection at run time, not at compile time.
        system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                       SLOT(onPrepareForSleep(bool)));
        system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"),
                       QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"), this,
                       SLOT(onSessionLock()));
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        // The empty service name accepts the signal from any sender, and both object paths are
        // tried.
        for (const QString& path : {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")})
            session.connect(QString(), path, QStringLiteral("org.freedesktop.ScreenSaver"),
                            QStringLiteral("ActiveChanged"), this, SLOT(onScreenSaverActive(bool)));
    }
}

void SessionLockWatcher::onPrepareForSleep(bool starting)
{
    // logind sends true before sleeping and false after waking; only the first matters.
    if (starting)
        emit sessionLocking();
}

void SessionLockWatcher::onSessionLock() { emit sessionLocking(); }

void SessionLockWatcher::onScreenSaverActive(bool active)
{
    if (active)
        emit sessionLocking();
}

} // namespace rudo
