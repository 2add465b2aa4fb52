#pragma once
// The medicines agency's web site: the one place that holds its base address
// (scheme and host, no path). The leaflet documents are fetched from its hosts
// and its KÜB/KT search page is opened in the browser. Tests point it at a
// local server.
#include <QString>

namespace rudo {

class TitckSite {
public:
    static const QString kDefaultBase; // "https://www.titck.gov.tr"

    // The base address in force, without a trailing slash.
    static QString base();
    // Sets the base address; an empty text restores the default.
    static void setBase(const QString& base);
    // The agency's host: the base's host in lower case without a leading "www.".
    static QString host();
    // The KÜB/KT search page: the base followed by "/kubkt".
    static QString kubKtPage();
};

} // namespace rudo
