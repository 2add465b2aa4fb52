#pragma once
// The staff register and its leaves (boxes be_staff and be_leave_records): the
// two record kinds with their map forms, the leave kinds, the service and
// severance figures of a member and the leave days summed per kind.
#include "core/record.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace rudo {

enum class LeaveType { yillik, mazeret, rapor, dogum, ucretsiz };

inline constexpr LeaveType kLeaveTypes[] = {LeaveType::yillik, LeaveType::mazeret, LeaveType::rapor, LeaveType::dogum,
                                            LeaveType::ucretsiz};

// "Yıllık İzin", "Mazeret İzni", "Rapor", "Doğum İzni", "Ücretsiz İzin".
QString leaveTypeLabel(LeaveType type);
// The stored name ("yillik", …).
QString leaveTypeName(LeaveType type);
// The kind whose name is exactly the text; yillik for any other text and for none.
LeaveType leaveTypeFromString(const std::optional<QString>& text);

struct StaffMember {
    QString id;
    QString fullName;
    int annualLeaveEntitlementDays = 14;
    std::optional<QString> phone;
    std::optional<QString> sgkNo;
    std::optional<QString> note;
    std::optional<QDateTime> hireDate;
    std::optional<QDateTime> terminationDate;
    std::optional<QDateTime> birthDate;
    std::optional<double> grossSalary;
    QDateTime createdAt;

    // Calendar days from the hire to the termination date (negative when the
    // termination lies before the hire); none unless both are set.
    std::optional<qint64> serviceDays() const;
    // grossSalary × serviceDays / 365, unrounded; none without a positive
    // salary or below one full year of service (the law pays nothing then).
    std::optional<double> severanceAmount() const;

    // RecordTypeError for a map without a text id or with a value of the wrong kind.
    static StaffMember fromMap(const Record& map);
    Record toMap() const;
};

struct LeaveRecord {
    QString id;
    QString staffId;
    LeaveType leaveType = LeaveType::yillik;
    QDateTime startDate;
    QDateTime endDate; // inclusive
    bool excludeSundaysAndHolidays = true;
    std::optional<QString> note;
    QDateTime createdAt;

    // calculateLeaveDays of the record's dates and switch.
    int daysUsed() const;
    // "izin_" + id: the leave's reminder on the home dashboard.
    QString reminderId() const { return QStringLiteral("izin_") + id; }

    static LeaveRecord fromMap(const Record& map);
    Record toMap() const;
};

// Days per kind (every kind present) of the records that start on or after
// `from` (when given) and on or before `asOf`, counted by calendar date; a
// record counts whole, also its days after `asOf`.
std::map<LeaveType, int> leaveDaysByType(const std::vector<LeaveRecord>& records, const QDateTime& asOf,
                                         const std::optional<QDateTime>& from = std::nullopt);

// Length of service from `from` to `to`: "5 yıl 6 ay", "3 yıl", "0 ay" (also
// when `to` lies before `from`).
QString seniorityText(const QDateTime& from, const QDateTime& to);

} // namespace rudo

// The member a pick-mode staff list pops with.
Q_DECLARE_METATYPE(rudo::StaffMember)
