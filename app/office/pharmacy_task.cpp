/*
 * Defines how a checklist task is stored, labelled and matched to a day. Enum values are stored
 * under fixed English names and shown under separate Turkish labels, so a label can change without
 * touching stored records. fromMap is lenient about unknown repeat and time names but strict about
 * dates. For a day's list, tasksForDay filters with taskDueOn and then sorts with taskListsBefore.
 */
#include "office/pharmacy_task.h"

#include "core/record_fields.h"
#include "core/turkish_text.h"

#include <algorithm>

namespace rudo {

// These names are the stored format, and taskRepeatFromString compares against them. If one is
// changed, records holding the old name read as daily.
QString taskRepeatName(TaskRepeat repeat)
{
    switch (repeat) {
    case TaskRepeat::daily:
        return QStringLiteral("daily");
    case TaskRepeat::workdays:
        return QStringLiteral("workdays");
    case TaskRepeat::weekly:
        return QStringLiteral("weekly");
    case TaskRepeat::monthly:
        return QStringLiteral("monthly");
    case TaskRepeat::once:
        return QStringLiteral("once");
    }
    return QStringLiteral("daily");
}

QString taskRepeatLabelOf(TaskRepeat repeat)
{
    switch (repeat) {
    case TaskRepeat::daily:
        return QStringLiteral("Her gün");
    case TaskRepeat::workdays:
        return QStringLiteral("Haftanın 6 günü (Pazar hariç)");
    case TaskRepeat::weekly:
        return QStringLiteral("Haftada bir");
    case TaskRepeat::monthly:
        return QStringLiteral("Ayda bir");
    case TaskRepeat::once:
        return QStringLiteral("Tek seferlik");
    }
    return QStringLiteral("Her gün");
}

QString taskTimeName(TaskTime time)
{
    switch (time) {
    case TaskTime::morning:
        return QStringLiteral("morning");
    case TaskTime::day:
        return QStringLiteral("day");
    case TaskTime::evening:
        return QStringLiteral("evening");
    }
    return QStringLiteral("day");
}

QString taskTimeLabel(TaskTime time)
{
    switch (time) {
    case TaskTime::morning:
        return QStringLiteral("Açılış");
    case TaskTime::day:
        return QStringLiteral("Gün içi");
    case TaskTime::evening:
        return QStringLiteral("Kapanış");
    }
    return QStringLiteral("Gün içi");
}

// Searches the known values for one whose stored name equals the text exactly, upper and lower
// case included. Missing or unknown text falls back to daily, so such a record still loads.
TaskRepeat taskRepeatFromString(const std::optional<QString>& text)
{
    if (text) {
        for (const TaskRepeat r : kTaskRepeats)
            if (taskRepeatName(r) == *text)
                return r;
    }
    return TaskRepeat::daily;
}

// Works like taskRepeatFromString, with the daytime slot as the fallback.
TaskTime taskTimeFromString(const std::optional<QString>& text)
{
    if (text) {
        for (const TaskTime t : kTaskTimes)
            if (taskTimeName(t) == *text)
                return t;
    }
    return TaskTime::day;
}

// Numbers follow QDate::dayOfWeek, 1 for Monday to 7 for Sunday, the same numbering taskDueOn
// compares with. Sunday is the default branch, so any number outside 1 to 6 also reads as Sunday.
QString taskWeekdayName(int weekday)
{
    switch (weekday) {
    case 1:
        return QStringLiteral("Pazartesi");
    case 2:
        return QStringLiteral("Salı");
    case 3:
        return QStringLiteral("Çarşamba");
    case 4:
        return QStringLiteral("Perşembe");
    case 5:
        return QStringLiteral("Cuma");
    case 6:
        return QStringLiteral("Cumartesi");
    default:
        return QStringLiteral("Pazar");
    }
}

QString PharmacyTask::repeatLabel() const
{
    switch (repeat) {
    case TaskRepeat::weekly:
        return QStringLiteral("Her ") + taskWeekdayName(weekday);
    case TaskRepeat::monthly:
        // "Her ayın 1'i", "Her ayın 2'si", "Her ayın 10'u".
        return QStringLiteral("Her ayın ") + withNumberSuffix(QString::number(monthDay), NumberSuffix::possessive);
    case TaskRepeat::once:
        if (onDate) {
            const QDate d = onDate->date();
            // Day and month are not padded: 5 March 2026 gives "Yalnız 5.3.2026".
            return QStringLiteral("Yalnız %1.%2.%3").arg(d.day()).arg(d.month()).arg(d.year());
        }
        // A one-time task without a date gets the general label.
        return taskRepeatLabelOf(TaskRepeat::once);
    case TaskRepeat::daily:
    case TaskRepeat::workdays:
        break;
    }
    return taskRepeatLabelOf(repeat);
}

Record PharmacyTask::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["title"] = title.toStdString();
    map["note"] = note.toStdString();
    map["repeat"] = taskRepeatName(repeat).toStdString();
    map["time"] = taskTimeName(time).toStdString();
    // Weekday, month day and date are written whatever the repeat kind, so the values a kind does
    // not use survive saving.
    map["weekday"] = weekday;
    map["monthDay"] = monthDay;
    map["onDate"] = onDate ? Record(fields::isoText(*onDate).toStdString()) : Record(nullptr);
    map["active"] = active;
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

namespace {

// A date-time text that must parse; RecordTypeError otherwise.
QDateTime strictDate(const QString& text, const char* key)
{
    const QDateTime parsed = fields::parseIso(text);
    // Unlike office::optDate, which turns an unparsable date into nothing, this raises an error,
    // so the record is not decoded with a made-up date.
    if (!parsed.isValid())
        throw RecordTypeError(QStringLiteral("Alan \"%1\" tarih değil.").arg(QString::fromUtf8(key)));
    return parsed;
}

} // namespace

PharmacyTask PharmacyTask::fromMap(const Record& map)
{
    PharmacyTask t;
    t.id = fields::requireText(map, "id");
    t.title = fields::optText(map, "title").value_or(QString());
    t.note = fields::optText(map, "note").value_or(QString());
    t.repeat = taskRepeatFromString(fields::optText(map, "repeat"));
    t.time = taskTimeFromString(fields::optText(map, "time"));
    t.weekday = fields::intOr(map, "weekday", 1);
    t.monthDay = fields::intOr(map, "monthDay", 1);
    // A missing or null date is accepted and leaves the field empty; text that is present must
    // parse.
    if (const std::optional<QString> on = fields::optText(map, "onDate"))
        t.onDate = strictDate(*on, "onDate");
    t.active = fields::boolOr(map, "active", true);
    // Required as well as strict: without a creation date the record does not decode.
    t.createdAt = strictDate(fields::requireText(map, "createdAt"), "createdAt");
    return t;
}

bool taskDueOn(const PharmacyTask& task, const QDateTime& date)
{
    // An inactive task is never due, whatever its repeat kind.
    if (!task.active)
        return false;
    const QDate day = date.date();
    switch (task.repeat) {
    case TaskRepeat::daily:
        return true;
    case TaskRepeat::workdays:
        return day.dayOfWeek() != 7;
    case TaskRepeat::weekly:
        return day.dayOfWeek() == task.weekday;
    case TaskRepeat::monthly:
        // A month day beyond the month's end moves to its last day: 31 is due on 30 April and on
        // 28 February 2026, so the task is not left out in short months.
        return day.day() == std::min(task.monthDay, day.daysInMonth());
    case TaskRepeat::once:
        // The time of day is ignored on both sides. Without a date the task is never due.
        return task.onDate && task.onDate->date() == day;
    }
    return false;
}

bool taskListsBefore(const PharmacyTask& a, const PharmacyTask& b)
{
    // Slots are ordered by their enum values, so reordering the enumerators would reorder the
    // daily list.
    if (a.time != b.time)
        return int(a.time) < int(b.time);
    // Within a slot the lower-cased titles are compared by code unit, not by Turkish alphabetical
    // order.
    return a.title.toLower() < b.title.toLower();
}

std::vector<PharmacyTask> tasksForDay(const std::vector<PharmacyTask>& tasks, const QDateTime& date)
{
    std::vector<PharmacyTask> due;
    for (const PharmacyTask& t : tasks)
        if (taskDueOn(t, date))
            due.push_back(t);
    // The due tasks are copies, so sorting leaves the caller's list as it was; tasks equal in slot
    // and title keep their given order.
    std::stable_sort(due.begin(), due.end(), taskListsBefore);
    return due;
}

} // namespace rudo
