#pragma once
// The sales channel of the pharmacy program's exports ("kanal"): whether a sale
// was made on a prescription. Every figure and table that splits sales into
// prescription and retail asks this one rule.
#include <QString>

namespace rudo {

// A prescription channel is one whose text, trimmed, starts with "R" or "r"
// ("R", "Reçete", "Reçeteli"); every other channel is retail.
bool isPrescriptionChannel(const QString& channel);

} // namespace rudo
