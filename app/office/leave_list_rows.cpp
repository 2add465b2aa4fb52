/*
 * Prepares the finished texts of all rows in the constructor, so that drawing only reads them by
 * index. A first pass counts the days of each record and sums annual leave by member and start
 * year; a second pass builds the rows. The sums must be complete before any row is built, since
 * each annual row shows the total for the whole year.
 */
#include "office/leave_list_rows.h"

#include "core/tr_date.h"

#include <map>
#include <utility>

namespace rudo {

QString leaveRowTitle(const StaffMember* member, LeaveType type)
{
    return (member ? member->fullName : QStringLiteral("Bilinmeyen personel")) + QStringLiteral(" · ")
           + leaveTypeLabel(type);
}

LeaveListRows::LeaveListRows(const std::vector<LeaveRecord>& records, const std::vector<StaffMember>& staff,
                             const QDateTime& now)
{
    // The pointers refer into the caller's vector and are used only within this constructor.
    QHash<QString, const StaffMember*> members;
    members.reserve(static_cast<qsizetype>(staff.size()));
    for (const StaffMember& m : staff)
        members.insert(m.id, &m);

    std::vector<int> days;
    days.reserve(records.size());
    std::map<std::pair<QString, int>, int> annualByYear; // (staffId, start year) -> days
    for (const LeaveRecord& r : records) {
        days.push_back(r.daysUsed());
        // A leave counts wholly towards the year it starts in: 30 December 2025 to 3 January 2026
        // belongs to 2025.
        if (r.leaveType == LeaveType::yillik)
            annualByYear[{r.staffId, r.startDate.date().year()}] += days.back();
    }

    const QDateTime today = dateOnly(now);
    m_rows.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const LeaveRecord& r = records[i];
        const StaffMember* member = members.value(r.staffId, nullptr);
        LeaveRowTexts row;
        row.daysUsed = days[i];
        row.title = leaveRowTitle(member, r.leaveType);
        row.dates = formatDateShort(r.startDate) + QStringLiteral(" – ") + formatDateShort(r.endDate)
                    + QStringLiteral(" (") + QString::number(days[i]) + QStringLiteral(" gün)");
        // The return day is the calendar day after the last day, whatever its weekday.
        const QDateTime back(r.endDate.date().addDays(1), QTime(0, 0));
        row.returnLine = QStringLiteral("Dönüş: ") + formatDateLong(back);
        // For a leave ending on 3 March the return day is 4 March: on 1 March this is 3, on 3
        // March 1, on 4 March 0. A return day already past gives a negative number and no
        // addition.
        const qint64 ahead = daysBetween(today, back);
        if (ahead == 0)
            row.returnLine += QStringLiteral(" · Bugün");
        else if (ahead == 1)
            row.returnLine += QStringLiteral(" · Yarın");
        else if (ahead > 1 && ahead <= 3)
            row.returnLine += QStringLiteral(" · ") + QString::number(ahead) + QStringLiteral(" gün sonra");
        if (r.leaveType == LeaveType::yillik && member) {
            const int year = r.startDate.date().year();
            row.yearLine = QString::number(year) + QStringLiteral(" yılında kullanılan yıllık izin: ")
                           + QString::number(annualByYear[{r.staffId, year}]) + QStringLiteral(" gün");
        }
        // One row is added per record in the order given, which is what makes an index into the
        // records valid for the rows.
        m_rows.push_back(std::move(row));
    }
}

} // namespace rudo
