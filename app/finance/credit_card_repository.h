#pragma once
// The stored credit cards (box be_credit_cards). Stateless; every write throws
// StorageError on failure (also for a box locked in this session).
#include "finance/credit_card.h"
#include "personal/record_box.h"

namespace rudo {

// What add needs; the caller has validated it.
struct NewCreditCard {
    QString bankId;
    QString bankName; // stored as bankNameFallback
    int dueDay = 1;
    bool includeInTotal = false;
    bool isBusiness = false;
    QString last4Digits;
    std::optional<double> statementAmount;
    int statementDay = 1;
};

class CreditCardRepository {
public:
    CreditCardRepository();

    // Every readable card, the soonest next due date first.
    std::vector<CreditCard> all() const;
    // Stores a new card: a new id, no paid cycle, createdAt now.
    CreditCard add(const NewCreditCard& input) const;
    void update(const CreditCard& card) const;
    void remove(const QString& id) const;
    // lastPaidCycleKey = the card's current due-cycle key, then update.
    void markPaidCurrentCycle(CreditCard& card) const;
    // lastPaidCycleKey = none, then update.
    void markUnpaidCurrentCycle(CreditCard& card) const;
    // The statement amounts of the cards (business ones too) counted in the
    // total that have one; 0 when none.
    double totalIncludedAmount() const;

private:
    RecordBox m_box;
};

} // namespace rudo
