/*
 * Stores hidden reminders as keys of a box, where only a key's presence counts and its value is
 * not read back. The bulk setter and the form helper both end in setHidden, the helper inverting
 * its show flag on the way.
 */
#include "personal/dashboard_visibility_repository.h"

#include "personal/personal_record_boxes.h"
#include "personal/record_box.h"

namespace rudo {

bool DashboardVisibilityRepository::isHidden(const QString& reminderId) const
{
    const RecordBox box(kDashboardHiddenRemindersBox);
    return box.isOpen() && box.contains(reminderId);
}

void DashboardVisibilityRepository::setHidden(const QString& reminderId, bool hidden) const
{
    const RecordBox box(kDashboardHiddenRemindersBox);
    // On a locked box remove is still called, so the refusal reaches the caller instead of passing
    // as done.
    if (hidden)
        box.put(reminderId, Record(true));
    else if (box.isLocked() || box.contains(reminderId))
        box.remove(reminderId);
}

void DashboardVisibilityRepository::setHiddenForIds(const QStringList& reminderIds, bool hidden) const
{
    for (const QString& id : reminderIds)
        setHidden(id, hidden);
}

void applyDashboardVisibility(const QStringList& reminderIds, bool show)
{
    DashboardVisibilityRepository().setHiddenForIds(reminderIds, !show);
}

} // namespace rudo
