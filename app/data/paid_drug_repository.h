#pragma once
// Reimbursed drugs and their current ATC codes.
#include <QString>
#include <optional>

namespace rudo {

// A reimbursed drug.
struct PaidDrug {
    QString barcode;
    QString name;
    std::optional<QString> atc;
    std::optional<QString> activeSubstance;
};

// The current ATC code of a code: nothing for nothing or a blank text; otherwise
// the text without white space, upper-cased (no retired codes are mapped yet).
std::optional<QString> atcGuncel(const std::optional<QString>& code);

} // namespace rudo
