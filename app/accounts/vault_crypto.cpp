/*
 * Runs PBKDF2 with HMAC-SHA256 through OpenSSL to turn a secret and a salt into a 32-byte key; it
 * keeps no state, so equal inputs give equal keys.
 */
#include "accounts/vault_crypto.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace rudo {

QByteArray deriveVaultKey(const QString& secret, const QByteArray& salt, int iterations)
{
    if (iterations < 1)
        throw std::invalid_argument("deriveVaultKey: iteration count below 1");
    const QByteArray password = secret.toUtf8();
    QByteArray out(32, Qt::Uninitialized);
    // An empty secret is valid (an empty HMAC key); OpenSSL wants a non-null pointer.
    static const char empty = 0;
    const char* pass = password.isEmpty() ? &empty : password.constData();
    // An empty salt gets the same one-byte buffer; the length passed stays 0, so that byte is not
    // read.
    const auto* saltBytes = reinterpret_cast<const unsigned char*>(salt.isEmpty() ? &empty : salt.constData());
    if (PKCS5_PBKDF2_HMAC(pass, password.size(), saltBytes, salt.size(), iterations, EVP_sha256(),
                          out.size(), reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        throw std::runtime_error("deriveVaultKey: key derivation failed");
    return out;
}

} // namespace rudo
