/*
 * Draws recovery codes from the secure random source and reduces typed ones to bare capitals and
 * digits.
 */
#include "accounts/recovery_code.h"

#include "core/secure_random.h"

namespace rudo {

QString generateRecoveryCode()
{
    // The terminating zero is not a character to draw.
    constexpr uint32_t alphabetSize = sizeof(kRecoveryCodeAlphabet) - 1;
    QString code;
    code.reserve(19);
    for (int i = 0; i < 16; ++i) {
        // Hyphens go in before characters 4, 8 and 12, counted from zero.
        if (i > 0 && i % 4 == 0)
            code += QLatin1Char('-');
        code += QLatin1Char(kRecoveryCodeAlphabet[secureRandomBelow(alphabetSize)]);
    }
    return code;
}

QString normalizeRecoveryCode(const QString& text)
{
    QString out;
    for (const QChar c : text.toUpper()) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            out += c;
    }
    return out;
}

} // namespace rudo
