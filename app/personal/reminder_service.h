#pragma once
// The reminders gathered from the personal, finance and office records (their
// modules are not built yet: nothing is collected).
#include <QColor>
#include <QString>

#include <vector>

namespace rudo {

struct ReminderEntry {
    QString icon;    // a Material glyph name
    QColor color;
    QString message; // one line
};

class ReminderService {
public:
    // The number of current reminder entries (hidden ones included).
    int activeCount() const;
    // The current entries meant for the home screen, in collection order.
    std::vector<ReminderEntry> collectForDashboard() const;
};

} // namespace rudo
