#pragma once
// Tells the open private sections to close when the desktop session locks or
// the system is about to sleep: logind's PrepareForSleep and the session's
// Lock signal on the system bus, the screen saver's ActiveChanged on the
// session bus. Where a service is missing nothing happens.
#include <QObject>

namespace rudo {

class SessionLockWatcher : public QObject {
    Q_OBJECT
public:
    static SessionLockWatcher& instance();

    // Emits sessionLocking as if the desktop had locked (tests).
    void simulateLockForTests() { emit sessionLocking(); }

signals:
    void sessionLocking();

private slots:
    void onPrepareForSleep(bool starting);
    void onSessionLock();
    void onScreenSaverActive(bool active);

private:
    SessionLockWatcher();
};

} // namespace rudo
