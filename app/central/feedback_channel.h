#pragma once
// The road of feedback from the screens: a channel stores each new item on the
// device and, for the central link, delivers it at once. The operators'
// replies come back through sync at start-up.
#include "central/feedback_item.h"
#include "central/feedback_repository.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace rudo {

class FeedbackChannel {
public:
    virtual ~FeedbackChannel() = default;

    // Stores a new item (and may deliver it); yields the stored item as it
    // stands after the delivery attempt. A failing store throws StorageError;
    // a failing delivery is never raised.
    virtual QCoro::Task<FeedbackItem> send(FeedbackCategory category, QString contextLabel, QString message,
                                           QString userId, QString username) = 0;
    // The user's items of that category, newest first.
    std::vector<FeedbackItem> mine(const QString& userId, FeedbackCategory category) const;

    // The application-wide channel: a LocalFeedbackChannel until start-up
    // publishes the central one. Never null.
    static FeedbackChannel* instance();
    // Publishes a channel (not owned); the ServiceRegistry's reset withdraws it.
    static void setInstance(FeedbackChannel* channel);
    // Withdraws the published channel when it is this one.
    static void withdraw(const FeedbackChannel* channel);

protected:
    FeedbackRepository m_repository;
};

// Keeps the items on this device only.
class LocalFeedbackChannel : public FeedbackChannel {
public:
    QCoro::Task<FeedbackItem> send(FeedbackCategory category, QString contextLabel, QString message, QString userId,
                                   QString username) override;
};

// Stores, then delivers each item to "/feedback"; sync retries the pending
// items and fetches the replies of the delivered ones.
class HttpFeedbackChannel : public FeedbackChannel {
public:
    explicit HttpFeedbackChannel(QString base) : m_base(std::move(base)) {}

    QCoro::Task<FeedbackItem> send(FeedbackCategory category, QString contextLabel, QString message, QString userId,
                                   QString username) override;
    // Delivers the pending items newest first, one at a time, and stops at the
    // first failure; then asks "/feedback/replies" for the replies of the
    // delivered, unanswered items and stores them. Never fails.
    QCoro::Task<> sync() const;
    const QString& base() const { return m_base; }
    // Whether its "/feedback" address names a source; an item sent while it
    // does not stays on the device.
    bool isSetUp() const;

private:
    QString m_base;
};

} // namespace rudo
