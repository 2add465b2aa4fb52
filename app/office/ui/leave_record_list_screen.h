#pragma once
// "Personel İzin Takibi": every leave of every member, latest start first,
// with the day count, the return day and, for annual leave, the member's
// annual-leave days of that year. The rows' texts are made once per load
// (LeaveListRows), so drawing stays linear in the records.
#include "office/leave_list_rows.h"
#include "personal/ui/entity_list_scaffold.h"

#include <memory>
#include <optional>

namespace rudo {

class LeaveRecordListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit LeaveRecordListScreen(QWidget* parent = nullptr);

    // The row of a record from its texts.
    static RecordRow leaveRow(const LeaveRecord& record, const LeaveRowTexts& texts);
    // Pushes the leave form for a new record (none) or that record.
    QCoro::Task<> openForm(std::optional<LeaveRecord> existing);
    // The app bar's "Personel Listesi": the staff list, then a reload.
    QCoro::Task<> openStaffList();

private:
    struct Rows;
    static EntityListSpec<LeaveRecord> listSpec(LeaveRecordListScreen* self, std::shared_ptr<Rows> rows);
};

} // namespace rudo
