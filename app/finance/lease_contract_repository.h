#pragma once
// The stored lease contracts (box be_lease_contracts). Stateless; writes
// throw StorageError (also for a box locked in this session).
#include "finance/lease_contract.h"
#include "personal/record_box.h"

#include <vector>

namespace rudo {

// What add makes a contract from.
struct NewLeaseContract {
    QString landlordName;
    QString landlordContact;
    double currentRentAmount = 0;
    QDateTime startDate;
    int rentIncreaseMonth = 1;
    std::optional<QDateTime> contractEndDate;
    bool includeInTotal = false;
    RecordAttachment attachment;
};

class LeaseContractRepository {
public:
    LeaseContractRepository();

    // Every readable contract by landlord name lower-cased by the general rule,
    // code unit by code unit; the others are skipped and counted.
    std::vector<LeaseContract> all() const;
    // The monthly rents of the contracts counted in the general total.
    double totalIncludedAmount() const;
    // A new contract: new id, name and contact trimmed, createdAt now; stored.
    LeaseContract add(const NewLeaseContract& input) const;
    // Writes the record; the attachment it no longer names is released
    // (putReleasingAttachment).
    void update(const LeaseContract& contract) const;
    // Removes the record, then its attachment (removeReleasingAttachment).
    void remove(const QString& id) const;

private:
    RecordBox m_box;
};

} // namespace rudo
