/*
 * Stores two kinds of appointments, general and medical, and merges them into one list. Each
 * repository turns its structs into records with toMap() when writing and back with fromMap() when
 * reading. CombinedAppointments wraps the results of both all() calls in RandevuKaydi rows, which
 * give a date, a title and a joined text whichever kind they hold, and it sends a removal back to
 * the repository of the row's kind.
 */
#include "personal/appointment.h"

#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/tr_date.h"
#include "personal/record_time_field.h"

#include <algorithm>

namespace rudo {

namespace {

QString textOrEmpty(const Record& map, const char* key) { return fields::optText(map, key).value_or(QString()); }

// A record without a usable time still decodes, with the moment of reading in its place; nothing
// is written back here, so the next read gives a later moment.
QDateTime timeOrNow(const Record& map, const char* key) { return storedTime(map, key).value_or(TrClock::now()); }

// Those not before now, the earliest first; stable for equal times.
template <typename T>
std::vector<T> upcomingOf(std::vector<T> list, const QDateTime& now)
{
    // Only times strictly before now are dropped: at 14:00 an appointment at 13:59 goes and one at
    // 14:00 stays.
    std::erase_if(list, [&](const T& a) { return a.appointmentDateTime < now; });
    std::stable_sort(list.begin(), list.end(),
                     [](const T& a, const T& b) { return a.appointmentDateTime < b.appointmentDateTime; });
    return list;
}

// Empty parts are skipped, so no separator stands doubled or at an end.
QString nonEmptyJoin(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(separator);
}

} // namespace

// --- Appointment ------------------------------------------------------------

Record Appointment::toMap() const
{
    Record map = Record::object();
    map["id"] = fields::text(id);
    map["title"] = fields::text(title);
    // The optional fields are assigned whether set or not, so their keys are present in every
    // record written.
    map["personOrInstitution"] = fields::textOrNull(personOrInstitution);
    map["address"] = fields::textOrNull(address);
    map["note"] = fields::textOrNull(note);
    map["appointmentDateTime"] = storedTimeValue(appointmentDateTime);
    map["snoozedUntil"] = storedTimeValue(snoozedUntil);
    map["createdAt"] = storedTimeValue(createdAt);
    return map;
}

Appointment Appointment::fromMap(const Record& map)
{
    Appointment a;
    // The id is the one required field; decoding throws without it, while the others fall back to
    // empty, unset or now.
    a.id = fields::requireText(map, "id");
    a.title = textOrEmpty(map, "title");
    a.personOrInstitution = fields::optText(map, "personOrInstitution");
    a.address = fields::optText(map, "address");
    a.note = fields::optText(map, "note");
    a.appointmentDateTime = timeOrNow(map, "appointmentDateTime");
    a.snoozedUntil = storedTime(map, "snoozedUntil");
    a.createdAt = timeOrNow(map, "createdAt");
    return a;
}

std::vector<Appointment> AppointmentRepository::all() const
{
    return m_box.decodeAll<Appointment>(Appointment::fromMap);
}

std::vector<Appointment> AppointmentRepository::upcoming() const { return upcomingOf(all(), TrClock::now()); }

// Only the title is trimmed; the optional texts are stored as given. snoozedUntil stays unset, and
// the returned copy carries the new id that later updates and removals need.
Appointment AppointmentRepository::add(const QString& title, const std::optional<QString>& personOrInstitution,
                                       const std::optional<QString>& address, const std::optional<QString>& note,
                                       const QDateTime& appointmentDateTime) const
{
    Appointment a;
    a.id = newRecordId();
    a.title = title.trimmed();
    a.personOrInstitution = personOrInstitution;
    a.address = address;
    a.note = note;
    a.appointmentDateTime = appointmentDateTime;
    a.createdAt = TrClock::now();
    m_box.put(a.id, a.toMap());
    return a;
}

// Writes the whole record under its id, so the appointment passed in must be complete: an optional
// left unset replaces the stored value.
void AppointmentRepository::update(const Appointment& appointment) const
{
    m_box.put(appointment.id, appointment.toMap());
}

// Works on its own copy, so the caller's object stays as it was and the returned one matches what
// was stored. The other fields are written back too, so an outdated appointment would bring back
// its old values.
Appointment AppointmentRepository::snoozeUntil(Appointment appointment, const QDateTime& until) const
{
    appointment.snoozedUntil = until;
    update(appointment);
    return appointment;
}

Appointment AppointmentRepository::clearSnooze(Appointment appointment) const
{
    appointment.snoozedUntil.reset();
    update(appointment);
    return appointment;
}

void AppointmentRepository::remove(const QString& id) const { m_box.remove(id); }

// --- DoctorAppointment ------------------------------------------------------

Record DoctorAppointment::toMap() const
{
    Record map = Record::object();
    map["id"] = fields::text(id);
    map["hospitalName"] = fields::text(hospitalName);
    map["personName"] = fields::textOrNull(personName);
    map["doctorName"] = fields::text(doctorName);
    map["department"] = fields::text(department);
    map["appointmentDateTime"] = storedTimeValue(appointmentDateTime);
    map["note"] = fields::textOrNull(note);
    map["createdAt"] = storedTimeValue(createdAt);
    return map;
}

DoctorAppointment DoctorAppointment::fromMap(const Record& map)
{
    DoctorAppointment a;
    a.id = fields::requireText(map, "id");
    a.hospitalName = textOrEmpty(map, "hospitalName");
    a.personName = fields::optText(map, "personName");
    a.doctorName = textOrEmpty(map, "doctorName");
    a.department = textOrEmpty(map, "department");
    a.appointmentDateTime = timeOrNow(map, "appointmentDateTime");
    a.note = fields::optText(map, "note");
    a.createdAt = timeOrNow(map, "createdAt");
    return a;
}

std::vector<DoctorAppointment> DoctorAppointmentRepository::all() const
{
    return m_box.decodeAll<DoctorAppointment>(DoctorAppointment::fromMap);
}

std::vector<DoctorAppointment> DoctorAppointmentRepository::upcoming() const
{
    return upcomingOf(all(), TrClock::now());
}

DoctorAppointment DoctorAppointmentRepository::add(const QString& hospitalName,
                                                   const std::optional<QString>& personName, const QString& doctorName,
                                                   const QString& department, const QDateTime& appointmentDateTime,
                                                   const std::optional<QString>& note) const
{
    DoctorAppointment a;
    a.id = newRecordId();
    a.hospitalName = hospitalName.trimmed();
    a.personName = personName;
    a.doctorName = doctorName.trimmed();
    a.department = department.trimmed();
    a.appointmentDateTime = appointmentDateTime;
    a.note = note;
    a.createdAt = TrClock::now();
    m_box.put(a.id, a.toMap());
    return a;
}

void DoctorAppointmentRepository::update(const DoctorAppointment& appointment) const
{
    m_box.put(appointment.id, appointment.toMap());
}

void DoctorAppointmentRepository::remove(const QString& id) const { m_box.remove(id); }

// --- The combined list ------------------------------------------------------

QString randevuTuruLabel(RandevuTuru tur)
{
    return tur == RandevuTuru::randevu ? QStringLiteral("Randevu") : QStringLiteral("Doktor muayenesi");
}

QString randevuTuruName(RandevuTuru tur)
{
    return tur == RandevuTuru::randevu ? QStringLiteral("randevu") : QStringLiteral("doktor");
}

// Exactly one of the two optionals must be set, as hepsi() builds the rows; with appointment
// empty, doctorAppointment is read here without a check, and reminderId(), baslik() and
// aramaMetni() do the same.
QDateTime RandevuKaydi::tarih() const
{
    return appointment ? appointment->appointmentDateTime : doctorAppointment->appointmentDateTime;
}

QString RandevuKaydi::reminderId() const
{
    return appointment ? appointment->reminderId() : doctorAppointment->reminderId();
}

QString RandevuKaydi::baslik() const
{
    if (appointment)
        return appointment->title;
    const DoctorAppointment& d = *doctorAppointment;
    // A missing person reads as empty and is left out: hospital "Merkez" with department "Göz"
    // gives "Merkez · Göz".
    return nonEmptyJoin({d.personName.value_or(QString()), d.hospitalName, d.department}, QStringLiteral(" · "));
}

QString RandevuKaydi::aramaMetni() const
{
    const QChar blank(u' ');
    if (appointment) {
        const Appointment& a = *appointment;
        // Empty parts are kept here, unlike in baslik(), so blanks can pile up: title "Diş" with
        // no optional texts gives "Diş", four blanks and "Randevu".
        return QStringList{a.title, a.personOrInstitution.value_or(QString()), a.address.value_or(QString()),
                           a.note.value_or(QString()), randevuTuruLabel(RandevuTuru::randevu)}
            .join(blank);
    }
    const DoctorAppointment& d = *doctorAppointment;
    return QStringList{baslik(), d.doctorName, d.note.value_or(QString()), randevuTuruLabel(RandevuTuru::doktor)}.join(
        blank);
}

// Each all() returns a fresh vector, so its elements can be moved into the rows. Appointments go
// in before doctor appointments, an order the stable sorts in split() keep for equal times.
std::vector<RandevuKaydi> CombinedAppointments::hepsi() const
{
    std::vector<RandevuKaydi> rows;
    for (Appointment& a : m_appointments.all())
        rows.push_back({std::move(a), std::nullopt});
    for (DoctorAppointment& d : m_doctorAppointments.all())
        rows.push_back({std::nullopt, std::move(d)});
    return rows;
}

std::pair<std::vector<RandevuKaydi>, std::vector<RandevuKaydi>> CombinedAppointments::split(const QDateTime& now) const
{
    std::vector<RandevuKaydi> upcoming;
    std::vector<RandevuKaydi> past;
    // Both halves are judged against the same now, so each row lands in exactly one of them; a row
    // dated exactly now is upcoming.
    for (RandevuKaydi& row : hepsi())
        (row.tarih() < now ? past : upcoming).push_back(std::move(row));
    std::stable_sort(upcoming.begin(), upcoming.end(),
                     [](const RandevuKaydi& a, const RandevuKaydi& b) { return a.tarih() < b.tarih(); });
    std::stable_sort(past.begin(), past.end(),
                     [](const RandevuKaydi& a, const RandevuKaydi& b) { return a.tarih() > b.tarih(); });
    return {std::move(upcoming), std::move(past)};
}

// upcoming() and past() each load the rows and read the clock on their own; a caller that needs
// both halves to agree calls split() once.
std::vector<RandevuKaydi> CombinedAppointments::upcoming() const { return split(TrClock::now()).first; }

std::vector<RandevuKaydi> CombinedAppointments::past() const { return split(TrClock::now()).second; }

void CombinedAppointments::remove(const RandevuKaydi& row) const
{
    // A row with neither kind set is passed over.
    if (row.appointment)
        m_appointments.remove(row.appointment->id);
    else if (row.doctorAppointment)
        m_doctorAppointments.remove(row.doctorAppointment->id);
}

} // namespace rudo
