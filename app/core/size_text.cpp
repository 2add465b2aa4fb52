/*
 * Turns a byte count into display text, choosing the unit by the rounded kilobyte count rather
 * than by the raw bytes.
 */
#include "core/size_text.h"

#include "core/calc_number.h"

#include <algorithm>

namespace rudo {

QString fileSizeText(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("0 KB");
    // Adding half a kilobyte rounds to the nearest: 1048064 bytes give 1024 and so already read as
    // megabytes.
    const qint64 kilobytes = (bytes + 512) / 1024;
    if (kilobytes < 1024)
        return QString::number(std::max<qint64>(kilobytes, 1)) + QStringLiteral(" KB");
    return trimmedDecimals(static_cast<double>(bytes) / 1048576.0, 1).replace(QLatin1Char('.'), QLatin1Char(','))
           + QStringLiteral(" MB");
}

} // namespace rudo
