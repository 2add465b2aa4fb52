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
#include <QStringList>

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
// The boxes the source draws the reminders from whose ids start with one of
// the prefixes (every box it reads for none).
using ReminderSourceBoxes = std::function<QStringList(const QStringList& idPrefixes)>;

class ReminderService {
public:
    // Installs (or, empty, removes) the source of every ReminderService and
    // what it tells of its boxes; the ServiceRegistry's reset removes both.
    static void setSource(ReminderSource source, ReminderSourceBoxes boxes = {});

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
    // The boxes the entries whose ids start with one of the prefixes are read
    // from (every box of the source for none): while one of them is locked,
    // its entries are missing. None while the source tells none.
    QStringList sourceBoxes(const QStringList& idPrefixes = {}) const;
};

// Sorts by urgency rank, then by date (earlier first); stable.
void sortReminders(std::vector<ReminderEntry>& entries);

} // namespace rudo
