#pragma once
// The daily checklist's store: the tasks (box be_pharmacy_tasks, one map per
// id) and the done marks (box be_pharmacy_task_done: per day key such as
// "2025-03-05" the ids marked that day, in marking order). Stateless; writes
// are synchronous and throw StorageError (also for a locked placeholder box).
#include "office/pharmacy_task.h"
#include "personal/record_box.h"

#include <QStringList>

namespace rudo {

struct NewPharmacyTask {
    QString title;
    QString note;
    TaskRepeat repeat = TaskRepeat::daily;
    TaskTime time = TaskTime::day;
    int weekday = 1;
    int monthDay = 1;
    std::optional<QDateTime> onDate;
};

class PharmacyTaskRepository {
public:
    PharmacyTaskRepository();

    // Every readable task, in list order (part of the day, then lower-cased title).
    std::vector<PharmacyTask> all() const;
    // The tasks due on the date's day, in list order.
    std::vector<PharmacyTask> forDay(const QDateTime& date) const;
    // The ids marked done on the date's day; none when the day has no list.
    QStringList doneOn(const QDateTime& date) const;
    // Flips the id's mark for the day (appended when new) and stores the day's
    // list; yields the new list. Read and write follow each other without a wait.
    QStringList toggle(const QString& taskId, const QDateTime& date) const;
    // A new active task (title and note trimmed, new id, createdAt now), stored.
    PharmacyTask add(const NewPharmacyTask& input) const;
    // Stores the task as given.
    void save(const PharmacyTask& task) const;
    // Deletes the task, then its id from every day's list (other ids keep
    // their order; all the changed days in one write).
    void remove(const QString& taskId) const;
    // Adds each suggested task whose lower-cased title no stored task has, in
    // one write; yields how many were added.
    int seedSuggested() const;

    // The sixteen suggested chores, in the order they are added.
    static const std::vector<NewPharmacyTask>& suggestedTasks();

private:
    RecordBox m_tasks;
    RecordBox m_done;
};

} // namespace rudo
