/*
 * Keeps investments in one record box, each stored under its own id. add builds the record, stores
 * it and returns it. revalue changes the caller's object and passes it to update, which writes the
 * whole map, so fields the caller left alone are written back too.
 */
#include "finance/investment_repository.h"

#include "core/record_time.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"

#include <algorithm>

namespace rudo {

InvestmentRepository::InvestmentRepository() : m_box(kInvestmentsBox) {}

std::vector<Investment> InvestmentRepository::all() const
{
    auto list = m_box.decodeAll<Investment>(Investment::fromMap);
    // Investments of equal value stay in box order.
    std::stable_sort(list.begin(), list.end(),
                     [](const Investment& a, const Investment& b) { return a.value() > b.value(); });
    return list;
}

Investment InvestmentRepository::add(const NewInvestment& input) const
{
    const QDateTime now = TrClock::now();
    Investment i;
    i.id = newRecordId();
    i.kind = input.kind;
    i.title = input.title.trimmed();
    if (input.location)
        i.location = input.location->trimmed();
    i.purchaseDate = input.purchaseDate;
    i.purchaseAmount = input.purchaseAmount;
    i.currentAmount = input.currentAmount;
    // valuedAt dates currentAmount, so it stays empty when just a purchase amount is given.
    if (input.currentAmount)
        i.valuedAt = now;
    i.monthlyIncome = input.monthlyIncome;
    i.includeInNetWorth = input.includeInNetWorth;
    i.note = input.note;
    i.createdAt = now;
    m_box.put(i.id, i.toMap());
    return i;
}

void InvestmentRepository::update(const Investment& investment) const { m_box.put(investment.id, investment.toMap()); }

void InvestmentRepository::revalue(Investment& investment, const QDateTime& time, double amount) const
{
    // Amount and time change together, since valuationIsStale and staleValuations judge the amount
    // by valuedAt.
    investment.currentAmount = amount;
    investment.valuedAt = time;
    update(investment);
}

void InvestmentRepository::remove(const QString& id) const { m_box.remove(id); }

} // namespace rudo
