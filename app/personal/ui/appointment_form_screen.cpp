/*
 * Builds two entry forms on EntityFormScaffold, one for general and one for doctor appointments.
 * Each constructor adds its fields, fills them from the record being edited and hands the scaffold
 * a precheck and a save step. The precheck asks for a date and time, and write() relies on it
 * having passed. write() updates or adds the record through its repository and only then applies
 * the dashboard switch, which needs the reminder id of the stored record.
 */
#include "personal/ui/appointment_form_screen.h"

#include "personal/dashboard_visibility_repository.h"
#include "personal/required_field.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace rudo {

namespace {

const QString kNoDateTime = QStringLiteral("Lütfen randevu tarih ve saatini seçin.");

// A new record has no id yet and gives an empty list. With the prefix "randevu_" and the id "7"
// the list holds "randevu_7".
QStringList idsOf(const QString& prefix, const std::optional<QString>& id)
{
    return id ? QStringList{prefix + *id} : QStringList{};
}

// A missing text becomes an empty field, which trimmedOrNull() turns back into null on saving, so
// an untouched field stays missing.
QString textOf(const std::optional<QString>& text) { return text.value_or(QString()); }

} // namespace

// For example, "  Ali " gives "Ali", while "   " and an empty text both give nothing.
std::optional<QString> trimmedOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// The base class is initialised first, so the title can still test the parameter before it is
// moved into m_record.
AppointmentFormScreen::AppointmentFormScreen(std::optional<Appointment> existing, QWidget* parent)
    : EntityFormScaffold(existing ? QStringLiteral("Randevuyu Düzenle") : QStringLiteral("Yeni Randevu"), parent),
      m_record(std::move(existing))
{
    setObjectName(QStringLiteral("randevuFormu"));
    // Points into m_record, since the parameter has been moved from; null means a new record.
    const Appointment* a = m_record ? &*m_record : nullptr;
    m_title = addTextField(QStringLiteral("Randevu Konusu / Başlık"), QStringLiteral("baslik"),
                           [](const QString& t) { return requiredField(t); });
    m_person = addTextField(QStringLiteral("Kişi / Kurum (opsiyonel)"), QStringLiteral("kisi"));
    m_address = addMultilineField(QStringLiteral("Adres (opsiyonel)"), QStringLiteral("adres"));
    m_when = new DateTimeField(QStringLiteral("Randevu Tarihi ve Saati"),
                               a ? std::optional<QDateTime>(a->appointmentDateTime) : std::nullopt);
    m_when->setObjectName(QStringLiteral("tarih"));
    addField(m_when);
    m_note = addMultilineField(QStringLiteral("Not (opsiyonel)"), QStringLiteral("not"));
    m_dashboard = new DashboardVisibilityToggle(
        idsOf(QStringLiteral("randevu_"), a ? std::optional(a->id) : std::nullopt));
    addField(m_dashboard);
    if (a) {
        m_title->setText(a->title);
        m_person->setText(textOf(a->personOrInstitution));
        m_address->setPlainText(textOf(a->address));
        m_note->setPlainText(textOf(a->note));
    }
    // Returns the message when no date and time is chosen, and nothing when the save may go on.
    setPrecheck([this]() -> std::optional<QString> {
        if (!m_when->value())
            return kNoDateTime;
        return std::nullopt;
    });
    setOnSave([this] { return write(); });
}

// A coroutine in form only: it awaits nothing. If the repository throws, the exception leaves
// through the task, and neither m_record nor the dashboard setting is changed.
QCoro::Task<> AppointmentFormScreen::write()
{
    const AppointmentRepository repository;
    const std::optional<QString> person = trimmedOrNull(m_person->text());
    const std::optional<QString> address = trimmedOrNull(m_address->toPlainText());
    const std::optional<QString> note = trimmedOrNull(m_note->toPlainText());
    // Dereferenced without a test, so this must run only after the precheck has found a value.
    const QDateTime when = *m_when->value();
    if (m_record) {
        Appointment a = *m_record; // id, createdAt and snoozedUntil stay
        a.title = m_title->text().trimmed();
        a.personOrInstitution = person;
        a.address = address;
        a.appointmentDateTime = when;
        a.note = note;
        repository.update(a);
        // Replaced only once the update has returned, so record() keeps showing the last saved
        // state after a failure.
        m_record = a;
    } else {
        // Keeping the stored record makes a further save from this form update it instead of
        // adding a second one.
        m_record = repository.add(m_title->text(), person, address, note, when);
    }
    applyDashboardVisibility({m_record->reminderId()}, m_dashboard->showOnDashboard());
    co_return;
}

