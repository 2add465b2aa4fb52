#pragma once
// How close a deadline is, as the lists' deadline chips show it: a colour and
// a text from the calendar days left (daysBetween from now to the date).
#include <QColor>
#include <QDateTime>
#include <QString>

namespace rudo {

inline const QColor kDeadlineRed(0xE5, 0x39, 0x35);    // overdue or within the critical days
inline const QColor kDeadlineOrange(0xFB, 0x8C, 0x00); // within the warning days
inline const QColor kDeadlineGreen(0x43, 0xA0, 0x47);  // further away

struct DeadlineStatus {
    QColor color;
    QString text;

    friend bool operator==(const DeadlineStatus&, const DeadlineStatus&) = default;
};

// With d the calendar days from now (TrClock) to the date:
//   d < 0                      red    "Süresi geçti (<-d> gün önce)"
//   d = 0                      red    "Bugün"
//   0 < d <= criticalDays      red    "<d> gün kaldı"
//   criticalDays < d <= warnDays orange "<d> gün kaldı"
//   d > warnDays               green  "<d> gün kaldı"
// The lists' limits (warn, critical): 30 and 7 for calibrations, official
// documents and vehicles; 15 and 5 for fire extinguishers; 14 and 3 for the
// tax calendar. The order is the same as DeadlineChip's.
DeadlineStatus deadlineStatus(const QDateTime& date, int warnDays, int criticalDays);

} // namespace rudo
