#pragma once
// The box of the pharmacy data import: a personal box, opened encrypted with the
// others (see PersonalBoxes).
#include <QString>

namespace rudo {

inline const QString kPharmacyDataBox = QStringLiteral("be_pharmacy_data");

} // namespace rudo
