#include "central/legal_case.h"

namespace rudo {

std::optional<LegalCase> LegalCase::tryParse(const QString&, const QString&) { return std::nullopt; }

} // namespace rudo
