#pragma once
// What the reminder screens share: the screen a reminder opens, chosen by the
// start of its id, the guarded read of the reminders, and the bell's count.
#include "personal/reminder_service.h"
#include "widgets/page_builders.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

class QLabel;
class QWidget;

namespace rudo {

// The builder of the module screen that owns the reminder's record; empty for
// the kinds that open nothing (insurance, official documents, tax calendar).
PageBuilder reminderTarget(const QString& reminderId);

// Whether the current user may see the personal records.
bool personalRecordsAvailable();
// "Bu bölüm için giriş yapmanız gerekiyor."
QString personalLoginText();

// The current reminders, or the text to show in their place when they cannot
// be read ("Hatırlatmalar okunamadı: " and the masked error, also recorded
// under `where`).
std::variant<std::vector<ReminderEntry>, QString> loadReminders(const QString& where);

// What a list or a count of the reminders drawn from the boxes
// (ReminderService::sourceBoxes) says while some of them are locked: which sections'
// reminders it lacks ("… kayıtları açılamadığı için hatırlatmaları bu listede
// yok") and that the records were not deleted. Empty while none is locked.
QString missingRemindersText(const QStringList& boxes);

// Shows the reminder count on the bell's badge, or, while `missing` says
// which reminders are missing, the lock in its place (a smaller count would
// pass for the whole) and that text in the bell's tooltip.
void showBellCount(QWidget* bell, QLabel* badge, QLabel* lock, int count, const QString& missing);
// Puts the bell's badges at its top right corner (again after it resized).
void placeBellBadges(QWidget* bell, QLabel* badge, QLabel* lock);

} // namespace rudo
