/*
 * Holds two independent overrides, one for the site's base and one for the manifest address, each
 * falling back to its own default when empty. The application page is built from the base on every
 * call.
 */
#include "core/data_site.h"

#include "core/service_registry.h"

namespace rudo {

const QString DataSite::kDefaultBase = QStringLiteral("https://rudo.example");
const QString DataSite::kDefaultManifestUrl = QStringLiteral("https://rudo.example/manifest.json");

namespace {
QString& dataBaseOverride()
{
    static QString value;
    return value;
}

QString& overrideManifest()
{
    static QString value;
    return value;
}
} // namespace

QString DataSite::base()
{
    QString b = dataBaseOverride().isEmpty() ? kDefaultBase : dataBaseOverride();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

void DataSite::setBase(const QString& base) { dataBaseOverride() = base.trimmed(); }

QString DataSite::appPage() { return base() + QStringLiteral("/app/"); }

QString DataSite::builtInManifestUrl()
{
    // Returned as stored, with no slash stripping, because this is a full file address.
    return overrideManifest().isEmpty() ? kDefaultManifestUrl : overrideManifest();
}

void DataSite::setBuiltInManifestUrl(const QString& url)
{
    overrideManifest() = url.trimmed();
    const auto restore = [] { overrideManifest().clear(); };
    ServiceRegistry::add(QStringLiteral("DataSite.builtInManifestUrl"), restore, restore);
}

} // namespace rudo
