/*
 * Stores cards in one box and lists them by their next due date. The box is read again for each
 * list and total, and every change writes the whole card under its id.
 */
#include "finance/credit_card_repository.h"

#include "core/record_time.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"

#include <algorithm>

namespace rudo {

CreditCardRepository::CreditCardRepository() : m_box(kCreditCardsBox) {}

std::vector<CreditCard> CreditCardRepository::all() const
{
    auto list = m_box.decodeAll<CreditCard>(CreditCard::fromMap);
    // The due dates are worked out once per card before sorting, so the comparisons do not read
    // the clock.
    std::vector<std::pair<QDateTime, CreditCard>> keyed;
    keyed.reserve(list.size());
    for (CreditCard& c : list) {
        // Must run before the next line moves the card away.
        QDateTime due = c.nextDueDate();
        keyed.emplace_back(std::move(due), std::move(c));
    }
    // Stable, so cards due on the same date keep the order in which they were decoded.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    list.clear();
    for (auto& entry : keyed)
        list.push_back(std::move(entry.second));
    return list;
}

// lastPaidCycleKey is left empty, so a new card starts as unpaid.
CreditCard CreditCardRepository::add(const NewCreditCard& input) const
{
    CreditCard c;
    c.id = newRecordId();
    c.bankId = input.bankId;
    c.bankNameFallback = input.bankName;
    c.last4Digits = input.last4Digits;
    c.statementDay = input.statementDay;
    c.dueDay = input.dueDay;
    c.statementAmount = input.statementAmount;
    c.includeInTotal = input.includeInTotal;
    c.isBusiness = input.isBusiness;
    c.createdAt = TrClock::now();
    m_box.put(c.id, c.toMap());
    return c;
}

void CreditCardRepository::update(const CreditCard& card) const { m_box.put(card.id, card.toMap()); }

void CreditCardRepository::remove(const QString& id) const { m_box.remove(id); }

// Changes the caller's card and stores all of it, including other edits not yet saved.
void CreditCardRepository::markPaidCurrentCycle(CreditCard& card) const
{
    card.lastPaidCycleKey = card.currentDueCycleKey();
    update(card);
}

void CreditCardRepository::markUnpaidCurrentCycle(CreditCard& card) const
{
    card.lastPaidCycleKey.reset();
    update(card);
}

double CreditCardRepository::totalIncludedAmount() const
{
    double total = 0;
    // A card counts only with both the flag and an amount; whether it is paid makes no difference.
    for (const CreditCard& c : all())
        if (c.includeInTotal && c.statementAmount)
            total += *c.statementAmount;
    return total;
}

} // namespace rudo
