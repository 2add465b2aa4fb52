/*
 * Builds the balance in one pass: first the list of completed service years up to the counted day,
 * then the leave entries sorted into planned, current and earlier use, then the totals. The start
 * of the current service year comes from the last list element, so the list must be complete
 * before the entries are sorted.
 */
#include "office/leave_balance.h"

#include "core/tr_date.h"
#include "office/leave_calculator.h"

#include <algorithm>

namespace rudo {

QDateTime serviceAnniversary(const QDateTime& hireDate, int n)
{
    const QDate hire = hireDate.date();
    return clampedMonthDay(hire.year() + n, hire.month(), hire.day());
}

AnnualLeaveBalance computeAnnualLeaveBalance(const std::vector<AnnualLeaveEntry>& annualLeaves, const QDateTime& asOf,
                                             const std::optional<QDateTime>& birthDate, int contractDays,
                                             const QDateTime& hireDate, const std::optional<QDateTime>& terminationDate)
{
    const QDateTime hire = dateOnly(hireDate);
    QDateTime day = dateOnly(asOf);
    // Nothing is earned after the termination date, so the counted day never lies beyond it.
    if (terminationDate && dateOnly(*terminationDate) < day)
        day = dateOnly(*terminationDate);

    // The age is taken at the anniversary itself, not at the counted day. Someone aged 50 at the
    // third anniversary gets 20 days instead of 14; with 22 contract days the entitlement is 22.
    const auto entitlementFor = [&](int n) {
        ServiceYearEntitlement e;
        e.anniversary = serviceAnniversary(hire, n);
        int statutory = 0;
        if (n >= 1) {
            statutory = n <= 5 ? 14 : n <= 14 ? 20 : 26;
            if (birthDate) {
                const int age = fullYearsBetween(*birthDate, e.anniversary);
                if ((age <= 18 || age >= 50) && statutory < 20)
                    statutory = 20;
            }
        }
        e.statutoryDays = statutory;
        e.entitledDays = std::max(statutory, contractDays);
        return e;
    };

    AnnualLeaveBalance b;
    // An invalid date leaves the balance at its zero defaults, and the loop below needs real dates
    // to reach its end.
    if (!hire.isValid() || !day.isValid())
        return b;
    for (int n = 1;; ++n) {
        if (serviceAnniversary(hire, n) > day)
            break;
        b.serviceYears.push_back(entitlementFor(n));
    }
    const std::optional<QDateTime> periodStart = b.periodStart();

    int usedBefore = 0;
    for (const AnnualLeaveEntry& entry : annualLeaves) {
        const QDateTime start = dateOnly(entry.start);
        // An entry goes whole into one group by its start date, even if the leave runs across an
        // anniversary.
        if (start > day)
            b.plannedDays += entry.days;
        else if (!periodStart || start >= *periodStart)
            b.usedThisPeriod += entry.days;
        else
            usedBefore += entry.days;
    }

    b.currentEntitlement = b.serviceYears.empty() ? 0 : b.serviceYears.back().entitledDays;
    for (const ServiceYearEntitlement& e : b.serviceYears)
        b.earnedTotal += e.entitledDays;

    const QDateTime base = periodStart.value_or(hire);
    b.daysIntoServiceYear = day < base ? 0 : int(daysBetween(base, day));

    if (!terminationDate) {
        const ServiceYearEntitlement next = entitlementFor(int(b.serviceYears.size()) + 1);
        b.nextAnniversary = next.anniversary;
        b.nextEntitlement = next.entitledDays;
    }
    // Hired 1 March 2022, counted on 1 June 2024 with 14 days a year: 28 earned less 14 current
    // less 10 used before leaves 4 carried over.
    b.carriedOver = b.earnedTotal - b.currentEntitlement - usedBefore;
    b.usedTotal = usedBefore + b.usedThisPeriod;
    return b;
}

} // namespace rudo
