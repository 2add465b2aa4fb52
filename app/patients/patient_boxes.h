#pragma once
// The boxes of the patient records and the password vault; personal boxes,
// opened encrypted with the others (see PersonalBoxes).
#include <QString>

namespace rudo {

inline const QString kPatientsBox = QStringLiteral("be_patients");
inline const QString kPatientVisitsBox = QStringLiteral("be_patient_visits");
inline const QString kPatientLockBox = QStringLiteral("be_patient_lock");
inline const QString kSavedPasswordsBox = QStringLiteral("be_saved_passwords");
inline const QString kPasswordLockBox = QStringLiteral("be_password_lock");

} // namespace rudo
