#pragma once
// The forms of a general appointment ("Yeni Randevu") and of a doctor
// appointment ("Yeni Doktor Randevusu"), both "Randevuyu Düzenle" when editing.
// A date and time must be chosen; optional texts of blanks are stored as null;
// after the save the dashboard switch is applied to the record's reminder id.
#include "personal/appointment.h"
#include "personal/ui/entity_form_scaffold.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace rudo {

class DashboardVisibilityToggle;
class DateTimeField;

class AppointmentFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit AppointmentFormScreen(std::optional<Appointment> existing = std::nullopt, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_title; }
    QLineEdit* personField() const { return m_person; }
    QPlainTextEdit* addressField() const { return m_address; }
    DateTimeField* dateTimeField() const { return m_when; }
    QPlainTextEdit* noteField() const { return m_note; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }
    // The record as last saved (nothing before a save of a new one).
    const std::optional<Appointment>& record() const { return m_record; }

private:
    QCoro::Task<> write();

    std::optional<Appointment> m_record;
    QLineEdit* m_title;
    QLineEdit* m_person;
    QPlainTextEdit* m_address;
    DateTimeField* m_when;
    QPlainTextEdit* m_note;
    DashboardVisibilityToggle* m_dashboard;
};

class DoctorAppointmentFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit DoctorAppointmentFormScreen(std::optional<DoctorAppointment> existing = std::nullopt,
                                         QWidget* parent = nullptr);

    QLineEdit* hospitalField() const { return m_hospital; }
    QLineEdit* personField() const { return m_person; }
    QLineEdit* doctorField() const { return m_doctor; }
    QLineEdit* departmentField() const { return m_department; }
    DateTimeField* dateTimeField() const { return m_when; }
    QPlainTextEdit* noteField() const { return m_note; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }
    const std::optional<DoctorAppointment>& record() const { return m_record; }

private:
    QCoro::Task<> write();

    std::optional<DoctorAppointment> m_record;
    QLineEdit* m_hospital;
    QLineEdit* m_person;
    QLineEdit* m_doctor;
    QLineEdit* m_department;
    DateTimeField* m_when;
    QPlainTextEdit* m_note;
    DashboardVisibilityToggle* m_dashboard;
};

// A text trimmed; nothing when blank.
std::optional<QString> trimmedOrNull(const QString& text);

} // namespace rudo
