#pragma once
// The stored suppliers (box be_suppliers). Stateless; writes throw
// StorageError (also for a box locked in this session).
#include "office/supplier.h"
#include "personal/record_box.h"

#include <optional>
#include <vector>

namespace rudo {

class SupplierRepository {
public:
    SupplierRepository();

    // Every readable supplier, ordered by the name lower-cased by the general
    // rule, compared code unit by code unit (names beginning with Ç or Ş come
    // after z); unreadable records are skipped and counted under be_suppliers.
    std::vector<Supplier> all() const;
    // Stores a new supplier: a new id, the trimmed name, the other fields as
    // given, createdAt now.
    Supplier add(const QString& name, const std::optional<QString>& phone = std::nullopt,
                 const std::optional<double>& runningBalance = std::nullopt,
                 const std::optional<QString>& note = std::nullopt) const;
    void update(const Supplier& supplier) const;
    void remove(const QString& id) const;

private:
    RecordBox m_box;
};

} // namespace rudo
