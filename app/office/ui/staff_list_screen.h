#pragma once
// "Personel Listesi": the pharmacy's staff with the statutory leave check and
// the severance estimate, added and edited in the staff dialog; a tap opens
// the staff card. In pick mode ("Personel Seç", opened by the leave form) rows
// end in a chevron and have no menu; a tap, or a member added through the
// dialog, pops the screen with that member (pickedStaffMember).
#include "office/staff_records.h"
#include "personal/ui/entity_list_scaffold.h"

#include <QDialog>
#include <QVariant>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace rudo {

class DateField;
class ToggleSwitch;

class StaffListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit StaffListScreen(bool pickMode = false, QWidget* parent = nullptr);

    bool isPickMode() const { return m_pickMode; }
    // The row of a member (now from TrClock).
    static RecordRow staffRow(const StaffMember& member, bool pickMode);
    // The staff dialog for a new member (none) or that member; it stores the
    // member itself on "Kaydet".
    QCoro::Task<> openForm(std::optional<StaffMember> existing);

private:
    static EntityListSpec<StaffMember> listSpec(StaffListScreen* self, bool pickMode);
    QCoro::Task<> choose(StaffMember member);
    QCoro::Task<> openCard(StaffMember member);

    bool m_pickMode;
};

// "Yeni Personel" / "Personel Düzenle". "Kaydet" checks the fields, then hands
// the member to the writer; the dialog closes only when the writer succeeds,
// so a failed write keeps it open with everything typed.
class StaffDialog : public QDialog {
    Q_OBJECT
public:
    // Stores the member; false when the write failed (the writer reports it).
    using Writer = std::function<bool(const StaffMember&)>;

    StaffDialog(std::optional<StaffMember> existing, Writer writer, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* leaveDaysField() const { return m_leaveDays; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* sgkField() const { return m_sgk; }
    QLineEdit* salaryField() const { return m_salary; }
    QPlainTextEdit* noteField() const { return m_note; }
    DateField* hireField() const { return m_hireField; }
    DateField* birthField() const { return m_birthField; }
    DateField* terminationField() const { return m_terminationField; }
    ToggleSwitch* leftSwitch() const { return m_left; }
    QLabel* severanceLabel() const { return m_severance; }
    QPushButton* saveButton() const { return m_save; }
    // The messages under the two checked fields (empty when valid).
    QString nameMessage() const;
    QString leaveDaysMessage() const;

    // What picking a date or turning "İşten çıktı" does.
    void setHireDate(const QDate& day);
    void setBirthDate(const QDate& day);
    void setTerminationDate(const QDate& day);
    void setLeft(bool left);
    // The member the fields describe (the existing one changed in place, or a draft).
    StaffMember member() const;
    // The stored member after a successful "Kaydet".
    const std::optional<StaffMember>& saved() const { return m_saved; }
    // What "Kaydet" does.
    void trySave();

private:
    void updateSeverance();

    std::optional<StaffMember> m_existing;
    Writer m_writer;
    std::optional<StaffMember> m_saved;
    std::optional<QDateTime> m_hire;
    std::optional<QDateTime> m_birth;
    std::optional<QDateTime> m_termination;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QLineEdit* m_leaveDays;
    QLabel* m_leaveDaysError;
    QLineEdit* m_phone;
    QLineEdit* m_sgk;
    DateField* m_hireField;
    DateField* m_birthField;
    QLineEdit* m_salary;
    ToggleSwitch* m_left;
    DateField* m_terminationField;
    QLabel* m_severance;
    QPlainTextEdit* m_note;
    QPushButton* m_save;
};

// The member a pick-mode staff list popped with; nothing when it was left otherwise.
std::optional<StaffMember> pickedStaffMember(const QVariant& result);

} // namespace rudo
