#pragma once
// The stored banks (box be_banks). Stateless; writes throw StorageError (also
// for a box locked in this session).
#include "finance/bank.h"
#include "personal/record_box.h"

#include <optional>
#include <vector>

namespace rudo {

class BankRepository {
public:
    BankRepository();

    // Every readable bank, ordered by the name lower-cased by the general rule
    // (code-unit order: names beginning with Ş or Ü come after Z).
    std::vector<Bank> all() const;
    // Stores a new bank: a new id, the trimmed name, the note as given, createdAt now.
    Bank add(const QString& name, const std::optional<QString>& note) const;
    void update(const Bank& bank) const;
    void remove(const QString& id) const;

private:
    RecordBox m_box;
};

} // namespace rudo
