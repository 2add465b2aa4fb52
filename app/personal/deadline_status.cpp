/*
 * Turns the calendar days left into a chip's colour and text, testing from overdue to far away so
 * that the first matching limit wins.
 */
#include "personal/deadline_status.h"

#include "core/tr_date.h"

namespace rudo {

DeadlineStatus deadlineStatus(const QDateTime& date, int warnDays, int criticalDays)
{
    const qint64 d = daysBetween(TrClock::now(), date);
    if (d < 0)
        return {kDeadlineRed, QStringLiteral("Süresi geçti (%1 gün önce)").arg(-d)};
    if (d == 0)
        return {kDeadlineRed, QStringLiteral("Bugün")};
    const QString text = QStringLiteral("%1 gün kaldı").arg(d);
    // Tested before warnDays: with limits 30 and 7, 5 days left is red, 20 orange and 31 green.
    if (d <= criticalDays)
        return {kDeadlineRed, text};
    if (d <= warnDays)
        return {kDeadlineOrange, text};
    return {kDeadlineGreen, text};
}

} // namespace rudo
