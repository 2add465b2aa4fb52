#pragma once
// Stored hashes of account passwords, recovery codes, hint answers and section
// PINs: "pbkdf2$<count>$<64 hex digits>" (PBKDF2-HMAC-SHA256 through
// deriveVaultKey), with the older plain SHA-256 form still accepted.
#include <QString>
#include <optional>

namespace rudo {

// The iteration count of every new hash.
inline constexpr int kPasswordHashIterations = 100000;
// Stored counts outside 1..kMaxPasswordHashIterations never verify, so a crafted
// record cannot make a check run for minutes.
inline constexpr int kMaxPasswordHashIterations = 5000000;

// A new salt: 16 secure random bytes in URL-safe Base64 with padding (24
// characters). The salt text's UTF-8 bytes are what the derivation uses.
QString generateSalt();
// "pbkdf2$100000$" followed by the derived key as 64 lower-case hex digits.
QString hashPassword(const QString& secret, const QString& salt);
// Lower-case hex SHA-256 of the UTF-8 bytes of salt + ":" + secret.
QString legacyHashPassword(const QString& secret, const QString& salt);
// Whether the stored hash (either form) matches; compared in constant time.
// Nothing or an empty text never matches. Never throws.
bool verifyPassword(const QString& secret, const QString& salt, const std::optional<QString>& stored);
// False only for a current-form hash of three parts whose count reads as a
// whole number of at least 100000.
bool passwordNeedsRehash(const QString& stored);

} // namespace rudo
