#pragma once
// The base addresses of the outside services the application reads from: one
// table, read by the features that use a service and by the service-health
// probes, so that tests point them all at a local server.
#include <QString>

namespace rudo {

// The hosts of the outside services.
enum class ServiceHost { tcmb, yahooFinance, danistay, titck, eczaciDergisi, izmirAcikVeri, kayseriAcikVeri };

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
