#pragma once
// The boxes of the personal records; personal boxes, opened encrypted with the
// others (see PersonalBoxes). Their repositories reach them through RecordBox
// (personal/record_box.h), which refuses writes into a locked placeholder.
#include <QString>

namespace rudo {

inline const QString kAnnotationsBox = QStringLiteral("be_annotations");
inline const QString kAttachmentsBox = QStringLiteral("be_attachments");
inline const QString kSpecialTrackingTypesBox = QStringLiteral("be_special_tracking_types");
// Reminder ids hidden from the home dashboard: key = reminder id, value = true.
inline const QString kDashboardHiddenRemindersBox = QStringLiteral("be_dashboard_hidden_reminders");
inline const QString kAppointmentsBox = QStringLiteral("be_appointments");
inline const QString kDoctorAppointmentsBox = QStringLiteral("be_doctor_appointments");
inline const QString kSpecialDaysBox = QStringLiteral("be_special_days");
inline const QString kBirthdaysBox = QStringLiteral("be_birthdays");

} // namespace rudo
