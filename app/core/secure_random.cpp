/*
 * Draws random bytes from OpenSSL and turns them into evenly spread integers; a failing source
 * throws through both functions.
 */
#include "core/secure_random.h"

#include "core/app_errors.h"

#include <openssl/rand.h>

namespace rudo {

QByteArray secureRandomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        throw AppError(QStringLiteral("Güvenli rastgele sayı üretilemedi."));
    return out;
}

uint32_t secureRandomBelow(uint32_t bound)
{
    if (bound <= 1)
        return 0;
    // Rejection sampling keeps the draw uniform.
    const uint32_t limit = UINT32_MAX - (UINT32_MAX % bound);
    // For bound 10 the limit is 4294967290: the six values from there up are drawn again, as they
    // would favour the remainders 0 to 5.
    for (;;) {
        uint32_t v = 0;
        const QByteArray b = secureRandomBytes(4);
        memcpy(&v, b.constData(), 4);
        if (v < limit)
            return v % bound;
    }
}

} // namespace rudo
