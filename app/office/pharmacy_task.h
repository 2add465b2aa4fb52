#pragma once
// The pharmacy's recurring office chores (cold-chain log, cash count,
// narcotics register …): the record, its recurrence and part of the day, the
// recurrence text and the rule that decides on which days a chore is listed.
#include "core/record.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

// In the order every list offers them.
enum class TaskRepeat { daily, workdays, weekly, monthly, once };
// The order of the day's sections, and the first sort key.
enum class TaskTime { morning, day, evening };

inline constexpr TaskRepeat kTaskRepeats[] = {TaskRepeat::daily, TaskRepeat::workdays, TaskRepeat::weekly,
                                              TaskRepeat::monthly, TaskRepeat::once};
inline constexpr TaskTime kTaskTimes[] = {TaskTime::morning, TaskTime::day, TaskTime::evening};

QString taskRepeatName(TaskRepeat repeat);    // "daily" …
QString taskRepeatLabelOf(TaskRepeat repeat); // "Her gün" …
QString taskTimeName(TaskTime time);          // "morning" …
QString taskTimeLabel(TaskTime time);         // "Açılış", "Gün içi", "Kapanış"
// The kind whose stored name equals the text exactly; daily for any other text and none.
TaskRepeat taskRepeatFromString(const std::optional<QString>& text);
// The same over the parts of the day; day for any other text and none.
TaskTime taskTimeFromString(const std::optional<QString>& text);
// The Turkish name of an ISO weekday: 1 "Pazartesi" … 6 "Cumartesi", any other "Pazar".
QString taskWeekdayName(int weekday);

struct PharmacyTask {
    QString id;
    QString title;
    QString note;
    TaskRepeat repeat = TaskRepeat::daily;
    TaskTime time = TaskTime::day;
    int weekday = 1;                 // ISO, read by weekly tasks
    int monthDay = 1;                // read by monthly tasks
    std::optional<QDateTime> onDate; // read by one-time tasks
    bool active = true;
    QDateTime createdAt;

    // "Her Cuma", "Her ayın 25'i", "Yalnız 5.3.2025", "Tek seferlik", or the kind's label.
    QString repeatLabel() const;

    Record toMap() const;
    // "id" must be a text and "createdAt" a date-time text, and an "onDate"
    // text must be a date-time; otherwise, and for a value of the wrong kind,
    // RecordTypeError. Missing values read as a daily, active task of the day
    // section on weekday 1 and month day 1.
    static PharmacyTask fromMap(const Record& map);
};

// Whether the task belongs on the list of the date's calendar day (its time of day never matters).
bool taskDueOn(const PharmacyTask& task, const QDateTime& date);
// The order of the lists: part of the day, then the title lower-cased without
// regard to the locale, code unit by code unit.
bool taskListsBefore(const PharmacyTask& a, const PharmacyTask& b);
// The tasks due on the date's day, in list order; the given list is not changed.
std::vector<PharmacyTask> tasksForDay(const std::vector<PharmacyTask>& tasks, const QDateTime& date);

} // namespace rudo
