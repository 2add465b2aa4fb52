#pragma once
// The personal calendar's appointments: general ones (be_appointments), whose
// reminder can be snoozed, and doctor appointments (be_doctor_appointments)
// with the hospital, the department, the doctor and for whom. Each repository
// is stateless and reaches its box through RecordBox: records that cannot be
// read are skipped and counted, writes into a locked box are refused.
#include "core/record.h"
#include "personal/personal_record_boxes.h"
#include "personal/record_box.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

struct Appointment {
    QString id;
    QString title;
    std::optional<QString> personOrInstitution;
    std::optional<QString> address;
    std::optional<QString> note;
    QDateTime appointmentDateTime;
    std::optional<QDateTime> snoozedUntil; // the end of the reminder snooze
    QDateTime createdAt;

    // "randevu_" + id: the record's reminder and dashboard id.
    QString reminderId() const { return QStringLiteral("randevu_") + id; }

    // All eight keys, absent values as null, times as local ISO-8601 texts.
    Record toMap() const;
    // RecordTypeError for an id that is not text and for a value of another
    // kind under a text or time key; a missing or unreadable time reads as now
    // (snoozedUntil as nothing).
    static Appointment fromMap(const Record& map);

    friend bool operator==(const Appointment&, const Appointment&) = default;
};

struct DoctorAppointment {
    QString id;
    QString hospitalName;
    std::optional<QString> personName; // whom the visit is for
    QString doctorName;
    QString department;
    QDateTime appointmentDateTime;
    std::optional<QString> note;
    QDateTime createdAt;

    // "doktor_" + id.
    QString reminderId() const { return QStringLiteral("doktor_") + id; }

    Record toMap() const;
    static DoctorAppointment fromMap(const Record& map);

    friend bool operator==(const DoctorAppointment&, const DoctorAppointment&) = default;
};

class AppointmentRepository {
public:
    // Every readable appointment, in the box's order.
    std::vector<Appointment> all() const;
    // Those not before now (TrClock), the earliest first.
    std::vector<Appointment> upcoming() const;
    // Stores a new appointment: a fresh id, the title trimmed, the other texts
    // as given, no snooze, created now.
    Appointment add(const QString& title, const std::optional<QString>& personOrInstitution,
                    const std::optional<QString>& address, const std::optional<QString>& note,
                    const QDateTime& appointmentDateTime) const;
    // Writes the record's full map under its id.
    void update(const Appointment& appointment) const;
    // The record with its snooze set to the moment (or cleared), written.
    Appointment snoozeUntil(Appointment appointment, const QDateTime& until) const;
    Appointment clearSnooze(Appointment appointment) const;
    void remove(const QString& id) const;

private:
    RecordBox m_box{kAppointmentsBox};
};

class DoctorAppointmentRepository {
public:
    std::vector<DoctorAppointment> all() const;
    std::vector<DoctorAppointment> upcoming() const;
    // A fresh id; hospital, doctor and department trimmed, person and note as
    // given, created now.
    DoctorAppointment add(const QString& hospitalName, const std::optional<QString>& personName,
                          const QString& doctorName, const QString& department, const QDateTime& appointmentDateTime,
                          const std::optional<QString>& note) const;
    void update(const DoctorAppointment& appointment) const;
    void remove(const QString& id) const;

private:
    RecordBox m_box{kDoctorAppointmentsBox};
};

// The kind of a row of the combined list.
enum class RandevuTuru { randevu, doktor };
// "Randevu", "Doktor muayenesi".
QString randevuTuruLabel(RandevuTuru tur);
// "randevu", "doktor" (the chips' keys).
QString randevuTuruName(RandevuTuru tur);

// One row of the combined list: exactly one of the two records.
struct RandevuKaydi {
    std::optional<Appointment> appointment;
    std::optional<DoctorAppointment> doctorAppointment;

    RandevuTuru tur() const { return appointment ? RandevuTuru::randevu : RandevuTuru::doktor; }
    QDateTime tarih() const;
    QString reminderId() const;
    // The title, or for a doctor appointment person · hospital · department
    // (the person and the department only when not empty).
    QString baslik() const;
    // What the search matches, the kind's label included.
    QString aramaMetni() const;
};

// Both kinds of appointment as one list.
class CombinedAppointments {
public:
    // Every appointment, then every doctor appointment, in box order.
    std::vector<RandevuKaydi> hepsi() const;
    // Not before now, the earliest first.
    std::vector<RandevuKaydi> upcoming() const;
    // Before now, the latest first.
    std::vector<RandevuKaydi> past() const;
    // Both from one read of the boxes: {upcoming, past} on `now`.
    std::pair<std::vector<RandevuKaydi>, std::vector<RandevuKaydi>> split(const QDateTime& now) const;
    // Deletes the held record from its own box.
    void remove(const RandevuKaydi& row) const;

private:
    AppointmentRepository m_appointments;
    DoctorAppointmentRepository m_doctorAppointments;
};

} // namespace rudo
