/*
 * Converts patients, medications and visits to and from stored records, and reads, formats and
 * checks measurement values. Each toMap writes the keys that the matching fromMap reads, so a key
 * must change in both. Loading is lenient about missing values, which become empty text, no time
 * or a default, but a list, map or measurement of the wrong kind throws RecordTypeError. The
 * catalogue in patientMeasurementTypes ties the two halves together: its keys name the values
 * stored in a visit, and its ranges drive the plausibility question.
 */
#include "patients/patient_records.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace rudo {

namespace {

QString textOr(const Record& map, const char* key) { return fields::optText(map, key).value_or(QString()); }

// A time that is missing and one that parses as invalid give the same result, so a damaged date
// does not stop the record from loading.
std::optional<QDateTime> timeOrNothing(const Record& map, const char* key)
{
    const std::optional<QString> text = fields::optText(map, key);
    if (!text)
        return std::nullopt;
    const QDateTime t = fields::parseIso(*text);
    return t.isValid() ? std::optional<QDateTime>(t) : std::nullopt;
}

// The stored time, or now when it is missing or unreadable. The clock is read
// only then: reading it means a local-time conversion per call.
QDateTime timeOrNow(const Record& map, const char* key)
{
    std::optional<QDateTime> t = timeOrNothing(map, key);
    return t ? *std::move(t) : TrClock::now();
}

// An absent time is stored as an explicit null; the key itself stays in the record.
Record timeOrNull(const std::optional<QDateTime>& t) { return t ? fields::text(fields::isoText(*t)) : Record(nullptr); }

// A missing key and a stored null both give nullptr, which callers treat as an empty list; any
// other kind of value throws. The pointer refers into the map and is valid only while the map
// lives unchanged.
const Record* listOrNull(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw RecordTypeError(QStringLiteral("Alan \"%1\" liste değil.").arg(QString::fromLatin1(key)));
    return &*it;
}

} // namespace

// Fields holding only spaces count as empty, so a row left blank in this sense is not printed on
// the care card.
bool PatientMedication::isEmpty() const
{
    return name.trimmed().isEmpty() && dose.trimmed().isEmpty() && schedule.trimmed().isEmpty()
           && note.trimmed().isEmpty();
}

Record PatientMedication::toMap() const
{
    Record map = Record::object();
    map["name"] = fields::text(name);
    map["dose"] = fields::text(dose);
    map["schedule"] = fields::text(schedule);
    map["note"] = fields::text(note);
    return map;
}

PatientMedication PatientMedication::fromMap(const Record& map)
{
    return {textOr(map, "name"), textOr(map, "dose"), textOr(map, "schedule"), textOr(map, "note")};
}

// Trimming removes the joining space when either name is missing.
QString Patient::fullName() const { return (firstName + QLatin1Char(' ') + lastName).trimmed(); }

std::optional<int> Patient::ageOn(const QDate& date) const
{
    if (!birthDate)
        return std::nullopt;
    const QDate birth = birthDate->date();
    int years = date.year() - birth.year();
    // Takes a year off when the birthday has not come yet in that year. Born on 15 June 1990, a
    // patient is 34 - 1 = 33 on 14 June 2024 and 34 the day after.
    if (date.month() < birth.month() || (date.month() == birth.month() && date.day() < birth.day()))
        --years;
    // A date before the birth gives no age instead of a negative one.
    if (years < 0)
        return std::nullopt;
    return years;
}

// The entry "Diğer" is replaced by the free text when there is some. "Diyabet" and "Diğer" with
// the text "Migren" give "Diyabet, Migren"; without the text, "Diğer" itself stays.
QString Patient::followTypeText() const
{
    QStringList parts;
    const QString other = followTypeOther.trimmed();
    for (const QString& type : followTypes)
        parts << (type == QStringLiteral("Diğer") && !other.isEmpty() ? other : type);
    return parts.join(QStringLiteral(", "));
}

