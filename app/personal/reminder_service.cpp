/*
 * Forwards reminder requests to one installed source that all ReminderService objects share.
 * collect passes on the source's entries in the order they come and lets its errors through; the
 * badge count and the dashboard list build on collect and turn a StorageError into zero or an
 * empty list.
 */
#include "personal/reminder_service.h"

#include "core/service_registry.h"
#include "core/storage_error.h"

#include <algorithm>

namespace rudo {
namespace {

struct InstalledSource {
    ReminderSource entries;
    ReminderSourceBoxes boxes;
};

InstalledSource& installedSource()
{
    // The first call also registers the reset, once per process. The reset assigns an empty pair,
    // so the entry function and the box function go together.
    static InstalledSource source;
    static const bool registered = [] {
        ServiceRegistry::add(QStringLiteral("ReminderService.source"), [] { source = {}; });
        return true;
    }();
    (void)registered;
    return source;
}

} // namespace

void ReminderService::setSource(ReminderSource source, ReminderSourceBoxes boxes)
{
    installedSource() = {std::move(source), std::move(boxes)};
}

std::vector<ReminderEntry> ReminderService::collect(const QDateTime& now) const
{
    const ReminderSource& source = installedSource().entries;
    if (!source)
        return {};
    return source(now);
}

QStringList ReminderService::sourceBoxes(const QStringList& idPrefixes) const
{
    const ReminderSourceBoxes& boxes = installedSource().boxes;
    return boxes ? boxes(idPrefixes) : QStringList();
}

int ReminderService::activeCount() const
{
    // The home badge must not fail its screen: unreadable records count nothing.
    try {
        return static_cast<int>(collect().size());
    } catch (const StorageError&) {
        return 0;
    }
}

std::vector<ReminderEntry> ReminderService::collectForDashboard() const
{
    std::vector<ReminderEntry> shown;
    try {
        // collect finishes before the loop starts, so a failure leaves no half-filled list. The
        // entries belong to this temporary list and can be moved out.
        for (ReminderEntry& entry : collect())
            if (entry.showOnDashboard)
                shown.push_back(std::move(entry));
    } catch (const StorageError&) {
        return {};
    }
    return shown;
}

void sortReminders(std::vector<ReminderEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const ReminderEntry& a, const ReminderEntry& b) {
        // The enum values are the ranks: overdue 3 May, today 5 May and overdue 1 May sort as 1,
        // 3, 5 May.
        if (a.urgency != b.urgency)
            return static_cast<int>(a.urgency) < static_cast<int>(b.urgency);
        return a.date < b.date;
    });
}

} // namespace rudo
