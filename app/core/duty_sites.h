#pragma once
// The outside addresses of the duty-pharmacy views, each kept in this one
// place with its default: the two municipalities' open-data hosts (scheme and
// host, no path), the e-Government gateway and the web map. Tests point them
// at a local server.
//
// The open-data hosts are empty by default: no published host of the two
// services could be confirmed, and a guessed address must not be called. With
// an empty host the load fails with the fetch helper's address error until a
// checked host is set.
#include <QString>

namespace rudo {

class DutySites {
public:
    enum class Site { izmirOpenData, kayseriOpenData, eDevlet, webMap };

    // The default of a site: "" for both open-data hosts,
    // "https://www.turkiye.gov.tr" and "https://www.google.com".
    static QString defaultBase(Site site);
    // The base in force, without a trailing slash.
    static QString base(Site site);
    // Sets a base (trimmed); an empty text restores the default. The
    // registry's reset restores every default.
    static void setBase(Site site, const QString& base);
};

} // namespace rudo
