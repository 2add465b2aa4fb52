/*
 * Turns a reminder into dated notifications, and those into fire moments and ids. The caller
 * passes the same now to the plan and to the fire time, so both judge by one moment.
 */
#include "personal/notification_plan.h"

namespace rudo {

QString PlannedNotification::toString() const
{
    return kind + QLatin1Char('@') + date.toString(Qt::ISODate).left(10) + QStringLiteral(": ") + body;
}

std::vector<PlannedNotification> planReminderNotifications(const ReminderEntry& entry, const QDateTime& now)
{
    const QDateTime day = dateOnly(entry.date);
    // A reminder for 20 March seen on 10 March gives lead3 on 17 March and due on 20 March.
    if (daysBetween(now, entry.date) > 3)
        return {
            {QStringLiteral("lead3"), entry.module, entry.subtitle + QStringLiteral(": 3 gün kaldı."),
             day.date().addDays(-3).startOfDay()},
            {QStringLiteral("due"), entry.module, entry.subtitle + QStringLiteral(": bugün."), day},
        };
    return {{QStringLiteral("now"), entry.module, entry.message, day}};
}

QDateTime notificationFireTime(const QDateTime& plannedDate, const QDateTime& now)
{
    const QDateTime at(plannedDate.date(), QTime(9, 0));
    // At exactly 09:00 the moment no longer counts as ahead, so it becomes 09:00:05.
    return at > now ? at : now.addSecs(5);
}

int notificationIdHash(const QString& text)
{
    quint32 h = 0;
    for (const QChar c : text) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    // Thirty bits keep the id positive as an int.
    h &= 0x3FFFFFFFu;
    return h == 0 ? 1 : static_cast<int>(h);
}

int reminderNotificationId(const QString& reminderId, const QString& kind)
{
    return notificationIdHash(reminderId + QLatin1Char('#') + kind);
}

} // namespace rudo
