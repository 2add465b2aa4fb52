#pragma once
// One recurring filing of the tax calendar (box be_tax_deadlines): a day of the
// month in a set of months. The dates are general information that the user
// confirms with their accountant.
#include "core/record.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

struct TaxDeadlineItem {
    QString id;
    QString title;
    std::vector<int> monthsDue; // 1 = January … 12 = December, ascending
    int dayOfMonth = 1;         // 1 to 31; a day the month lacks is its last day
    std::optional<QString> note;
    std::optional<QString> lastCompletedCycleKey; // the cycle last marked as done
    QDateTime createdAt;

    // All seven keys, nulls included.
    Record toMap() const;
    // "id" must be a text; missing values: "", [], 1, null, null, now. Every
    // month is read as a number truncated to a whole number, and the list is
    // sorted; a month that is not a number (or any wrong kind) raises
    // RecordTypeError.
    static TaxDeadlineItem fromMap(const Record& map);

    // The first date on or after the calendar day of `from` (now when absent,
    // TrClock) whose month is due: the thirteen months from that day's month
    // are tried in turn; when none qualifies (no month, or only months outside
    // 1 to 12), the first month of the list (or the start's month) of the next
    // year. Days are clamped to the month's length.
    QDateTime nextOccurrence(const std::optional<QDateTime>& from = std::nullopt) const;
    // The month key of nextOccurrence from now ("2025-07").
    QString currentCycleKey() const;
    bool isCompletedForCurrentCycle() const;
};

} // namespace rudo
