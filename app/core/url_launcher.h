#pragma once
// Hands a web address to the desktop (the default browser). Callers pass only
// addresses that safeHttpLink accepted.
#include <QUrl>

#include <functional>

namespace rudo {

class UrlLauncher {
public:
    // Asks the desktop to open the address; its answer is not looked at.
    static void open(const QUrl& url);

    // Tests receive the address instead of the desktop; the ServiceRegistry's
    // reset puts the desktop back.
    static void setOpenerForTests(std::function<void(const QUrl&)> opener);
};

} // namespace rudo