// nextFollowUp is not written here; fromMap takes it as an argument, so a caller that loads a
// patient has to supply it.
Record Patient::toMap() const
{
    Record map = Record::object();
    map["id"] = fields::text(id);
    map["code"] = fields::text(code);
    map["firstName"] = fields::text(firstName);
    map["lastName"] = fields::text(lastName);
    map["birthDate"] = timeOrNull(birthDate);
    map["gender"] = fields::text(gender);
    map["phone"] = fields::text(phone);
    // Starting from an array value stores a patient without follow types as an empty list and not
    // as null. The same holds for the medications below.
    Record types = Record::array();
    for (const QString& t : followTypes)
        types.push_back(fields::text(t));
    map["followTypes"] = types;
    map["followTypeOther"] = fields::text(followTypeOther);
    map["allergies"] = fields::text(allergies);
    map["conditions"] = fields::text(conditions);
    map["pregnancy"] = fields::text(pregnancy);
    Record meds = Record::array();
    for (const PatientMedication& m : medications)
        meds.push_back(m.toMap());
    map["medications"] = meds;
    map["notes"] = fields::text(notes);
    map["consentAt"] = timeOrNull(consentAt);
    map["active"] = active;
    map["createdAt"] = fields::text(fields::isoText(createdAt));
    map["updatedAt"] = fields::text(fields::isoText(updatedAt.isValid() ? updatedAt : createdAt));
    return map;
}

Patient Patient::fromMap(const Record& map, const std::optional<QDateTime>& nextFollowUp)
{
    Patient p;
    p.id = fields::requireText(map, "id");
    p.code = textOr(map, "code");
    p.firstName = textOr(map, "firstName");
    p.lastName = textOr(map, "lastName");
    p.birthDate = timeOrNothing(map, "birthDate");
    p.gender = textOr(map, "gender");
    p.phone = textOr(map, "phone");
    if (const Record* types = listOrNull(map, "followTypes")) {
        for (const Record& t : *types) {
            // One entry of the wrong kind rejects the whole patient; it is not skipped, which
            // would lose it silently at the next save.
            if (!t.is_string())
                throw RecordTypeError(QStringLiteral("Takip türü metin değil."));
            p.followTypes << QString::fromStdString(t.get<std::string>());
        }
    }
    p.followTypeOther = textOr(map, "followTypeOther");
    p.allergies = textOr(map, "allergies");
    p.conditions = textOr(map, "conditions");
    p.pregnancy = textOr(map, "pregnancy");
    if (const Record* meds = listOrNull(map, "medications")) {
        for (const Record& m : *meds) {
            if (!m.is_object())
                throw RecordTypeError(QStringLiteral("İlaç satırı harita değil."));
            p.medications.push_back(PatientMedication::fromMap(m));
        }
    }
    p.notes = textOr(map, "notes");
    p.consentAt = timeOrNothing(map, "consentAt");
    p.active = fields::boolOr(map, "active", true);
    p.createdAt = timeOrNow(map, "createdAt");
    // Falls back on createdAt, which must therefore be read first. toMap applies the same rule
    // when updatedAt is invalid.
    p.updatedAt = timeOrNothing(map, "updatedAt").value_or(p.createdAt);
    p.nextFollowUp = nextFollowUp;
    return p;
}

Record PatientVisit::toMap() const
{
    Record map = Record::object();
    map["id"] = fields::text(id);
    map["patientId"] = fields::text(patientId);
    map["date"] = fields::text(fields::isoText(date));
    map["type"] = fields::text(type);
    Record values = Record::object();
    for (const auto& [key, value] : measurements)
        values[key.toStdString()] = value;
    map["measurements"] = values;
    map["complaint"] = fields::text(complaint);
    map["assessment"] = fields::text(assessment);
    map["patientNote"] = fields::text(patientNote);
    map["internalNote"] = fields::text(internalNote);
    map["referral"] = referral;
    map["referralReason"] = fields::text(referralReason);
    map["nextFollowUp"] = timeOrNull(nextFollowUp);
    map["createdAt"] = fields::text(fields::isoText(createdAt));
    return map;
}

