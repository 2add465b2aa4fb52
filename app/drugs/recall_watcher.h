#pragma once
// The drug-recall watcher (its checks are not built yet): whether recall
// notices are wanted, and how many recall announcements are still unread.
#include <QObject>

namespace rudo {

class RecallWatcher : public QObject {
    Q_OBJECT
public:
    static RecallWatcher& instance();
    // Starts the periodic checks once per process; a second call does nothing.
    void start();
    bool isStarted() const { return m_started; }

    // "recall:enabled" of be_settings: on when absent, null or not a yes/no
    // value (a later change overwrites such a value), and while the box is closed.
    bool isEnabled() const;
    // Stores the value (nothing while be_settings is closed), then emits
    // changed(). A failing write throws StorageError and emits nothing.
    void setEnabled(bool enabled);
    // "recall:unread" of be_settings; 0 when absent, not a number or while the
    // box is closed. Reading has no effect.
    int unreadCount() const;

signals:
    void changed();

private:
    RecallWatcher() = default;
    bool m_started = false;
};

} // namespace rudo
