#pragma once
// The hosts of the built-in news feeds: the one place that holds their base
// addresses (scheme and host, no path). The pharmacy magazine's address is not
// known to the project, so its default is empty and its feed stays off until
// one is set; the news search defaults to its public host. Tests point both at
// a local server.
#include <QString>

namespace rudo {

class NewsSites {
public:
    static const QString kDefaultMagazineBase;   // empty: not known
    static const QString kDefaultNewsSearchBase; // "https://news.google.com"

    // The base addresses in force, without a trailing slash.
    static QString magazineBase();
    static QString newsSearchBase();
    // Set a base address; an empty text restores the default.
    static void setMagazineBase(const QString& base);
    static void setNewsSearchBase(const QString& base);
};

} // namespace rudo
