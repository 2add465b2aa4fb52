#pragma once
// Active time in front of the window: a 30-second timer credits the logged-in
// user with the time since the last tick, at most 90 seconds a tick, and only
// while the application is in front.
#include <QDateTime>
#include <QObject>

class QTimer;

namespace rudo {

class UsageTracker : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 30000;
    static constexpr qint64 kMaxCreditMs = 90000;

    // Created stopped on first use, its last tick then; registered with the
    // ServiceRegistry.
    static UsageTracker& instance();

    // Follows the application state and starts the periodic timer; nothing when
    // it already runs.
    void start();
    bool isRunning() const;
    bool isActive() const { return m_active; }

    // Credits the whole seconds since the last tick (at most 90) to the
    // logged-in user while active; always moves the last-tick time.
    void tick();
    // Active: counting restarts now. Any other state: a last tick, then inactive.
    void handleApplicationStateChange(Qt::ApplicationState state);

private:
    UsageTracker();

    QTimer* m_timer = nullptr;
    bool m_active = true;
    QDateTime m_lastTick;
};

} // namespace rudo
