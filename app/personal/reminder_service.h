#pragma once
// The reminders of the personal, finance and office records. ReminderService
// is the one door to them for every consumer (the home panel and badge, the
// reminder screens, the notification plan); the entries come from a source
// function that the shell installs at start-up: the collector sits in an area
// above the record modules, which this one may not read. Without a source there
// are no entries.
#include "core/tr_date.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace rudo {

// Sorting ranks them 0, 1, 2.
enum class ReminderUrgency { overdue = 0, today = 1, soon = 2 };

struct ReminderEntry {
    QString id;     // kind prefix + record id ("kkart_…"): the dashboard and notification key
    QString module; // the owning module's title
    QString icon;   // a Material glyph name
    QColor color;
    QString subtitle; // names the record
    QString message;  // the full sentence
    QDateTime date;   // the day or moment the reminder is about
    ReminderUrgency urgency = ReminderUrgency::soon;
    bool showOnDashboard = true; // false when hidden from the home dashboard
};

// Every current entry for `now`, sorted; may throw StorageError.
using ReminderSource = std::function<std::vector<ReminderEntry>(const QDateTime& now)>;

class ReminderService {
public:
    // Installs (or, empty, removes) the source of every ReminderService; the
    // ServiceRegistry's reset removes it.
    static void setSource(ReminderSource source);

    // Every current entry, hidden ones included, overdue first, then today, then
    // soon, each group earliest first. A record box that is not open throws
    // StorageError.
    std::vector<ReminderEntry> collect(const QDateTime& now = TrClock::now()) const;
    // The number of entries of collect (hidden ones included); 0 when the
    // records cannot be read.
    int activeCount() const;
    // The entries of collect shown on the home dashboard, in the same order;
    // none when the records cannot be read.
    std::vector<ReminderEntry> collectForDashboard() const;
};

// Sorts by urgency rank, then by date (earlier first); stable.
void sortReminders(std::vector<ReminderEntry>& entries);

} // namespace rudo
