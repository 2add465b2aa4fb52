#pragma once
// ATC codes that were retired and replaced by new codes (28 pairs, complete),
// so that a lookup by ATC code finds a row written under the old or the new code.
#include <QString>
#include <QStringList>
#include <optional>

namespace rudo {

// The current code of a code: nothing for nothing or a blank text; otherwise the
// code without white space, upper-cased, and replaced by its new code when it is
// a retired one (" l04aa10 " -> "L04AH01").
std::optional<QString> atcGuncel(const std::optional<QString>& code);

// The codes that stand for the same substance group, the given code first
// (without white space, upper-cased), then its current code when it was
// replaced, then the other retired codes of that current code.
QStringList atcEsKodlari(const QString& code);

} // namespace rudo
