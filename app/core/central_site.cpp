/*
 * Keeps one process-wide override text and works out the address from it on each call, so a
 * changed setting counts from the next base(). An empty override stands for the default.
 */
#include "core/central_site.h"

#include "core/service_registry.h"

namespace rudo {

const QString CentralSite::kDefaultBase = QStringLiteral("https://rudo.example/rudoApi");

namespace {
QString& overrideBase()
{
    static QString value;
    return value;
}
} // namespace

QString CentralSite::base()
{
    // b is a copy, so chopping slashes leaves the stored text as it was.
    QString b = overrideBase().isEmpty() ? kDefaultBase : overrideBase();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

void CentralSite::setBase(const QString& base)
{
    ServiceRegistry::add(QStringLiteral("CentralSite"), [] { overrideBase().clear(); });
    overrideBase() = base.trimmed();
}

} // namespace rudo
