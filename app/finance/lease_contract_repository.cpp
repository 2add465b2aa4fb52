/*
 * Keeps lease contracts in one record box and adds up the rents that count. all() decodes and
 * sorts on each call, and totalIncludedAmount runs over its result. add stores through update, and
 * update and remove also release an attachment that is no longer named.
 */
#include "finance/lease_contract_repository.h"

#include "core/record_time.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"
#include "finance/record_order.h"

namespace rudo {

LeaseContractRepository::LeaseContractRepository() : m_box(kLeaseContractsBox) {}

std::vector<LeaseContract> LeaseContractRepository::all() const
{
    auto list = m_box.decodeAll<LeaseContract>(LeaseContract::fromMap);
    sortByLowerText(list, [](const LeaseContract& c) { return c.landlordName; });
    return list;
}

double LeaseContractRepository::totalIncludedAmount() const
{
    double total = 0;
    // The flag alone decides; start and end dates are not looked at. Rents of 10000 with the flag
    // and 8000 without give 10000.
    for (const LeaseContract& c : all())
        if (c.includeInTotal)
            total += c.currentRentAmount;
    return total;
}

LeaseContract LeaseContractRepository::add(const NewLeaseContract& input) const
{
    LeaseContract c;
    c.id = newRecordId();
    c.landlordName = input.landlordName.trimmed();
    c.landlordContact = input.landlordContact.trimmed();
    c.currentRentAmount = input.currentRentAmount;
    c.startDate = input.startDate;
    c.rentIncreaseMonth = input.rentIncreaseMonth;
    c.contractEndDate = input.contractEndDate;
    c.includeInTotal = input.includeInTotal;
    c.attachment = input.attachment;
    c.createdAt = TrClock::now();
    // Stored before it is returned, so when the write throws the caller gets no contract.
    update(c);
    return c;
}

void LeaseContractRepository::update(const LeaseContract& contract) const
{
    putReleasingAttachment(m_box, contract.id, contract.toMap());
}

void LeaseContractRepository::remove(const QString& id) const { removeReleasingAttachment(m_box, id); }

} // namespace rudo
