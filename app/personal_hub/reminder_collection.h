#pragma once
// The reminder collector: every reminder that the personal, finance and office
// records warrant at a moment, read afresh from their repositories on each call.
// The shell installs it as the source of ReminderService (installReminderSource),
// which every consumer calls.
#include "personal/reminder_service.h"

#include <QDateTime>
#include <QStringList>

#include <vector>

namespace rudo {

// The entries for `now`: the kinds in their fixed order, each record inside its
// window, showOnDashboard from the dashboard-hidden set, sorted by urgency and
// date. A record box that is not open throws StorageError; records that do not
// decode give no entry.
std::vector<ReminderEntry> collectReminders(const QDateTime& now);

// The boxes whose records give the reminders whose ids start with one of the
// prefixes (a hub tile's "kkart_", or "randevu_" and "doktor_"), each once, in
// the order they are collected; every box the collector reads them from when
// no prefix is given. While one is locked, its reminders are missing.
QStringList reminderBoxes(const QStringList& idPrefixes = {});

// ReminderService::setSource(collectReminders, reminderBoxes).
void installReminderSource();

} // namespace rudo
