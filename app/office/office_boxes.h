#pragma once
// The boxes of the office register; personal boxes, opened encrypted with the
// others (see PersonalBoxes).
#include <QString>

namespace rudo {

// The registers of scales, fire extinguishers and official papers.
inline const QString kScaleCalibrationsBox = QStringLiteral("be_scale_calibrations");
inline const QString kFireExtinguishersBox = QStringLiteral("be_fire_extinguishers");
inline const QString kOfficialDocumentsBox = QStringLiteral("be_official_documents");
inline const QString kVehicleTypesBox = QStringLiteral("be_vehicle_types");
inline const QString kVehiclesBox = QStringLiteral("be_vehicles");
// The daily checklist: the tasks, and per day key the ids marked done that day.
inline const QString kPharmacyTasksBox = QStringLiteral("be_pharmacy_tasks");
inline const QString kPharmacyTaskDoneBox = QStringLiteral("be_pharmacy_task_done");
inline const QString kExpiryBox = QStringLiteral("be_expiry");
inline const QString kStaffBox = QStringLiteral("be_staff");
inline const QString kLeaveRecordsBox = QStringLiteral("be_leave_records");
inline const QString kSuppliersBox = QStringLiteral("be_suppliers");

} // namespace rudo
