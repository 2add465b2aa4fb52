/*
 * Stores suppliers in one box under their id: add fills a supplier and passes it to update, and
 * all decodes and sorts afresh.
 */
#include "office/supplier_repository.h"

#include "core/record_time.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"

#include <algorithm>

namespace rudo {

SupplierRepository::SupplierRepository() : m_box(kSuppliersBox) {}

std::vector<Supplier> SupplierRepository::all() const
{
    auto list = m_box.decodeAll<Supplier>(Supplier::fromMap);
    // Stable, so names equal after lower-casing, such as "Depo" and "DEPO", keep the box's order.
    std::stable_sort(list.begin(), list.end(),
                     [](const Supplier& a, const Supplier& b) { return a.name.toLower() < b.name.toLower(); });
    return list;
}

Supplier SupplierRepository::add(const QString& name, const std::optional<QString>& phone,
                                 const std::optional<double>& runningBalance, const std::optional<QString>& note) const
{
    Supplier s;
    s.id = newRecordId();
    s.name = name.trimmed();
    s.phone = phone;
    s.runningBalance = runningBalance;
    s.note = note;
    s.createdAt = TrClock::now();
    // Stored before it is returned; if the write throws, the caller gets no supplier.
    update(s);
    return s;
}

void SupplierRepository::update(const Supplier& supplier) const { m_box.put(supplier.id, supplier.toMap()); }

void SupplierRepository::remove(const QString& id) const { m_box.remove(id); }

} // namespace rudo
