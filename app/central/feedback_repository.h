#pragma once
// The feedback items on this device (box "feedback_items"). Stateless: every
// call reads or writes the box. Reads of a box that is not open give nothing;
// adding to it throws StorageError, so a message is never reported as kept
// when it was not.
#include "central/feedback_item.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace rudo {

class FeedbackRepository {
public:
    // Stores a new item: a new UUID v4 id, created now, unanswered, undelivered.
    FeedbackItem add(FeedbackCategory category, const QString& contextLabel, const QString& message,
                     const QString& userId, const QString& username) const;
    // Every readable item, newest createdAt first; records that do not decode
    // are skipped and counted under "feedback_items".
    std::vector<FeedbackItem> all() const;
    // The items of all() sent under that user id, in the same order.
    std::vector<FeedbackItem> forUser(const QString& userId) const;
    // Sets deliveredAt of a stored item; an unknown id changes nothing.
    void markDelivered(const QString& id, const QDateTime& time) const;
    // Stores the reply, the replier and now as repliedAt on a stored item; an
    // unknown id changes nothing.
    void reply(const QString& id, const QString& text, const QString& repliedBy) const;

private:
    // The stored item of that id, or nothing (also for an unreadable record).
    std::optional<FeedbackItem> find(const QString& id) const;
};

} // namespace rudo
