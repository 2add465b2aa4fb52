#pragma once
// The reminders kept off the home dashboard: box be_dashboard_hidden_reminders,
// key = reminder id (as the reminder collection forms it), value = true. A
// reminder is hidden exactly when its id is a key of the box; the reminders
// screens, the counts and the notifications still see it. Ids of deleted
// records may stay and are harmless.
#include <QString>
#include <QStringList>

namespace rudo {

class DashboardVisibilityRepository {
public:
    // Whether the id is a key of the box; no while the box is locked or closed.
    bool isHidden(const QString& reminderId) const;
    // Hidden puts id -> true; not hidden deletes the key (nothing is written
    // when it is not there). StorageError when a write fails or the box is
    // locked or closed.
    void setHidden(const QString& reminderId, bool hidden) const;
    // setHidden for each id in turn.
    void setHiddenForIds(const QStringList& reminderIds, bool hidden) const;
};

// What a record form does after a successful save with its switch's value:
// hides every id of the record when show is false, unhides every one when true.
void applyDashboardVisibility(const QStringList& reminderIds, bool show);

} // namespace rudo
