#pragma once
// Small builders the staff and leave tests share.
#include "office/staff_records.h"

#include <QDateTime>

namespace rudo::test {

// Local midnight of the day.
inline QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// An unsaved leave of the member.
inline LeaveRecord leave(const QString& staffId, LeaveType type, QDateTime start, QDateTime end, bool exclude = true)
{
    LeaveRecord r;
    r.staffId = staffId;
    r.leaveType = type;
    r.startDate = start;
    r.endDate = end;
    r.excludeSundaysAndHolidays = exclude;
    return r;
}

} // namespace rudo::test
