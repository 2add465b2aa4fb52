/*
 * Makes and checks salted hashes in two forms, told apart by their prefix. hashPassword writes the
 * current form, and verifyPassword rebuilds the stored text from the given secret and compares the
 * two. passwordNeedsRehash tells a caller when a stored hash is due to be replaced, which takes
 * the plain secret and so fits right after a successful check.
 */
#include "accounts/password_hash.h"

#include "core/secure_random.h"
#include "core/vault_crypto.h"

#include <QCryptographicHash>
#include <QStringList>
#include <openssl/crypto.h>

namespace rudo {

namespace {

const QString kPrefix = QStringLiteral("pbkdf2$");

QString pbkdf2Form(const QString& secret, const QString& salt, int iterations)
{
    const QByteArray key = deriveVaultKey(secret, salt.toUtf8(), iterations);
    return kPrefix + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(key.toHex());
}

// Equal lengths and equal code units, without an early exit on the first difference.
bool constantTimeEquals(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    if (a.isEmpty())
        return true;
    // CRYPTO_memcmp counts bytes, and a QChar takes two, hence the multiplication.
    return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size()) * sizeof(QChar)) == 0;
}

} // namespace

QString generateSalt() { return QString::fromLatin1(secureRandomBytes(16).toBase64(QByteArray::Base64UrlEncoding)); }

QString hashPassword(const QString& secret, const QString& salt)
{
    return pbkdf2Form(secret, salt, kPasswordHashIterations);
}

QString legacyHashPassword(const QString& secret, const QString& salt)
{
    const QByteArray input = (salt + QLatin1Char(':') + secret).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

bool verifyPassword(const QString& secret, const QString& salt, const std::optional<QString>& stored)
{
    if (!stored || stored->isEmpty())
        return false;
    try {
        QString expected;
        // The count comes from the stored text and not from the constant, so hashes made with
        // another count still verify after kPasswordHashIterations changes.
        if (stored->startsWith(kPrefix)) {
            const QStringList parts = stored->split(QLatin1Char('$'));
            if (parts.size() != 3)
                return false;
            bool ok = false;
            const qlonglong count = parts[1].toLongLong(&ok);
            // The bounds are tested before any derivation, and they also make the cast to int
            // below lossless.
            if (!ok || count < 1 || count > kMaxPasswordHashIterations)
                return false;
            // A count with a sign or leading zeros rebuilds to another text and so fails below.
            expected = pbkdf2Form(secret, salt, static_cast<int>(count));
        } else {
            expected = legacyHashPassword(secret, salt);
        }
        return constantTimeEquals(expected, *stored);
    } catch (...) {
        // An error during the derivation counts as a mismatch, so callers need only handle a yes
        // or no.
        return false;
    }
}

bool passwordNeedsRehash(const QString& stored)
{
    // The older form has no prefix and is due for replacement whatever it holds.
    if (!stored.startsWith(kPrefix))
        return true;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 3)
        return true;
    bool ok = false;
    const qlonglong count = parts[1].toLongLong(&ok);
    return !ok || count < kPasswordHashIterations;
}

} // namespace rudo
