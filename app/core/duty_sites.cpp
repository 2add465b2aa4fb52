/*
 * Resolves the base address of an outside site from one process-wide table, where an empty entry
 * means the built-in default applies.
 */
#include "core/duty_sites.h"

#include "core/service_registry.h"

#include <array>

namespace rudo {
namespace {
// Indexed by the Site value, so the size must keep up with the enum.
std::array<QString, 4>& overrides()
{
    static std::array<QString, 4> values;
    return values;
}
} // namespace

QString DutySites::defaultBase(Site site)
{
    switch (site) {
    case Site::izmirOpenData:
    case Site::kayseriOpenData:
        return {};
    case Site::eDevlet:
        return QStringLiteral("https://www.turkiye.gov.tr");
    case Site::webMap:
        break;
    }
    return QStringLiteral("https://www.google.com");
}

QString DutySites::base(Site site)
{
    const QString& set = overrides()[static_cast<size_t>(site)];
    QString b = set.isEmpty() ? defaultBase(site) : set;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

void DutySites::setBase(Site site, const QString& base)
{
    ServiceRegistry::add(QStringLiteral("DutySites"), [] { overrides().fill(QString()); });
    overrides()[static_cast<size_t>(site)] = base.trimmed();
}

} // namespace rudo
