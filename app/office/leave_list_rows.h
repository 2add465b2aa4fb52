#pragma once
// The texts of the leave list's rows for one drawing. Each member is looked up
// once, each record's days counted once, and the yearly annual-leave sum made
// once per member and year, so that drawing the list stays linear in the
// records (a lookup and a year sum per row would read the boxes per row).
#include "office/staff_records.h"

#include <QHash>

#include <optional>
#include <vector>

namespace rudo {

struct LeaveRowTexts {
    QString title;                   // "<name> · <kind>", "Bilinmeyen personel · <kind>"
    QString dates;                   // "01.03.2026 – 03.03.2026 (3 gün)"
    QString returnLine;              // "Dönüş: 4 Mart 2026", then " · Bugün" within three days
    std::optional<QString> yearLine; // annual leave of a known member: "2026 yılında kullanılan yıllık izin: 9 gün"
    int daysUsed = 0;
};

class LeaveListRows {
public:
    LeaveListRows() = default;
    // `staff` are the stored members (StaffRepository::all); `now` gives today.
    LeaveListRows(const std::vector<LeaveRecord>& records, const std::vector<StaffMember>& staff, const QDateTime& now);

    // The texts of the record at that index of the records given.
    const LeaveRowTexts& at(int index) const { return m_rows[static_cast<size_t>(index)]; }
    int size() const { return static_cast<int>(m_rows.size()); }

private:
    std::vector<LeaveRowTexts> m_rows;
};

// "<name> · <kind>" or "Bilinmeyen personel · <kind>" without a member.
QString leaveRowTitle(const StaffMember* member, LeaveType type);

} // namespace rudo
