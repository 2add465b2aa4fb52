#pragma once
// The stored investments (box be_investments). Stateless; every write throws
// StorageError on failure (also for a box locked in this session).
#include "finance/investment.h"
#include "personal/record_box.h"

#include <vector>

namespace rudo {

// What add needs: everything but kind, title and includeInNetWorth may be absent.
struct NewInvestment {
    InvestmentKind kind = InvestmentKind::diger;
    QString title;
    std::optional<QString> location;
    std::optional<QDateTime> purchaseDate;
    std::optional<double> purchaseAmount;
    std::optional<double> currentAmount;
    std::optional<double> monthlyIncome;
    bool includeInNetWorth = true;
    std::optional<QString> note;
};

class InvestmentRepository {
public:
    InvestmentRepository();

    // Every readable investment, by value, largest first.
    std::vector<Investment> all() const;
    // Stores a new investment: a new id, the title trimmed, the location
    // trimmed when given, valuedAt now when a current amount is given, no
    // quantity or symbol, createdAt now.
    Investment add(const NewInvestment& input) const;
    void update(const Investment& investment) const;
    // currentAmount = amount and valuedAt = time on the object, then update.
    void revalue(Investment& investment, const QDateTime& time, double amount) const;
    void remove(const QString& id) const;

private:
    RecordBox m_box;
};

} // namespace rudo
