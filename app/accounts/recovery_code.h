#pragma once
// One-time recovery codes: 16 characters of an alphabet without look-alikes,
// shown as four groups of four joined by "-".
#include <QString>

namespace rudo {

// The 31 characters a code is drawn from: A-Z without I, L and O, and 2-9.
inline constexpr char kRecoveryCodeAlphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

// A new code in its display form (XXXX-XXXX-XXXX-XXXX), from the secure random source.
QString generateRecoveryCode();
// Upper-cased (plain, not Turkish) with everything but A-Z and 0-9 removed, so a
// typed code may be in lower case and have spaces or no separators.
QString normalizeRecoveryCode(const QString& text);

} // namespace rudo
