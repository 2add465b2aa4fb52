/*
 * Walks the elements of a scanned code once and keeps the four it knows, ignoring the others. If
 * an element occurs twice, the later one replaces the earlier. The barcode is derived after the
 * walk, from the gtin that remained.
 */
#include "office/its_barcode.h"

#include "core/barcode_code.h"

#include <algorithm>

namespace rudo {

namespace {

bool allDigits(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

std::optional<QString> nonEmpty(const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); }

} // namespace

ItsCode parseItsCode(const QString& text)
{
    ItsCode code;
    for (const Gs1Element& e : gs1Elements(text)) {
        if (e.ai == QLatin1String("01")) {
            code.gtin = e.cut ? std::nullopt : std::optional<QString>(e.value);
        } else if (e.ai == QLatin1String("17")) {
            // An unusable date is skipped, so an expiry read earlier stays. Empty text passes
            // allDigits but then gives month 0 and is dropped below.
            if (e.cut || !allDigits(e.value))
                continue;
            const int yy = e.value.left(2).toInt();
            const int mm = e.value.mid(2, 2).toInt();
            if (mm < 1 || mm > 12)
                continue;
            code.expiryMonth = mm;
            // "270531" gives year 2027 and month 5.
            code.expiryYear = yy > 49 ? 1900 + yy : 2000 + yy;
        } else if (e.ai == QLatin1String("21")) {
            code.serial = nonEmpty(e.value);
        } else if (e.ai == QLatin1String("10")) {
            code.lot = nonEmpty(e.value);
        }
    }
    // "01234567890123" becomes "1234567890123".
    if (code.gtin && code.gtin->size() == 14 && allDigits(*code.gtin))
        code.barcode = code.gtin->startsWith(QLatin1Char('0')) ? code.gtin->mid(1) : *code.gtin;
    return code;
}

} // namespace rudo
