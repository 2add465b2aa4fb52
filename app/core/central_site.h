#pragma once
// The maker's central service: the one place that holds its base address (an
// HTTPS address whose path ends in "/rudoApi"); feedback and library proposals
// are posted to routes below it. The address is a setting; until one is given
// the neutral default stands. Tests point it at a local server.
#include <QString>

namespace rudo {

class CentralSite {
public:
    static const QString kDefaultBase; // "https://rudo.example/rudoApi"

    // The base address in force, without a trailing slash.
    static QString base();
    // Sets the base address; an empty text restores the default.
    static void setBase(const QString& base);
};

} // namespace rudo
