/*
 * Works out when special days and birthdays next fall, converts both to and from their stored
 * maps, and lists them by that date. Listing decodes a box, reads the clock once and sorts by
 * nextOccurrenceFrom; the combined list merges both kinds the same way. Occurrences are not stored
 * but computed on each listing, so the order moves on with the calendar. Saving runs the other
 * way: the record becomes a map and goes through its RecordBox, which throws for a locked box.
 */
#include "personal/special_day.h"

#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/tr_date.h"
#include "personal/record_time_field.h"

#include <algorithm>

namespace rudo {

namespace {

// Bounds the work for a start far in the past. With one-day steps it reaches about 273 years;
// beyond that the result stays before the target.
constexpr int kMaxPeriods = 100000;

// Keeps a missing or null number apart from a stored 0, which a plain intOr with a fallback would
// merge.
std::optional<int> optInt(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    return fields::intOr(map, key, 0); // throws for another kind
}

// The records with their keys worked out once, sorted by them (stable).
template <typename T, typename Key>
std::vector<T> sortedBy(std::vector<T> list, Key key)
{
    std::vector<std::pair<QDateTime, T>> keyed;
    keyed.reserve(list.size());
    for (T& t : list) {
        // The key is taken while t still holds its data; the move in the next statement empties t.
        QDateTime k = key(t);
        keyed.emplace_back(std::move(k), std::move(t));
    }
    // Compares the keys alone, so T needs no ordering and records with equal keys keep the order
    // they came in.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    list.clear();
    for (auto& [k, t] : keyed)
        list.push_back(std::move(t));
    return list;
}

// The first date of a period series from `start` that is not before `target`.
QDate advancePeriods(QDate start, const QDate& target, PeriodUnit unit, int interval)
{
    // The caller passes a start before the target and an interval of at least 1; a step of 0 would
    // divide by zero below.
    if (unit != PeriodUnit::ay) {
        // Days and weeks step by calendar days, so the count can be worked out at once.
        const qint64 step = qint64(interval) * (unit == PeriodUnit::hafta ? 7 : 1);
        const qint64 gap = start.daysTo(target);
        // Rounds the number of periods up. From 1 March with a step of 3 days, target 10 March has
        // a gap of 9 and gives 3 periods, 10 March itself; target 11 March has a gap of 10 and
        // gives 4, so 13 March.
        const qint64 periods = std::min<qint64>((gap + step - 1) / step, kMaxPeriods);
        return start.addDays(periods * step);
    }
    // Months: the day is cut to each month's length and the cut day carried on.
    int y = start.year();
    int m = start.month();
    int d = start.day();
    // From 31 January 2025 in steps of one month to target 1 April: 28 February, 28 March, 28
    // April. The day does not return to 31, because d keeps the cut value.
    for (int i = 0; i < kMaxPeriods && QDate(y, m, d) < target; ++i) {
        // Counting months from 0 makes the division carry the year: November plus 3 is 10 + 3 =
        // 13, one year on and month 13 % 12 + 1 = 2, February.
        const int months = (m - 1) + interval;
        y += months / 12;
        m = months % 12 + 1;
        // Needs the new year and month already set, since the length of February depends on the
        // year.
        d = std::min(d, QDate(y, m, 1).daysInMonth());
    }
    return QDate(y, m, d);
}

} // namespace

// These names go into the stored records and are read back by specialDayRepeatModeFromString. A
// name changed here alone would make such records read back as yearly.
QString specialDayRepeatModeName(SpecialDayRepeatMode mode)
{
    switch (mode) {
    case SpecialDayRepeatMode::oneTime:
        return QStringLiteral("oneTime");
    case SpecialDayRepeatMode::periodic:
        return QStringLiteral("periodic");
    case SpecialDayRepeatMode::yearly:
        break;
    }
    return QStringLiteral("yearly");
}

SpecialDayRepeatMode specialDayRepeatModeFromString(const std::optional<QString>& name)
{
    // An empty optional equals no text, so a missing name fails both comparisons and ends at
    // yearly.
    if (name == QStringLiteral("oneTime"))
        return SpecialDayRepeatMode::oneTime;
    if (name == QStringLiteral("periodic"))
        return SpecialDayRepeatMode::periodic;
    return SpecialDayRepeatMode::yearly;
}

// The stored spelling, matched letter for letter by periodUnitFromString; the capitalised label
// below is a separate text and must not be stored in its place.
QString periodUnitName(PeriodUnit unit)
{
    switch (unit) {
    case PeriodUnit::hafta:
        return QStringLiteral("hafta");
    case PeriodUnit::ay:
        return QStringLiteral("ay");
    case PeriodUnit::gun:
        break;
    }
    return QStringLiteral("gun");
}

QString periodUnitLabel(PeriodUnit unit)
{
    switch (unit) {
    case PeriodUnit::hafta:
        return QStringLiteral("Hafta");
    case PeriodUnit::ay:
        return QStringLiteral("Ay");
    case PeriodUnit::gun:
        break;
    }
    return QStringLiteral("Gün");
}

QString periodUnitLocative(PeriodUnit unit)
{
    switch (unit) {
    case PeriodUnit::hafta:
        return QStringLiteral("haftada");
    case PeriodUnit::ay:
        return QStringLiteral("ayda");
    case PeriodUnit::gun:
        break;
    }
    return QStringLiteral("günde");
}

PeriodUnit periodUnitFromString(const QString& name)
{
    if (name == QStringLiteral("hafta"))
        return PeriodUnit::hafta;
    if (name == QStringLiteral("ay"))
        return PeriodUnit::ay;
    return PeriodUnit::gun;
}

// --- SpecialDay -------------------------------------------------------------

QDateTime SpecialDay::nextOccurrenceFrom(const std::optional<QDateTime>& from) const
{
    // The time of day is dropped, so a day that falls today still counts as upcoming in the
    // evening.
    const QDate f = (from ? *from : TrClock::now()).date();
    switch (repeatMode) {
    case SpecialDayRepeatMode::yearly:
        return nextOccurrenceOfMonthDay(month, day, f.startOfDay());
    case SpecialDayRepeatMode::oneTime:
        // The reference date matters here just for a missing year; a fixed date is returned even
        // when it has passed.
        return clampedMonthDay(year.value_or(f.year()), month, day);
    case SpecialDayRepeatMode::periodic:
        break;
    }
    // Without a usable start the series begins on the reference date, which is then itself the
    // next occurrence.
    const QDate start = periodStartDate && periodStartDate->isValid() ? periodStartDate->date() : f;
    if (start >= f)
        return start.startOfDay();
    // An absent unit counts as days. A stored interval of 0 or less is raised to 1; otherwise the
    // day count would divide by zero and the month loop would not move forward.
    return advancePeriods(start, f, periodUnit.value_or(PeriodUnit::gun), std::max(1, periodInterval)).startOfDay();
}

bool SpecialDay::isOneTimePast() const
{
    if (repeatMode != SpecialDayRepeatMode::oneTime)
        return false;
    // One clock reading serves both sides, so the comparison cannot straddle midnight. A day
    // without a year is placed in the current one, and a day that falls today is not past.
    const QDateTime now = TrClock::now();
    return nextOccurrenceFrom(now).date() < now.date();
}

Record SpecialDay::toMap() const
{
    // Absent values are written as null instead of being left out. Writing "repeatMode" each time
    // is also what makes fromMap skip the older flag from then on.
    Record map = Record::object();
    map["id"] = fields::text(id);
    map["title"] = fields::text(title);
    map["note"] = fields::textOrNull(note);
    map["trackingTypeId"] = fields::textOrNull(trackingTypeId);
    map["repeatMode"] = fields::text(specialDayRepeatModeName(repeatMode));
    map["day"] = day;
    map["month"] = month;
    map["year"] = year ? Record(*year) : Record(nullptr);
    map["periodStartDate"] = storedTimeValue(periodStartDate);
    map["periodUnit"] = periodUnit ? fields::text(periodUnitName(*periodUnit)) : Record(nullptr);
    map["periodInterval"] = periodInterval;
    map["createdAt"] = storedTimeValue(createdAt);
    return map;
}

SpecialDay SpecialDay::fromMap(const Record& map)
{
    SpecialDay s;
    // The id is the one field that must be present; the others have a fallback or stay empty.
    s.id = fields::requireText(map, "id");
    s.title = fields::optText(map, "title").value_or(QString());
    s.note = fields::optText(map, "note");
    s.trackingTypeId = fields::optText(map, "trackingTypeId");
    // The presence of the key decides, not its value: a null "repeatMode" reads as yearly without
    // a look at "isRecurringYearly".
    if (map.contains("repeatMode"))
        s.repeatMode = specialDayRepeatModeFromString(fields::optText(map, "repeatMode"));
    else
        s.repeatMode = fields::boolOr(map, "isRecurringYearly", true) ? SpecialDayRepeatMode::yearly
                                                                      : SpecialDayRepeatMode::oneTime;
    s.day = fields::intOr(map, "day", 1);
    s.month = fields::intOr(map, "month", 1);
    s.year = optInt(map, "year");
    s.periodStartDate = storedTime(map, "periodStartDate");
    if (const std::optional<QString> unit = fields::optText(map, "periodUnit"))
        s.periodUnit = periodUnitFromString(*unit);
    s.periodInterval = fields::intOr(map, "periodInterval", 1);
    // A record without a stored creation time gets the moment of reading, so two reads of it can
    // compare unequal until it is saved again.
    s.createdAt = storedTime(map, "createdAt").value_or(TrClock::now());
    return s;
}

std::vector<SpecialDay> SpecialDayRepository::stored() const
{
    return m_box.decodeAll<SpecialDay>(SpecialDay::fromMap);
}

std::vector<SpecialDay> SpecialDayRepository::all() const
{
    // Taken once for the whole list, so that all records are ranked against the same day.
    const QDateTime now = TrClock::now();
    return sortedBy(stored(), [&](const SpecialDay& d) { return d.nextOccurrenceFrom(now); });
}

SpecialDay SpecialDayRepository::add(const QString& title, const std::optional<QString>& note,
                                     const std::optional<QString>& trackingTypeId, SpecialDayRepeatMode repeatMode,
                                     int day, int month, std::optional<int> year,
                                     std::optional<QDateTime> periodStartDate, std::optional<PeriodUnit> periodUnit,
                                     int periodInterval) const
{
    SpecialDay s;
    s.id = newRecordId();
    s.title = title.trimmed();
    s.note = note;
    s.trackingTypeId = trackingTypeId;
    s.repeatMode = repeatMode;
    s.day = day;
    s.month = month;
    // Fields foreign to the chosen mode stay empty, whatever the caller passed. Day, month and
    // interval are stored for every mode.
    if (repeatMode == SpecialDayRepeatMode::oneTime)
        s.year = year;
    if (repeatMode == SpecialDayRepeatMode::periodic) {
        s.periodStartDate = periodStartDate;
        s.periodUnit = periodUnit;
    }
    s.periodInterval = periodInterval;
    s.createdAt = TrClock::now();
    // A failing write throws before the return, so a caller that gets a record back knows it was
    // stored.
    m_box.put(s.id, s.toMap());
    return s;
}

// Replaces the whole stored map, so the caller must pass a complete record; an id not yet in the
// box is added.
void SpecialDayRepository::update(const SpecialDay& day) const { m_box.put(day.id, day.toMap()); }

void SpecialDayRepository::remove(const QString& id) const { m_box.remove(id); }

// --- Birthday ---------------------------------------------------------------

QDateTime Birthday::nextOccurrenceFrom(const std::optional<QDateTime>& from) const
{
    const QDate b = birthDate.date();
    return nextOccurrenceOfMonthDay(b.month(), b.day(), from ? *from : TrClock::now());
}

// Looks at the years alone, which fits a date that is a birthday. For a birth in December 1990, 1
// January 2025 already gives 35, while age() would say 34 on that day.
int Birthday::ageAt(const QDateTime& date) const { return date.date().year() - birthDate.date().year(); }

int Birthday::ageAtNextOccurrence() const { return ageAt(nextOccurrenceFrom()); }

int Birthday::age() const
{
    const QDate today = TrClock::now().date();
    const QDate b = birthDate.date();
    int years = today.year() - b.year();
    // Takes off the year not yet completed: born 20 June 1990, the age is 34 on 19 June 2025 and
    // 35 from the next day.
    if (today.month() < b.month() || (today.month() == b.month() && today.day() < b.day()))
        --years;
    return years;
}

Record Birthday::toMap() const
{
    Record map = Record::object();
    map["id"] = fields::text(id);
    map["fullName"] = fields::text(fullName);
    map["birthDate"] = storedTimeValue(birthDate);
    map["note"] = fields::textOrNull(note);
    map["createdAt"] = storedTimeValue(createdAt);
    return map;
}

Birthday Birthday::fromMap(const Record& map)
{
    Birthday b;
    b.id = fields::requireText(map, "id");
    b.fullName = fields::optText(map, "fullName").value_or(QString());
    // A missing or unparsable birth date falls back to the current moment, so the record still
    // appears in the lists.
    b.birthDate = storedTime(map, "birthDate").value_or(TrClock::now());
    b.note = fields::optText(map, "note");
    b.createdAt = storedTime(map, "createdAt").value_or(TrClock::now());
    return b;
}

std::vector<Birthday> BirthdayRepository::stored() const { return m_box.decodeAll<Birthday>(Birthday::fromMap); }

std::vector<Birthday> BirthdayRepository::all() const
{
    const QDateTime now = TrClock::now();
    return sortedBy(stored(), [&](const Birthday& b) { return b.nextOccurrenceFrom(now); });
}

Birthday BirthdayRepository::add(const QString& fullName, const QDateTime& birthDate,
                                 const std::optional<QString>& note) const
{
    // The values are matched to the members by position, so their order must follow the
    // declaration of Birthday.
    Birthday b{newRecordId(), fullName.trimmed(), birthDate, note, TrClock::now()};
    m_box.put(b.id, b.toMap());
    return b;
}

void BirthdayRepository::update(const Birthday& birthday) const { m_box.put(birthday.id, birthday.toMap()); }

void BirthdayRepository::remove(const QString& id) const { m_box.remove(id); }

// --- The combined list ------------------------------------------------------

QString ozelGunTuruLabel(OzelGunTuru tur)
{
    return tur == OzelGunTuru::ozelGun ? QStringLiteral("Özel gün") : QStringLiteral("Doğum günü");
}

QString ozelGunTuruName(OzelGunTuru tur)
{
    return tur == OzelGunTuru::ozelGun ? QStringLiteral("ozelGun") : QStringLiteral("dogumGunu");
}

OzelGunKaydi OzelGunKaydi::of(SpecialDay day, const QDateTime& now)
{
    // Worked out before the record is moved into the row; a braced list is evaluated left to
    // right, so calling it there would meet an emptied record.
    QDateTime next = day.nextOccurrenceFrom(now);
    return {std::move(day), std::nullopt, std::move(next)};
}

OzelGunKaydi OzelGunKaydi::of(Birthday birthday, const QDateTime& now)
{
    QDateTime next = birthday.nextOccurrenceFrom(now);
    return {std::nullopt, std::move(birthday), std::move(next)};
}

// Relies on one of the two records being set; a row with neither would dereference an empty
// optional.
QString OzelGunKaydi::reminderId() const { return specialDay ? specialDay->reminderId() : birthday->reminderId(); }

std::vector<OzelGunKaydi> CombinedSpecialDays::all() const
{
    const QDateTime now = TrClock::now();
    std::vector<OzelGunKaydi> rows;
    // Takes stored() and not all(), which would work out every occurrence and sort once more for
    // nothing. A locked box adds no rows, while one that is not open throws and ends the whole
    // listing.
    for (SpecialDay& d : m_days.stored())
        rows.push_back(OzelGunKaydi::of(std::move(d), now));
    for (Birthday& b : m_birthdays.stored())
        rows.push_back(OzelGunKaydi::of(std::move(b), now));
    // Being stable, it puts special days before birthdays when their occurrences are equal, since
    // they were added first.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const OzelGunKaydi& a, const OzelGunKaydi& b) { return a.nextOccurrence < b.nextOccurrence; });
    return rows;
}

void CombinedSpecialDays::remove(const OzelGunKaydi& row) const
{
    // The kind of the row picks the box to delete from; a row holding neither record removes
    // nothing.
    if (row.specialDay)
        m_days.remove(row.specialDay->id);
    else if (row.birthday)
        m_birthdays.remove(row.birthday->id);
}

} // namespace rudo
