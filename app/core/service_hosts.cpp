/*
 * Resolves each service's base address: an override kept in one process-wide array, indexed by the
 * enum's value, wins over the built-in default, and an empty slot means no override.
 */
#include "core/service_hosts.h"

#include "core/service_registry.h"

#include <array>

namespace rudo {
namespace {

constexpr std::size_t kHostCount = 2;

std::size_t indexOf(ServiceHost host) { return static_cast<std::size_t>(host); }

std::array<QString, kHostCount>& hostOverrides()
{
    static std::array<QString, kHostCount> values;
    return values;
}

} // namespace

QString ServiceHosts::defaultBase(ServiceHost host)
{
    switch (host) {
    case ServiceHost::tcmb:
        return QStringLiteral("https://www.tcmb.gov.tr");
    case ServiceHost::yahooFinance:
        return QStringLiteral("https://query1.finance.yahoo.com");
    }
    return {};
}

QString ServiceHosts::base(ServiceHost host)
{
    QString b = hostOverrides()[indexOf(host)];
    if (b.isEmpty())
        b = defaultBase(host);
    // A loop, so that several trailing slashes go too.
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

void ServiceHosts::setBase(ServiceHost host, const QString& base)
{
    // The registry ignores a name it already holds, so repeated calls leave one entry, whose reset
    // empties every override.
    ServiceRegistry::add(QStringLiteral("ServiceHosts"), [] { hostOverrides().fill(QString()); });
    hostOverrides()[indexOf(host)] = base.trimmed();
}

} // namespace rudo