PatientVisit PatientVisit::fromMap(const Record& map)
{
    PatientVisit v;
    v.id = fields::requireText(map, "id");
    v.patientId = fields::requireText(map, "patientId");
    v.date = timeOrNow(map, "date");
    v.type = textOr(map, "type");
    const auto values = map.find("measurements");
    if (values != map.end() && !values->is_null()) {
        if (!values->is_object())
            throw RecordTypeError(QStringLiteral("Ölçümler harita değil."));
        // Keys are not checked against patientMeasurementTypes(), so a value under an unknown key
        // survives loading and saving. Whole numbers are accepted too and become doubles.
        for (auto it = values->begin(); it != values->end(); ++it) {
            if (!it.value().is_number())
                throw RecordTypeError(QStringLiteral("Ölçüm değeri sayı değil."));
            v.measurements[QString::fromStdString(it.key())] = it.value().get<double>();
        }
    }
    v.complaint = textOr(map, "complaint");
    v.assessment = textOr(map, "assessment");
    v.patientNote = textOr(map, "patientNote");
    v.internalNote = textOr(map, "internalNote");
    v.referral = fields::boolOr(map, "referral", false);
    v.referralReason = textOr(map, "referralReason");
    v.nextFollowUp = timeOrNothing(map, "nextFollowUp");
    v.createdAt = timeOrNow(map, "createdAt");
    return v;
}

// The order here is the order of the columns on the care card. The keys are stored in the visits,
// so renaming one cuts its old values off from their type; "sys" and "dia" are also looked up by
// name in isDiastolicNotBelowSystolic. The list is built once and never changes, so callers may
// keep pointers to its entries.
const std::vector<PatientMeasurementType>& patientMeasurementTypes()
{
    static const std::vector<PatientMeasurementType> types = {
        {"sys", QStringLiteral("Sistolik tansiyon"), QStringLiteral("mmHg"), QStringLiteral("Sist."), {{50, 300}}},
        {"dia", QStringLiteral("Diyastolik tansiyon"), QStringLiteral("mmHg"), QStringLiteral("Diyast."), {{20, 200}}},
        {"pulse", QStringLiteral("Nabız"), QStringLiteral("/dk"), QStringLiteral("Nabız"), {{20, 300}}},
        {"fbg", QStringLiteral("Açlık kan şekeri"), QStringLiteral("mg/dL"), QStringLiteral("AKŞ"), {{10, 1500}}},
        {"ppg", QStringLiteral("Tokluk kan şekeri"), QStringLiteral("mg/dL"), QStringLiteral("TKŞ"), {{10, 1500}}},
        {"hba1c", QStringLiteral("HbA1c"), QStringLiteral("%"), QStringLiteral("HbA1c"), {{3, 20}}},
        {"inr", QStringLiteral("INR"), QString(), QStringLiteral("INR"), {{0.5, 20}}},
        {"weight", QStringLiteral("Kilo"), QStringLiteral("kg"), QStringLiteral("Kilo"), {{0.3, 400}}},
        {"spo2",
         QStringLiteral("Oksijen satürasyonu (SpO₂)"),
         QStringLiteral("%"),
         QStringLiteral("SpO₂"),
         {{50, 100}}},
        {"temp", QStringLiteral("Ateş"), QStringLiteral("°C"), QStringLiteral("Ateş"), {{25, 45}}},
        {"pef", QStringLiteral("Tepe akım (PEF)"), QStringLiteral("L/dk"), QStringLiteral("PEF"), {{30, 1000}}},
    };
    return types;
}

