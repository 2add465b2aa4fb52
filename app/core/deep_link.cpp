#include "core/deep_link.h"

#include "core/data_site.h"

namespace rudo {

QString DeepLink::pathForRef(const QString& ref)
{
    if (ref.startsWith(QLatin1String("m:")))
        return QStringLiteral("/m/") + ref.mid(2);
    if (ref.startsWith(QLatin1String("i:")))
        return QStringLiteral("/i/") + ref.mid(2);
    return QStringLiteral("/");
}

QString DeepLink::shareUrl(const QString& ref) { return DataSite::appPage() + QLatin1Char('#') + pathForRef(ref); }

} // namespace rudo
