/*
 * Splits the span between two dates into completed months and leftover days. The month count is
 * first estimated from year and month alone, then corrected by stepping from the birth date with
 * clamping; years, months and days all derive from that corrected count.
 */
#include "calculators/clinical_age.h"

#include "core/app_errors.h"
#include "core/tr_date.h"

#include <algorithm>

namespace rudo {
namespace {

qint64 calendarDays(const QDate& from, const QDate& to) { return daysBetween(from.startOfDay(), to.startOfDay()); }

} // namespace

QString ClinicalAge::text() const
{
    return QString::number(years) + QStringLiteral(" Yıl, ") + QString::number(months) + QStringLiteral(" Ay, ")
           + QString::number(days) + QStringLiteral(" Gün");
}

int daysInMonth(int year, int month)
{
    // The day before the first day of the following month.
    const int nextYear = month == 12 ? year + 1 : year;
    // December needs the step into January of the next year, since QDate has no month 13.
    const int nextMonth = month == 12 ? 1 : month + 1;
    return QDate(nextYear, nextMonth, 1).addDays(-1).day();
}

QDate addMonthsClamped(const QDate& date, int months)
{
    const int index = date.year() * 12 + (date.month() - 1) + months;
    // Floor division keeps a negative index in the right year.
    const int year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    // For 31 January 2023 plus 1 month, index is 24277, which gives year 2023 and month 2; the day
    // is then cut from 31 to 28.
    const int month = index - year * 12 + 1;
    return QDate(year, month, std::min(date.day(), daysInMonth(year, month)));
}

ClinicalAge calculateClinicalAge(const QDate& birthDate, const QDate& measurementDate)
{
    if (measurementDate < birthDate)
        throw ArgumentError(QStringLiteral("Ölçüm tarihi doğum tarihinden önce olamaz."));
    int totalMonths = (measurementDate.year() - birthDate.year()) * 12 + (measurementDate.month() - birthDate.month());
    // One step back is enough, because the date then falls in the month before the measurement.
    // From 31 January to 1 March 2023 the estimate of 2 gives 31 March, so it drops to 1.
    if (addMonthsClamped(birthDate, totalMonths) > measurementDate)
        --totalMonths;
    ClinicalAge age;
    age.totalMonths = totalMonths;
    age.years = totalMonths / 12;
    age.months = totalMonths % 12;
    // Counted from the birth date moved in a single step, so clamping doesn't accumulate. In the
    // same example the anchor is 28 February, leaving 1 day.
    age.days = int(calendarDays(addMonthsClamped(birthDate, totalMonths), measurementDate));
    age.totalDays = calendarDays(birthDate, measurementDate);
    return age;
}

} // namespace rudo
