#pragma once
// Hands a web address to the desktop (the default browser). Callers pass only
// addresses that safeHttpLink accepted.
#include <QUrl>

#include <functional>

namespace rudo {

class UrlLauncher {
public:
    // Asks the desktop to open the address; yields whether it could (a caller
    // that reports a failed launch reads it, others may ignore it).
    static bool open(const QUrl& url);

    // Tests receive the address instead of the desktop and script its answer;
    // the ServiceRegistry's reset puts the desktop back.
    static void setOpenerForTests(std::function<bool(const QUrl&)> opener);
};

} // namespace rudo
