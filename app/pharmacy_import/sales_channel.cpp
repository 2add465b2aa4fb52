/*
 * Judges a channel by its first non-space character alone, so an empty or blank text is retail.
 */
#include "pharmacy_import/sales_channel.h"

namespace rudo {

bool isPrescriptionChannel(const QString& channel)
{
    for (const QChar c : channel) {
        if (c.isSpace())
            continue;
        return c == QLatin1Char('R') || c == QLatin1Char('r');
    }
    return false;
}

} // namespace rudo
