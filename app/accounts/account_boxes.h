#pragma once
// The boxes of the accounts; both are personal boxes, opened encrypted with the
// others (see PersonalBoxes).
#include <QString>

namespace rudo {

inline const QString kUsersBox = QStringLiteral("app_users");
inline const QString kAccessBox = QStringLiteral("be_access");

} // namespace rudo
