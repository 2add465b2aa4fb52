#pragma once
// The boxes of the office register; personal boxes, opened encrypted with the
// others (see PersonalBoxes).
#include <QString>

namespace rudo {

inline const QString kVehicleTypesBox = QStringLiteral("be_vehicle_types");
inline const QString kExpiryBox = QStringLiteral("be_expiry");

} // namespace rudo
