#pragma once
// The boxes of the central services.
#include <QString>

namespace rudo {

inline const QString kFeedbackBox = QStringLiteral("feedback_items");
inline const QString kCannedRepliesBox = QStringLiteral("canned_replies");

// The data-pack state box, read here by its name (the data-pack area sits above
// this one): the remote notice cache keeps the manifest's events under
// "noticeEvents". The local events live in be_settings under "events:local".
inline const QString kDataPackMetaBoxName = QStringLiteral("data_pack_meta");
inline const QString kNoticeEventsKey = QStringLiteral("noticeEvents");
inline const QString kLocalEventsKey = QStringLiteral("events:local");

// Start-up: opens the feedback and canned-reply boxes plain, in that order;
// throws the first failure.
void openCentralBoxes();

} // namespace rudo
