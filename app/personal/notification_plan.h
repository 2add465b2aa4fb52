#pragma once
// The plan of the reminder notifications: which notifications one reminder
// gives ("lead3" three days ahead and "due" on the day, or a single "now"),
// when each fires (09:00 on its day, or 5 s from now once that has passed),
// and the stable notification ids. Pure functions; "now" is passed in.
#include "personal/reminder_service.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace rudo {

struct PlannedNotification {
    QString kind; // "lead3", "due" or "now"
    QString title;
    QString body;
    QDateTime date; // the day it is for, local midnight

    // Diagnostics for tests only (it holds the body): "due@2026-03-20: …".
    QString toString() const;
    friend bool operator==(const PlannedNotification&, const PlannedNotification&) = default;
};

// More than three days ahead: "lead3" (subtitle + ": 3 gün kaldı.", three
// calendar days before the day) and "due" (subtitle + ": bugün.", on the day);
// otherwise, overdue included, one "now" with the full message on the day.
// Every one titled with the module.
std::vector<PlannedNotification> planReminderNotifications(const ReminderEntry& entry, const QDateTime& now);

// 09:00 local time on the planned day; now + 5 s when that moment is not after now.
QDateTime notificationFireTime(const QDateTime& plannedDate, const QDateTime& now);

// Jenkins' one-at-a-time hash over the UTF-16 code units, cut to 30 bits, 0
// becoming 1 ("abc" gives 756227931).
int notificationIdHash(const QString& text);
// The id of one notification of a reminder: the hash of id + "#" + kind.
int reminderNotificationId(const QString& reminderId, const QString& kind);

// The daily stock-expiry summary's fixed id and title.
inline constexpr int kExpirySummaryNotificationId = 5458772;
inline const QString kExpirySummaryTitle = QStringLiteral("SKT / Stok Takibi");

} // namespace rudo
