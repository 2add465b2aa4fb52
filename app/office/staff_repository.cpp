/*
 * Reads and writes staff members and their leaves in two separate boxes, linked by the staff id
 * that a leave carries. Lists are decoded and sorted anew on each call, and the sums and the
 * per-member view are built on those lists, so they leave out what the lists leave out. Adding
 * assigns id and creation time; updating writes the record under the id it already has.
 */
#include "office/staff_repository.h"

#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "personal/record_box.h"

#include <algorithm>

namespace rudo {

namespace {

const RecordBox& staffBox()
{
    // Constructed on the first call, not at program start, and then reused by the functions below.
    static const RecordBox box(kStaffBox);
    return box;
}

const RecordBox& leaveBox()
{
    static const RecordBox box(kLeaveRecordsBox);
    return box;
}

} // namespace

// ---- staff

std::vector<StaffMember> StaffRepository::all()
{
    std::vector<StaffMember> list = staffBox().decodeAll<StaffMember>(StaffMember::fromMap);
    // Plain (not Turkish) lower case, compared code unit by code unit.
    std::stable_sort(list.begin(), list.end(), [](const StaffMember& a, const StaffMember& b) {
        return a.fullName.toLower() < b.fullName.toLower();
    });
    return list;
}

std::optional<StaffMember> StaffRepository::byId(const QString& id)
{
    const std::optional<Record> map = staffBox().get(id);
    if (!map)
        return std::nullopt;
    try {
        // Just the wrong-kind error is turned into none; any other exception still reaches the
        // caller.
        return StaffMember::fromMap(*map);
    } catch (const RecordTypeError&) {
        return std::nullopt; // listed callers draw a row for every leave: never throw here
    }
}

StaffMember StaffRepository::add(const StaffMember& draft)
{
    // Whatever id and creation time the draft carries are overwritten, so a copy of an existing
    // member can serve as a draft without replacing the original.
    StaffMember m = draft;
    m.id = newRecordId();
    m.fullName = draft.fullName.trimmed();
    m.createdAt = TrClock::now();
    staffBox().put(m.id, m.toMap());
    return m;
}

void StaffRepository::update(const StaffMember& member) { staffBox().put(member.id, member.toMap()); }

// Leaves naming this member stay in their own box; byId then gives none for their staff id.
void StaffRepository::remove(const QString& id) { staffBox().remove(id); }

double StaffRepository::totalSeveranceAmount()
{
    double total = 0.0;
    for (const StaffMember& m : all())
        total += m.severanceAmount().value_or(0.0);
    return total;
}

// ---- leaves

std::vector<LeaveRecord> LeaveRecordRepository::all()
{
    std::vector<LeaveRecord> list = leaveBox().decodeAll<LeaveRecord>(LeaveRecord::fromMap);
    // Newest start first; leaves with the same start keep the box order.
    std::stable_sort(list.begin(), list.end(),
                     [](const LeaveRecord& a, const LeaveRecord& b) { return a.startDate > b.startDate; });
    return list;
}

std::vector<LeaveRecord> LeaveRecordRepository::byStaff(const QString& staffId)
{
    std::vector<LeaveRecord> list = all();
    // Dropping other members' leaves keeps the rest in the order of all().
    list.erase(std::remove_if(list.begin(), list.end(), [&](const LeaveRecord& r) { return r.staffId != staffId; }),
               list.end());
    return list;
}

LeaveRecord LeaveRecordRepository::add(const LeaveRecord& draft)
{
    LeaveRecord r = draft;
    r.id = newRecordId();
    r.createdAt = TrClock::now();
    leaveBox().put(r.id, r.toMap());
    return r;
}

void LeaveRecordRepository::update(const LeaveRecord& record) { leaveBox().put(record.id, record.toMap()); }

void LeaveRecordRepository::remove(const QString& id) { leaveBox().remove(id); }

int LeaveRecordRepository::usedDaysInYear(const QString& staffId, int year)
{
    int days = 0;
    // A leave belongs whole to the year it starts in: one from 30.12.2024 to 3.1.2025 counts for
    // 2024 and adds nothing to 2025. Kinds other than yillik do not use up the entitlement.
    for (const LeaveRecord& r : byStaff(staffId))
        if (r.leaveType == LeaveType::yillik && r.startDate.date().year() == year)
            days += r.daysUsed();
    return days;
}

} // namespace rudo
