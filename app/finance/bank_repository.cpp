/*
 * Lists, adds, replaces and removes banks in one box, with the bank's id as the key.
 */
#include "finance/bank_repository.h"

#include "core/record_time.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"
#include "finance/record_order.h"

namespace rudo {

BankRepository::BankRepository() : m_box(kBanksBox) {}

std::vector<Bank> BankRepository::all() const
{
    auto list = m_box.decodeAll<Bank>(Bank::fromMap);
    sortByLowerText(list, [](const Bank& b) { return b.name; });
    return list;
}

Bank BankRepository::add(const QString& name, const std::optional<QString>& note) const
{
    // Only here is the name trimmed; update() stores it as given. The fields follow the
    // declaration order in Bank.
    Bank b{newRecordId(), name.trimmed(), note, TrClock::now()};
    m_box.put(b.id, b.toMap());
    return b;
}

void BankRepository::update(const Bank& bank) const { m_box.put(bank.id, bank.toMap()); }

void BankRepository::remove(const QString& id) const { m_box.remove(id); }

} // namespace rudo