// Only the hospital name has a validator. The doctor and the department may stay empty and remain
// plain empty texts, whereas the person and the note become null.
DoctorAppointmentFormScreen::DoctorAppointmentFormScreen(std::optional<DoctorAppointment> existing, QWidget* parent)
    : EntityFormScaffold(existing ? QStringLiteral("Randevuyu Düzenle") : QStringLiteral("Yeni Doktor Randevusu"),
                         parent),
      m_record(std::move(existing))
{
    setObjectName(QStringLiteral("doktorRandevuFormu"));
    const DoctorAppointment* a = m_record ? &*m_record : nullptr;
    m_hospital = addTextField(QStringLiteral("Hastane Adı"), QStringLiteral("hastane"),
                              [](const QString& t) { return requiredField(t); });
    m_person = addTextField(QStringLiteral("Kişi (opsiyonel)"), QStringLiteral("kisi"));
    m_person->setPlaceholderText(QStringLiteral("Örn. Ben, Eşim, Çocuğum"));
    m_doctor = addTextField(QStringLiteral("Doktor Adı"), QStringLiteral("doktor"));
    m_department = addTextField(QStringLiteral("Bölüm (Branş)"), QStringLiteral("bolum"));
    m_when = new DateTimeField(QStringLiteral("Randevu Tarihi ve Saati"),
                               a ? std::optional<QDateTime>(a->appointmentDateTime) : std::nullopt);
    m_when->setObjectName(QStringLiteral("tarih"));
    addField(m_when);
    m_note = addMultilineField(QStringLiteral("Not (opsiyonel)"), QStringLiteral("not"));
    m_dashboard = new DashboardVisibilityToggle(
        idsOf(QStringLiteral("doktor_"), a ? std::optional(a->id) : std::nullopt));
    addField(m_dashboard);
    if (a) {
        m_hospital->setText(a->hospitalName);
        m_person->setText(textOf(a->personName));
        m_doctor->setText(a->doctorName);
        m_department->setText(a->department);
        m_note->setPlainText(textOf(a->note));
    }
    // The same rule as in the general form: write() dereferences the date and time.
    setPrecheck([this]() -> std::optional<QString> {
        if (!m_when->value())
            return kNoDateTime;
        return std::nullopt;
    });
    setOnSave([this] { return write(); });
}

QCoro::Task<> DoctorAppointmentFormScreen::write()
{
    const DoctorAppointmentRepository repository;
    const std::optional<QString> person = trimmedOrNull(m_person->text());
    const std::optional<QString> note = trimmedOrNull(m_note->toPlainText());
    const QDateTime when = *m_when->value();
    if (m_record) {
        // Editing a copy keeps whatever the form has no field for, and leaves m_record untouched
        // until the update has succeeded.
        DoctorAppointment a = *m_record;
        a.hospitalName = m_hospital->text().trimmed();
        a.personName = person;
        a.doctorName = m_doctor->text().trimmed();
        a.department = m_department->text().trimmed();
        a.appointmentDateTime = when;
        a.note = note;
        repository.update(a);
        m_record = a;
    } else {
        // The date comes before the note here, the other way round from the general repository's
        // add().
        m_record = repository.add(m_hospital->text(), person, m_doctor->text(), m_department->text(), when, note);
    }
    // Runs after both branches because a new record has a reminder id only once add() has returned
    // it.
    applyDashboardVisibility({m_record->reminderId()}, m_dashboard->showOnDashboard());
    co_return;
}

} // namespace rudo
