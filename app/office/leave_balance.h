#pragma once
// A staff member's annual-leave balance at a day: what each completed service
// year earned, what was used in the current service year and before it, what
// is booked for later, what carries over and when the next year falls due.
#include <QDateTime>

#include <optional>
#include <vector>

namespace rudo {

// The n-th anniversary of the hire date, the day clamped to the month
// (a 29 February hire: 28 February in common years).
QDateTime serviceAnniversary(const QDateTime& hireDate, int n);

struct ServiceYearEntitlement {
    QDateTime anniversary;
    int entitledDays = 0;  // the larger of the statutory and the contract days
    int statutoryDays = 0; // after the age floor
};

// One annual leave as counted (its days) and its start.
struct AnnualLeaveEntry {
    int days = 0;
    QDateTime start;
};

struct AnnualLeaveBalance {
    std::vector<ServiceYearEntitlement> serviceYears; // oldest first
    int currentEntitlement = 0;
    int carriedOver = 0; // may be negative
    int usedThisPeriod = 0;
    int earnedTotal = 0;
    int usedTotal = 0;
    int plannedDays = 0;
    int daysIntoServiceYear = 0;
    std::optional<QDateTime> nextAnniversary; // none once a termination date is given
    int nextEntitlement = 0;

    // The anniversary that began the current service year; none before the first.
    std::optional<QDateTime> periodStart() const
    {
        return serviceYears.empty() ? std::nullopt : std::optional<QDateTime>(serviceYears.back().anniversary);
    }
    // currentEntitlement + carriedOver − usedThisPeriod (= earnedTotal − usedTotal);
    // negative for leave taken in advance.
    int remaining() const { return currentEntitlement + carriedOver - usedThisPeriod; }
};

AnnualLeaveBalance computeAnnualLeaveBalance(const std::vector<AnnualLeaveEntry>& annualLeaves, const QDateTime& asOf,
                                             const std::optional<QDateTime>& birthDate, int contractDays,
                                             const QDateTime& hireDate,
                                             const std::optional<QDateTime>& terminationDate);

} // namespace rudo
