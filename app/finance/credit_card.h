#pragma once
// The credit cards of the pharmacy and the household (box be_credit_cards):
// bank, the last four digits, statement and due days, an optional estimated
// statement amount. Nothing else of a card is stored. A day a month lacks
// (29 to 31) stands for that month's last day.
#include "core/record.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

struct CreditCard {
    QString id;
    QString bankId;
    QString bankNameFallback;                // the bank's name when the card was last saved: its display name
    QString last4Digits;                     // as typed (trimmed)
    int statementDay = 1;                    // 1 to 31
    int dueDay = 1;                          // 1 to 31
    std::optional<QString> lastPaidCycleKey; // the due-cycle key last marked as paid
    std::optional<double> statementAmount;   // estimated, lira
    bool includeInTotal = false;             // counted in the hubs' general total
    bool isBusiness = false;                 // the pharmacy's card, else personal
    QDateTime createdAt;

    // The eleven keys in this order, nulls written as nulls.
    Record toMap() const;
    // "id" must be a text; missing values: "", "", "0000", 1, 1, null, null,
    // false, false, now. A wrong kind raises RecordTypeError.
    static CreditCard fromMap(const Record& map);

    // The due day this month when it is today or later, otherwise next month's
    // (clamped to the month's length; today from TrClock).
    QDateTime nextDueDate() const;
    QDateTime nextStatementDate() const;
    // The month key of nextDueDate: with due day 5 this month's up to the 5th,
    // next month's from the 6th on.
    QString currentDueCycleKey() const;
    // Marked paid for the due cycle of nextDueDate. A card is never overdue: a
    // mark made after the due day covers the next month's statement.
    bool isPaidForCurrentCycle() const;
};

} // namespace rudo
