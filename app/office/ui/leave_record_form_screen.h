#pragma once
// "Yeni İzin Kaydı" / "İzin Kaydını Düzenle": the member (or a new one through
// the staff picker), the kind, the first and last day, whether Sundays and
// official holidays are left out, the live day count, a note and the
// dashboard switch of the leave's reminder ("izin_" + id).
#include "office/staff_records.h"
#include "personal/ui/entity_form_scaffold.h"

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace rudo {

class DashboardVisibilityToggle;
class DateField;
class ToggleSwitch;

class LeaveRecordFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    // `initialStaffId` preselects a member for a new record (the staff card's).
    explicit LeaveRecordFormScreen(std::optional<LeaveRecord> existing = std::nullopt,
                                   std::optional<QString> initialStaffId = std::nullopt, QWidget* parent = nullptr);

    QComboBox* staffBox() const { return m_staffBox; }
    QPushButton* addStaffButton() const { return m_addStaff; }
    QComboBox* typeBox() const { return m_typeBox; }
    DateField* startField() const { return m_startField; }
    DateField* endField() const { return m_endField; }
    ToggleSwitch* excludeSwitch() const { return m_exclude; }
    QLabel* dayCountLabel() const { return m_dayCount; }
    QPlainTextEdit* noteField() const { return m_note; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }

    // The selected member's id; none when no member is selected.
    std::optional<QString> selectedStaffId() const;
    // Reads the members again and selects the one with that id (the one
    // selected so far when none is given); nothing is selected when the list
    // has no such member.
    void loadStaff(std::optional<QString> staffId = std::nullopt);
    // What picking the dates, the kind and the switch do.
    void setStartDate(const QDate& day);
    void setEndDate(const QDate& day);
    void setLeaveType(LeaveType type);
    void setExcludeSundaysAndHolidays(bool exclude);
    // "Yeni Personel Ekle": the staff list in pick mode; a picked or new
    // member is selected.
    QCoro::Task<> addStaff();

private:
    void updateDayCount();
    QCoro::Task<> saveRecord();

    std::optional<LeaveRecord> m_existing;
    std::vector<StaffMember> m_staff;
    LeaveType m_type = LeaveType::yillik;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    QComboBox* m_staffBox = nullptr;
    QPushButton* m_addStaff;
    QComboBox* m_typeBox = nullptr;
    DateField* m_startField;
    DateField* m_endField;
    ToggleSwitch* m_exclude;
    QLabel* m_dayCount;
    QPlainTextEdit* m_note;
    DashboardVisibilityToggle* m_dashboard;
};

} // namespace rudo
