#pragma once
// The staff register (box be_staff) and the leave records (box
// be_leave_records). Stateless: every call reads the box again; writes are
// synchronous and raise the box store's error (StorageError for a box that is
// locked in this session or not open).
#include "office/staff_records.h"

#include <optional>
#include <vector>

namespace rudo {

class StaffRepository {
public:
    // Every member that decodes (the others are skipped and counted under
    // "be_staff"), by plain lower-case full name.
    static std::vector<StaffMember> all();
    // The member under the id; none when nothing is stored or it does not decode.
    static std::optional<StaffMember> byId(const QString& id);
    // Stores a new member from the draft's fields (new id, trimmed name,
    // createdAt now) and returns it.
    static StaffMember add(const StaffMember& draft);
    static void update(const StaffMember& member);
    // Removes the member; the member's leave records stay.
    static void remove(const QString& id);
    // The sum of severanceAmount over all members (none counts as 0).
    static double totalSeveranceAmount();
};

class LeaveRecordRepository {
public:
    // Every record that decodes, the latest start first.
    static std::vector<LeaveRecord> all();
    static std::vector<LeaveRecord> byStaff(const QString& staffId);
    // Stores a new record from the draft's fields (new id, createdAt now).
    static LeaveRecord add(const LeaveRecord& draft);
    static void update(const LeaveRecord& record);
    static void remove(const QString& id);
    // Annual-leave days of the member's records that start in that year.
    static int usedDaysInYear(const QString& staffId, int year);
};

} // namespace rudo
