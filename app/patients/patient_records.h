#pragma once
// The records of the patient care section: the patient with its medication
// lines, the follow-up visit with its measurements, the measurement kinds and
// the follow types. Their map forms are what the repository encrypts.
#include "core/record.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace rudo {

struct PatientMedication {
    QString name;
    QString dose;
    QString schedule;
    QString note;

    bool isEmpty() const;
    Record toMap() const;
    // RecordTypeError for a value that is not a text.
    static PatientMedication fromMap(const Record& map);
};

struct Patient {
    QString id;
    QString code;
    QString firstName;
    QString lastName;
    std::optional<QDateTime> birthDate;
    QString gender;
    QString phone;
    QStringList followTypes;
    QString followTypeOther;
    QString allergies;
    QString conditions;
    QString pregnancy;
    std::vector<PatientMedication> medications;
    QString notes;
    std::optional<QDateTime> consentAt;
    bool active = true;
    QDateTime createdAt;
    QDateTime updatedAt;
    // Kept beside the encrypted record, not in the map form.
    std::optional<QDateTime> nextFollowUp;

    QString fullName() const;
    // Whole years on the date; nothing without a birth date or before it.
    std::optional<int> ageOn(const QDate& date) const;
    // The follow types joined by ", ", "Diğer" replaced by its trimmed description.
    QString followTypeText() const;
    Patient copy() const { return *this; }

    Record toMap() const;
    // RecordTypeError for a missing id or a value of the wrong kind.
    static Patient fromMap(const Record& map, const std::optional<QDateTime>& nextFollowUp);
};

struct PatientVisit {
    QString id;
    QString patientId;
    QDateTime date;
    QString type;
    std::map<QString, double> measurements;
    QString complaint;
    QString assessment;
    QString patientNote;
    QString internalNote;
    bool referral = false;
    QString referralReason;
    std::optional<QDateTime> nextFollowUp;
    QDateTime createdAt;

    PatientVisit copy() const { return *this; }
    Record toMap() const;
    static PatientVisit fromMap(const Record& map);
};

// The values a living body can have for a measurement kind: wide on purpose,
// a guard against typing errors (1450 for 145), not a clinical limit.
struct MeasurementRange {
    double low;
    double high;
};

struct PatientMeasurementType {
    const char* key;
    QString label;
    QString unit;
    QString shortLabel;
    std::optional<MeasurementRange> plausible{};
};

// The 11 measurement kinds, in the order forms, the detail screen and the care card show them.
const std::vector<PatientMeasurementType>& patientMeasurementTypes();
// The 14 follow types; the last, "Diğer", takes its meaning from followTypeOther.
const QStringList& patientFollowTypes();

// A decimal number with "," or "." as the separator (surrounding spaces
// ignored); nothing for anything else, "nan" and "inf" included.
std::optional<double> parseMeasurement(const std::optional<QString>& text);
// Whole numbers without decimals, else the shortest text that reads back; "," for ".".
QString formatMeasurement(double value);

// Whether the value lies within the kind's plausible range (always, for a kind without one).
bool isPlausibleMeasurement(const PatientMeasurementType& type, double value);
// Whether the values hold a diastolic blood pressure ("dia") at or above the
// systolic one ("sys") of the same reading: no measurement gives one (a typing
// error, or the two fields swapped). False unless both are given.
bool isDiastolicNotBelowSystolic(const std::map<QString, double>& values);

// The question asked before an implausible value is saved, e.g. "Sistolik
// tansiyon için 1450 mmHg olağan aralığın (50–300 mmHg) çok dışında. Yine de
// kaydedilsin mi?"; one sentence per value, in the order given.
QString implausibleMeasurementQuestion(const std::vector<std::pair<const PatientMeasurementType*, double>>& values);

} // namespace rudo
