/*
 * Turns clock time into active seconds for the logged-in user. The timer and the application state
 * changes both lead to tick, which measures from the shared last-tick time.
 */
#include "system/usage_tracker.h"

#include "core/service_registry.h"
#include "core/tr_date.h"
#include "system/usage_service.h"

#include <QGuiApplication>
#include <QTimer>
#include <memory>

namespace rudo {

UsageTracker::UsageTracker() : m_lastTick(TrClock::now()) {}

UsageTracker& UsageTracker::instance()
{
    static RegisteredService<UsageTracker> s(QStringLiteral("UsageTracker"));
    return s.get([] { return new UsageTracker; });
}

void UsageTracker::start()
{
    // A second start would connect the state signal again and handle each change twice.
    if (m_timer)
        return;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &UsageTracker::handleApplicationStateChange);
    m_lastTick = TrClock::now();
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &UsageTracker::tick);
    m_timer->start();
}

bool UsageTracker::isRunning() const { return m_timer != nullptr; }

void UsageTracker::tick()
{
    const QDateTime now = TrClock::now();
    const qint64 elapsedMs = m_lastTick.msecsTo(now);
    // Moved before the early returns, so time spent inactive or logged out is not credited by a
    // later tick.
    m_lastTick = now;
    if (!m_active)
        return;
    UsageService& usage = UsageService::instance();
    const std::optional<QString> userId = usage.currentUserId();
    if (!userId || elapsedMs <= 0)
        return;
    // 30,400 ms credits 30 seconds; ten minutes without a tick credit 90.
    usage.addActiveSeconds(*userId, std::min(elapsedMs, kMaxCreditMs) / 1000);
}

void UsageTracker::handleApplicationStateChange(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        m_active = true;
        m_lastTick = TrClock::now();
        return;
    }
    // Must run while m_active is still true, or the last stretch would be lost.
    tick();
    m_active = false;
}

} // namespace rudo
