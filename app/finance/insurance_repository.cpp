/*
 * Reads and writes insurance premiums in one record box and sums up the current month. Each query
 * starts from all(), which decodes the box again, and then filters and sorts that list, so the
 * class holds no list of its own. add, markPaid and markUnpaid store through update, which also
 * releases an attachment the record has dropped.
 */
#include "finance/insurance_repository.h"

#include "core/record_time.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"

#include <algorithm>

namespace rudo {
namespace {

// The year is compared too, so January 2024 and January 2025 are different months.
bool samePolicyMonth(const QDateTime& a, const QDateTime& b)
{
    return a.date().year() == b.date().year() && a.date().month() == b.date().month();
}

} // namespace

InsuranceRepository::InsuranceRepository() : m_box(kInsuranceRecordsBox) {}

std::vector<InsuranceRecord> InsuranceRepository::all() const
{
    return m_box.decodeAll<InsuranceRecord>(InsuranceRecord::fromMap);
}

std::vector<InsuranceRecord> InsuranceRepository::byType(InsuranceType type) const
{
    std::vector<InsuranceRecord> out;
    for (InsuranceRecord& r : all())
        if (r.type == type)
            out.push_back(std::move(r));
    // Stable, so premiums due at the same time stay in box order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.dueDate < b.dueDate; });
    return out;
}

std::vector<InsuranceRecord> InsuranceRepository::pendingByType(InsuranceType type) const
{
    std::vector<InsuranceRecord> out;
    // byType has already sorted by due date, and filtering keeps that order.
    for (InsuranceRecord& r : byType(type))
        if (!r.isPaid)
            out.push_back(std::move(r));
    return out;
}

std::vector<InsuranceRecord> InsuranceRepository::paidByType(InsuranceType type) const
{
    std::vector<InsuranceRecord> out;
    for (InsuranceRecord& r : all())
        if (r.type == type && r.isPaid)
            out.push_back(std::move(r));
    // A paid record may lack paidAt; its creation time then decides its place.
    const auto order = [](const InsuranceRecord& r) { return r.paidAt.value_or(r.createdAt); };
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return order(a) > order(b); });
    return out;
}

InsuranceSummary InsuranceRepository::monthlySummary() const
{
    // Read once, so a month that changes during the loop cannot split the sums between two months.
    const QDateTime now = TrClock::now();
    InsuranceSummary s;
    for (const InsuranceRecord& r : all()) {
        if (!r.amount)
            continue;
        if (r.isPaid) {
            // A paid premium counts in the month of payment, whatever its due month; without
            // paidAt it adds nothing. With 300 paid this month and 200 unpaid but due this month,
            // paid is 300, total 500 and remaining 200.
            if (r.paidAt && samePolicyMonth(*r.paidAt, now)) {
                s.paid += *r.amount;
                s.total += *r.amount;
            }
        } else if (samePolicyMonth(r.dueDate, now)) {
            s.total += *r.amount;
        }
    }
    s.remaining = s.total - s.paid;
    return s;
}

InsuranceRecord InsuranceRepository::add(const NewInsuranceRecord& input) const
{
    InsuranceRecord r;
    r.id = newRecordId();
    r.type = input.type;
    r.companyName = input.companyName.trimmed();
    r.policyNumber = input.policyNumber;
    r.amount = input.amount;
    r.dueDate = input.dueDate;
    r.note = input.note;
    r.attachment = input.attachment;
    r.createdAt = TrClock::now();
    update(r);
    return r;
}

void InsuranceRepository::update(const InsuranceRecord& record) const
{
    putReleasingAttachment(m_box, record.id, record.toMap());
}

void InsuranceRepository::markPaid(InsuranceRecord& record) const
{
    // Work on a copy: if update throws, the caller's record keeps its old state.
    InsuranceRecord changed = record;
    changed.isPaid = true;
    changed.paidAt = TrClock::now();
    update(changed);
    record = changed;
}

void InsuranceRepository::markUnpaid(InsuranceRecord& record) const
{
    InsuranceRecord changed = record;
    changed.isPaid = false;
    changed.paidAt.reset();
    update(changed);
    record = changed;
}

void InsuranceRepository::remove(const QString& id) const { removeReleasingAttachment(m_box, id); }

} // namespace rudo
