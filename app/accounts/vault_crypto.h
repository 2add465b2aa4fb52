#pragma once
// Key derivation shared by the PIN-locked sections and the account password
// hashes: its output must stay the same on every installation.
#include <QByteArray>
#include <QString>

namespace rudo {

// PBKDF2 with HMAC-SHA256 over the UTF-8 bytes of the secret (as given: no
// trimming or normalisation), the salt bytes as given and the iteration count;
// 32 bytes out. Runs on the calling thread. Throws std::invalid_argument for a
// count below 1 and std::runtime_error when the crypto library fails.
QByteArray deriveVaultKey(const QString& secret, const QByteArray& salt, int iterations);

} // namespace rudo
