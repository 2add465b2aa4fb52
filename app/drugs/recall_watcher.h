#pragma once
// The drug-recall watcher: while the program runs it reads the medicines
// agency's recall announcements 20 s after start and every 3 hours, shows a
// desktop notification for new recalls and keeps the count of unread recalls.
// Its state lives in be_settings ("recall:enabled", "recall:seen", "recall:at",
// "recall:unread"); while that box is closed reads give the defaults and
// nothing is written.
#include "central/announcement.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <optional>

class QTimer;

namespace rudo {

class RecallWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFirstCheckDelay{20'000};
    static constexpr std::chrono::milliseconds kCheckInterval{10'800'000};
    static constexpr int kMaxSeen = 400;
    // More new recalls than this make one summary notification.
    static constexpr int kMaxSingleNotifications = 3;
    static constexpr int kSummaryNotificationId = 0x52454341;

    static RecallWatcher& instance();
    // Starts the watch once per process: one check after 20 s and one every
    // 3 hours. A second call does nothing. A check started this way never
    // lets an error out; it records it in the usage statistics.
    void start();
    bool isStarted() const { return m_periodic != nullptr; }

    // One check: the recall announcements that were new and were notified;
    // nothing when be_settings is closed, the watch is off, the last fresh
    // page is less than 3 hours old, the fetch failed, this is the first check
    // (it only records what is published) or another check is running. A
    // failing write throws StorageError.
    QCoro::Task<QList<Announcement>> check();

    // "recall:enabled" of be_settings: on when absent, null or not a yes/no
    // value (a later change overwrites such a value), and while the box is closed.
    bool isEnabled() const;
    // Stores the value (nothing while be_settings is closed), then emits
    // changed(). A failing write throws StorageError and emits nothing.
    void setEnabled(bool enabled);
    // "recall:unread" of be_settings; 0 when absent, not a number or while the
    // box is closed. Reading has no effect.
    int unreadCount() const;
    // Writes 0 to "recall:unread" and emits changed() when the count is not 0;
    // otherwise does nothing.
    QCoro::Task<> markRead();
    // Whether "recall:seen" holds the list of a first check: a text that
    // decodes as a JSON list. Anything else makes the next check start over
    // without notifying.
    bool hasBaseline() const;
    // "recall:at": the time of the last check that got a fresh page; nothing
    // when absent or unreadable.
    std::optional<QDateTime> lastCheck() const;
    // The addresses in "recall:seen", oldest first; items that are not texts in
    // their JSON text form; empty when it is not a text holding a JSON list.
    QStringList seen() const;

    // The notification id of an announcement's address: the first four bytes
    // of its SHA-1, big-endian, without the sign bit; the same in every run.
    static int notificationId(const QString& url);

signals:
    void changed();

private:
    RecallWatcher() = default;
    void startScheduledCheck();

    QTimer* m_first = nullptr;
    QTimer* m_periodic = nullptr;
    bool m_checking = false;
};

} // namespace rudo
