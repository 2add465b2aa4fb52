/*
 * Checks the inputs of an ovulation calendar, projects three cycles from them and formats dates
 * for display. Callers run validateOvulationInput first, since ovulationCycles computes with
 * whatever it is given.
 */
#include "calculators/ovulation.h"

#include "core/tr_date.h"

namespace rudo {
namespace {

QDateTime midnight(const QDate& date) { return QDateTime(date, QTime(0, 0)); }

} // namespace

std::optional<QString> validateOvulationInput(int cycleLength, const QDate& lastPeriod, int lutealDays,
                                              const QDateTime& today)
{
    if (lastPeriod > today.date())
        return QStringLiteral("Son adet tarihi gelecekte olamaz.");
    if (daysBetween(midnight(lastPeriod), today) > 365)
        return QStringLiteral("Son adet tarihi bir yıldan eski; güncel bir tarih girin.");
    if (cycleLength < 21 || cycleLength > 45)
        return QStringLiteral("Döngü uzunluğu 21-45 gün arasında olmalı.");
    if (lutealDays < 10 || lutealDays > 16)
        return QStringLiteral("Luteal faz 10-16 gün arasında olmalı.");
    // Within the ranges above this stops only a cycle of 21 with a luteal phase of 16, where the
    // fertile window would open on the first day of the period.
    if (lutealDays >= cycleLength - 5)
        return QStringLiteral("Luteal faz, döngü uzunluğundan en az 6 gün kısa olmalı.");
    return std::nullopt;
}

QList<OvulationCycle> ovulationCycles(int cycleLength, const QDate& lastPeriod, int lutealDays)
{
    QList<OvulationCycle> cycles;
    for (int i = 0; i < 3; ++i) {
        OvulationCycle c;
        // Counted from the last period each time. With 28 and 14 days from 1 March, the next
        // period is 29 March, ovulation 15 March (cycle day 15) and the fertile window 10 to 15
        // March.
        c.periodStart = lastPeriod.addDays(qint64(i) * cycleLength);
        c.nextPeriod = c.periodStart.addDays(cycleLength);
        c.ovulation = c.nextPeriod.addDays(-lutealDays);
        c.fertileStart = c.ovulation.addDays(-5);
        c.fertileEnd = c.ovulation;
        c.peakStart = c.ovulation.addDays(-2);
        c.dueDate = c.ovulation.addDays(266);
        c.ovulationCycleDay = cycleLength - lutealDays + 1;
        cycles << c;
    }
    return cycles;
}

QString dayRange(const QDate& from, const QDate& to)
{
    // The year is compared too, so the same month of two different years is not shortened to one
    // month name.
    if (from.year() == to.year() && from.month() == to.month())
        return QString::number(from.day()) + QChar(0x2013) + QString::number(to.day()) + QLatin1Char(' ')
               + trMonthName(from.month());
    return formatDayMonth(midnight(from)) + QStringLiteral(" \u2013 ") + formatDayMonth(midnight(to));
}

QString dayLong(const QDate& date)
{
    return trWeekdayName(midnight(date)) + QStringLiteral(", ") + formatDateLong(midnight(date));
}

} // namespace rudo
