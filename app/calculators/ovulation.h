#pragma once
// The ovulation calendar: from the first day of the last period, the average
// cycle length and the luteal phase, the next three cycles with their
// ovulation day, fertile window, expected period and due date. Calendar
// arithmetic only; nothing is stored.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace rudo {

struct OvulationCycle {
    QDate periodStart;     // first day of this cycle's period
    QDate ovulation;       // nextPeriod − luteal days
    QDate fertileStart;    // ovulation − 5 days
    QDate fertileEnd;      // the ovulation day itself
    QDate peakStart;       // ovulation − 2 days, first of the most fertile days
    QDate nextPeriod;      // periodStart + cycle length
    QDate dueDate;         // ovulation + 266 days
    int ovulationCycleDay; // cycle length − luteal days + 1 (day 1: first day of the period)
};

inline constexpr int kOvulationDefaultCycle = 28;
inline constexpr int kOvulationDefaultLuteal = 14;

// The Turkish message of the first failing check, or nothing.
std::optional<QString> validateOvulationInput(int cycleLength, const QDate& lastPeriod, int lutealDays,
                                              const QDateTime& today);

// Exactly three cycles, the first beginning on the last period. No checks:
// callers validate first.
QList<OvulationCycle> ovulationCycles(int cycleLength, const QDate& lastPeriod, int lutealDays);

// "10–15 Mart" within one month, "29 Mart – 3 Nisan" across months (en dash).
QString dayRange(const QDate& from, const QDate& to);
// "Cumartesi, 15 Mart 2025".
QString dayLong(const QDate& date);

} // namespace rudo
