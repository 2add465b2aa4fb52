#pragma once
// The base addresses of the exchange-rate and market-quote services: read by
// the quotes and by the service-health probes, so that tests point both at a
// local server. The other services keep theirs in their own site tables
// (court_sites.h, titck_site.h, news_sites.h, duty_sites.h).
#include <QString>

namespace rudo {

// The hosts of the outside services.
enum class ServiceHost { tcmb, yahooFinance };

class ServiceHosts {
public:
    // The service's public host ("https://www.tcmb.gov.tr").
    static QString defaultBase(ServiceHost host);
    // The base address in force (scheme and host, no trailing slash).
    static QString base(ServiceHost host);
    // Sets the base address; an empty text restores the default.
    static void setBase(ServiceHost host, const QString& base);
};

} // namespace rudo
