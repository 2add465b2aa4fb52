#pragma once
// The boxes of the central services.
#include <QString>

namespace rudo {

inline const QString kFeedbackBox = QStringLiteral("feedback_items");
inline const QString kCannedRepliesBox = QStringLiteral("canned_replies");

// Start-up: opens the feedback and canned-reply boxes plain, in that order;
// throws the first failure.
void openCentralBoxes();

} // namespace rudo
