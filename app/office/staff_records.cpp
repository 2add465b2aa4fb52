/*
 * Turns staff members and their leaves into maps and back, and computes the figures drawn from
 * them: service days, severance, leave days per kind and the length of service as text. Reading is
 * lenient about missing values, which get defaults or stay unset, but strict about values of the
 * wrong kind, which fail the record. The figures are computed from the dates on each call and are
 * not stored.
 */
#include "office/staff_records.h"

#include "core/record_fields.h"
#include "core/tr_date.h"
#include "office/leave_calculator.h"

namespace rudo {

namespace {

// A date field: missing, null or a text that does not parse read as none;
// another kind of value fails the record.
std::optional<QDateTime> optDate(const Record& map, const char* key)
{
    const std::optional<QString> text = fields::optText(map, key);
    if (!text)
        return std::nullopt;
    const QDateTime time = fields::parseIso(*text);
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

// A required moment: missing or unparsable reads as now.
QDateTime dateOrNow(const Record& map, const char* key) { return optDate(map, key).value_or(TrClock::now()); }

// The key stays in the map with null for an unset date, and optDate reads that back as none.
Record dateOrNull(const std::optional<QDateTime>& time)
{
    return time ? fields::text(fields::isoText(*time)) : Record(nullptr);
}

} // namespace

QString leaveTypeLabel(LeaveType type)
{
    switch (type) {
    case LeaveType::yillik:
        return QStringLiteral("Yıllık İzin");
    case LeaveType::mazeret:
        return QStringLiteral("Mazeret İzni");
    case LeaveType::rapor:
        return QStringLiteral("Rapor");
    case LeaveType::dogum:
        return QStringLiteral("Doğum İzni");
    case LeaveType::ucretsiz:
        return QStringLiteral("Ücretsiz İzin");
    }
    // Reached just for a value outside the enum. Without a default label the compiler can warn
    // when a new kind has no case.
    return {};
}

QString leaveTypeName(LeaveType type)
{
    // These texts are what the records hold. After a change to one of them, leaves stored under
    // the old text would read back as yillik.
    switch (type) {
    case LeaveType::yillik:
        return QStringLiteral("yillik");
    case LeaveType::mazeret:
        return QStringLiteral("mazeret");
    case LeaveType::rapor:
        return QStringLiteral("rapor");
    case LeaveType::dogum:
        return QStringLiteral("dogum");
    case LeaveType::ucretsiz:
        return QStringLiteral("ucretsiz");
    }
    return {};
}

LeaveType leaveTypeFromString(const std::optional<QString>& text)
{
    // Searches by way of leaveTypeName, so the two directions cannot drift apart. The match is
    // case-sensitive: "rapor" is found, "Rapor" gives yillik.
    if (text)
        for (LeaveType type : kLeaveTypes)
            if (leaveTypeName(type) == *text)
                return type;
    return LeaveType::yillik;
}

// ---- StaffMember

std::optional<qint64> StaffMember::serviceDays() const
{
    if (!hireDate || !terminationDate)
        return std::nullopt;
    // Counts the difference between the two dates, so hire and termination on the same day give 0.
    return daysBetween(*hireDate, *terminationDate);
}

std::optional<double> StaffMember::severanceAmount() const
{
    const std::optional<qint64> days = serviceDays();
    // serviceDays has a value only when both dates are set, and the dereferences of the dates
    // below rely on this test coming first.
    if (!days || *days <= 0 || !grossSalary || *grossSalary <= 0)
        return std::nullopt;
    // The one-year threshold goes by full calendar years, while the amount below goes by days; the
    // two measures are kept apart on purpose of the leap day, which adds a day but no year.
    if (fullYearsBetween(*hireDate, *terminationDate) < 1)
        return std::nullopt;
    // Hired 1.1.2023 and left 1.1.2025 is 731 days, as 2024 has 366. A salary of 36500 then gives
    // 36500 × 731 / 365 = 73100. The division is in double, so part years count in proportion.
    return *grossSalary * (double(*days) / 365.0);
}

StaffMember StaffMember::fromMap(const Record& map)
{
    // Fails a value that is no map with a message of its own before any field is looked up.
    if (!map.is_object())
        throw RecordTypeError(QStringLiteral("Personel kaydı bir harita değil."));
    StaffMember m;
    m.id = fields::requireText(map, "id");
    m.fullName = fields::optText(map, "fullName").value_or(QString());
    m.annualLeaveEntitlementDays = fields::intOr(map, "annualLeaveEntitlementDays", 14);
    m.phone = fields::optText(map, "phone");
    m.sgkNo = fields::optText(map, "sgkNo");
    m.note = fields::optText(map, "note");
    m.hireDate = optDate(map, "hireDate");
    m.terminationDate = optDate(map, "terminationDate");
    m.birthDate = optDate(map, "birthDate");
    // Missing and null both leave the salary unset. Whole numbers are accepted as well as
    // fractions and become double; a number stored as text fails the record.
    if (const auto salary = map.find("grossSalary"); salary != map.end() && !salary->is_null()) {
        if (!salary->is_number())
            throw RecordTypeError(QStringLiteral("Alan \"grossSalary\" sayı değil."));
        m.grossSalary = salary->get<double>();
    }
    m.createdAt = dateOrNow(map, "createdAt");
    return m;
}

Record StaffMember::toMap() const
{
    Record map = Record::object();
    map["id"] = fields::text(id);
    map["fullName"] = fields::text(fullName);
    map["annualLeaveEntitlementDays"] = annualLeaveEntitlementDays;
    map["phone"] = fields::textOrNull(phone);
    map["sgkNo"] = fields::textOrNull(sgkNo);
    map["note"] = fields::textOrNull(note);
    map["hireDate"] = dateOrNull(hireDate);
    map["terminationDate"] = dateOrNull(terminationDate);
    map["birthDate"] = dateOrNull(birthDate);
    // Unset is written as null and not as 0, so an unknown salary stays distinct from an entered
    // zero.
    map["grossSalary"] = grossSalary ? Record(*grossSalary) : Record(nullptr);
    map["createdAt"] = fields::text(fields::isoText(createdAt));
    return map;
}

// ---- LeaveRecord

int LeaveRecord::daysUsed() const { return calculateLeaveDays(startDate, endDate, excludeSundaysAndHolidays); }

LeaveRecord LeaveRecord::fromMap(const Record& map)
{
    if (!map.is_object())
        throw RecordTypeError(QStringLiteral("İzin kaydı bir harita değil."));
    LeaveRecord r;
    r.id = fields::requireText(map, "id");
    // A leave without a staff id is still readable and carries an empty one, so a search by a real
    // member's id does not find it.
    r.staffId = fields::optText(map, "staffId").value_or(QString());
    r.leaveType = leaveTypeFromString(fields::optText(map, "leaveType"));
    // If just the end is missing, the leave runs from its start to the moment of reading; if both
    // are missing, it is a leave of today.
    r.startDate = dateOrNow(map, "startDate");
    r.endDate = dateOrNow(map, "endDate");
    r.excludeSundaysAndHolidays = fields::boolOr(map, "excludeSundaysAndHolidays", true);
    r.note = fields::optText(map, "note");
    r.createdAt = dateOrNow(map, "createdAt");
    return r;
}

Record LeaveRecord::toMap() const
{
    Record map = Record::object();
    map["id"] = fields::text(id);
    map["staffId"] = fields::text(staffId);
    map["leaveType"] = fields::text(leaveTypeName(leaveType));
    map["startDate"] = fields::text(fields::isoText(startDate));
    map["endDate"] = fields::text(fields::isoText(endDate));
    map["excludeSundaysAndHolidays"] = excludeSundaysAndHolidays;
    map["note"] = fields::textOrNull(note);
    map["createdAt"] = fields::text(fields::isoText(createdAt));
    return map;
}

std::map<LeaveType, int> leaveDaysByType(const std::vector<LeaveRecord>& records, const QDateTime& asOf,
                                         const std::optional<QDateTime>& from)
{
    std::map<LeaveType, int> days;
    // Seeded with 0 so that a kind without leaves still has an entry in the result.
    for (LeaveType type : kLeaveTypes)
        days[type] = 0;
    const QDate last = asOf.date();
    for (const LeaveRecord& r : records) {
        const QDate start = r.startDate.date();
        // The start alone decides: with `from` at 1.1.2025, a leave from 30.12.2024 to 5.1.2025 is
        // left out entirely, including its January days.
        if (from && start < from->date())
            continue;
        if (start > last)
            continue;
        days[r.leaveType] += r.daysUsed();
    }
    return days;
}

QString seniorityText(const QDateTime& from, const QDateTime& to)
{
    const QDate a = from.date();
    const QDate b = to.date();
    const int years = fullYearsBetween(from, to);
    // Counts month boundaries first, then takes one off if the day of the month is not reached
    // yet. From 15.1.2020 to 14.7.2025 that is 66, then 65; less 5 years × 12 it leaves 5, giving
    // "5 yıl 5 ay".
    int months = (b.year() - a.year()) * 12 + (b.month() - a.month());
    if (b.day() < a.day())
        --months;
    months -= years * 12;
    // Dates in reverse order give a negative count, which is shown as 0.
    if (months < 0)
        months = 0;
    // Below one year the months are named even when they are 0, so the text is never empty.
    if (years == 0)
        return QString::number(months) + QStringLiteral(" ay");
    if (months == 0)
        return QString::number(years) + QStringLiteral(" yıl");
    return QString::number(years) + QStringLiteral(" yıl ") + QString::number(months) + QStringLiteral(" ay");
}

} // namespace rudo
