/*
 * Converts a card to its stored record and back, and derives its dates from the two day numbers.
 * Paid status is not stored as a flag: it is worked out by comparing the last paid cycle key with
 * the key of the next due date, so it lapses by itself when that date moves to another month.
 */
#include "finance/credit_card.h"

#include "core/record_fields.h"
#include "core/tr_date.h"
#include "finance/month_key.h"

namespace rudo {

Record CreditCard::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["bankId"] = bankId.toStdString();
    map["bankNameFallback"] = bankNameFallback.toStdString();
    map["last4Digits"] = last4Digits.toStdString();
    map["statementDay"] = statementDay;
    map["dueDay"] = dueDay;
    map["lastPaidCycleKey"] = fields::textOrNull(lastPaidCycleKey);
    // A missing amount is written as null, which keeps it apart from an amount of 0.
    map["statementAmount"] = statementAmount ? Record(*statementAmount) : Record(nullptr);
    map["includeInTotal"] = includeInTotal;
    map["isBusiness"] = isBusiness;
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

CreditCard CreditCard::fromMap(const Record& map)
{
    CreditCard c;
    c.id = fields::requireText(map, "id");
    c.bankId = fields::optText(map, "bankId").value_or(QString());
    c.bankNameFallback = fields::optText(map, "bankNameFallback").value_or(QString());
    c.last4Digits = fields::optText(map, "last4Digits").value_or(QStringLiteral("0000"));
    c.statementDay = fields::intOr(map, "statementDay", 1);
    c.dueDay = fields::intOr(map, "dueDay", 1);
    c.lastPaidCycleKey = fields::optText(map, "lastPaidCycleKey");
    c.statementAmount = fields::optNumber(map, "statementAmount");
    c.includeInTotal = fields::boolOr(map, "includeInTotal", false);
    c.isBusiness = fields::boolOr(map, "isBusiness", false);
    c.createdAt = fields::optDateTime(map, "createdAt").value_or(TrClock::now());
    return c;
}

QDateTime CreditCard::nextDueDate() const { return nextOccurrenceOfDay(dueDay); }

QDateTime CreditCard::nextStatementDate() const { return nextOccurrenceOfDay(statementDay); }

QString CreditCard::currentDueCycleKey() const { return monthKey(nextDueDate()); }

// An empty optional equals no key, so a card never marked is unpaid. With due day 5, a mark made
// on 3 March holds through 5 March and lapses on the 6th.
bool CreditCard::isPaidForCurrentCycle() const { return lastPaidCycleKey == currentDueCycleKey(); }

} // namespace rudo
