/*
 * Lets a text through as a link only after parsing it and checking its validity, scheme and host.
 */
#include "core/safe_link.h"

#include <QUrl>

namespace rudo {

std::optional<QString> safeHttpLink(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    // The parsed address is returned, not the typed text, so a space in the path comes out as
    // "%20".
    return QString::fromUtf8(url.toEncoded());
}

} // namespace rudo
