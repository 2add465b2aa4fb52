#pragma once
// The published data site: the one place that holds its base address (scheme
// and host, no path). Share links point at its application page, and the
// data packs are served from the same host. The address is a setting; until
// one is given the neutral default stands.
#include <QString>

namespace rudo {

class DataSite {
public:
    static const QString kDefaultBase; // "https://rudo.example"

    // The base address in force, without a trailing slash.
    static QString base();
    // Sets the base address from the settings; an empty text restores the default.
    static void setBase(const QString& base);
    // The application page: the base followed by "/app/".
    static QString appPage();

    // The built-in address of the data server's manifest, a setting of the
    // build: the default base followed by "/manifest.json". It does not follow
    // setBase (a stored setting must not redirect the reference data).
    static const QString kDefaultManifestUrl;
    static QString builtInManifestUrl();
    // Tests point it at a local server; an empty text restores the default.
    static void setBuiltInManifestUrl(const QString& url);
};

} // namespace rudo
