#pragma once
// The boxes of the personal records; personal boxes, opened encrypted with the
// others (see PersonalBoxes).
#include <QString>

namespace rudo {

inline const QString kAnnotationsBox = QStringLiteral("be_annotations");
inline const QString kAttachmentsBox = QStringLiteral("be_attachments");
inline const QString kSpecialTrackingTypesBox = QStringLiteral("be_special_tracking_types");

} // namespace rudo