// Patients store these texts themselves, so a changed wording does not reach records already
// saved. followTypeText compares with "Diğer" letter for letter.
const QStringList& patientFollowTypes()
{
    static const QStringList types = {
        QStringLiteral("Hipertansiyon"),
        QStringLiteral("Diyabet"),
        QStringLiteral("Astım / KOAH"),
        QStringLiteral("Antikoagülan (INR)"),
        QStringLiteral("Kalp hastalığı"),
        QStringLiteral("Tiroid"),
        QStringLiteral("Gebelik / Emzirme"),
        QStringLiteral("Çocuk sağlığı"),
        QStringLiteral("Yaşlı / çoklu ilaç kullanımı"),
        QStringLiteral("Sigara bırakma"),
        QStringLiteral("Kilo yönetimi"),
        QStringLiteral("İlaç uyumu"),
        QStringLiteral("Ağrı / romatizma"),
        QStringLiteral("Diğer"),
    };
    return types;
}

std::optional<double> parseMeasurement(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString s = text->trimmed();
    // Comma and dot both mean the decimal point, and neither groups thousands: "7,5" becomes
    // "7.5", while "1.234,5" becomes "1.234.5" and fails the pattern.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (s.isEmpty())
        return std::nullopt;
    // The pattern also keeps out "inf" and "nan", which from_chars would accept, and any text
    // after the number, such as a unit.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(s).hasMatch())
        return std::nullopt;
    const std::string ascii = s.toStdString();
    const char* begin = ascii.data();
    // from_chars does not accept a leading plus, so it is skipped: "+7.5" is read from the 7 on.
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [end, error] = std::from_chars(begin, ascii.data() + ascii.size(), value);
    // A number may fit the pattern and still be too large for a double: "1e999" ends here with an
    // error and gives no value.
    if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString formatMeasurement(double value)
{
    char buffer[64];
    std::to_chars_result r;
    // Whole values go through an integer so that they print as plain digits; the shortest form of
    // the double 100000 would be "1e+05". The limit of 1e15 keeps the cast well within long long.
    // Other values use the shortest digits that read back the same: 7.25 gives "7,25", which
    // parseMeasurement accepts again.
    if (std::isfinite(value) && value == std::round(value) && std::abs(value) < 1e15)
        r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    else
        r = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(r.ptr - buffer));
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

bool isPlausibleMeasurement(const PatientMeasurementType& type, double value)
{
    // Both ends belong to the range, so an HbA1c of 3 or 20 still passes. A type without a range
    // accepts every value.
    return !type.plausible || (value >= type.plausible->low && value <= type.plausible->high);
}

bool isDiastolicNotBelowSystolic(const std::map<QString, double>& values)
{
    const auto systolic = values.find(QStringLiteral("sys"));
    const auto diastolic = values.find(QStringLiteral("dia"));
    // Needs both values; with one missing there is nothing to compare. Equal values count as well:
    // 120 over 120 gives true, 120 over 80 gives false.
    return systolic != values.end() && diastolic != values.end() && diastolic->second >= systolic->second;
}

QString implausibleMeasurementQuestion(const std::vector<std::pair<const PatientMeasurementType*, double>>& values)
{
    QStringList sentences;
    // The type pointers must not be null. A pulse of 350 gives "Nabız için 350 /dk olağan aralığın
    // (20–300 /dk) çok dışında." A type without a unit leaves out the unit and its space, and one
    // without a range leaves out the brackets.
    for (const auto& [type, value] : values) {
        const QString unit = type->unit.isEmpty() ? QString() : QLatin1Char(' ') + type->unit;
        QString range;
        if (type->plausible)
            range = QStringLiteral(" (") + formatMeasurement(type->plausible->low) + QStringLiteral("–")
                    + formatMeasurement(type->plausible->high) + unit + QLatin1Char(')');
        sentences << type->label + QStringLiteral(" için ") + formatMeasurement(value) + unit
                         + QStringLiteral(" olağan aralığın") + range + QStringLiteral(" çok dışında.");
    }
    // One value reads as one paragraph; several stand a line each above the question.
    return sentences.join(QLatin1Char('\n')) + (sentences.size() > 1 ? QLatin1Char('\n') : QLatin1Char(' '))
           + QStringLiteral("Yine de kaydedilsin mi?");
}

} // namespace rudo
