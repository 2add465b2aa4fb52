#pragma once
// One feedback message a user sent about a content item or about the
// application, with the operators' reply once it came back. Stored in the box
// "feedback_items" under its id.
#include "core/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace rudo {

enum class FeedbackCategory { content, suggestion, question };

// "content", "suggestion" or "question".
QString feedbackCategoryName(FeedbackCategory category);
// The category of that name; a missing or unknown name gives content.
FeedbackCategory feedbackCategoryFromString(const std::optional<QString>& name);

struct FeedbackItem {
    QString id;
    QString userId;
    QString username;
    QString contextLabel; // may be empty
    QString message;
    QDateTime createdAt; // local
    FeedbackCategory category = FeedbackCategory::content;
    std::optional<QString> reply;
    std::optional<QString> repliedBy;
    std::optional<QDateTime> repliedAt;
    std::optional<QDateTime> deliveredAt;

    // A reply that is not blank.
    bool isAnswered() const { return reply && !reply->trimmed().isEmpty(); }

    // Keys in order: id, userId, username, contextLabel, message, createdAt,
    // category, reply, repliedBy, repliedAt and, once delivered, deliveredAt.
    Record toMap() const;
    // "id" must be a text and the other texts texts or null (RecordTypeError
    // otherwise). A missing or unreadable createdAt reads as now; unreadable
    // repliedAt and deliveredAt read as none.
    static FeedbackItem fromMap(const Record& map);
};

} // namespace rudo
