#pragma once
// Hands an address to the desktop: a web address to the default browser, a
// tel: or mailto: address to the system's application for it. Callers pass
// only addresses they checked (safeHttpLink for web addresses).
#include <QUrl>

#include <functional>

namespace rudo {

class UrlLauncher {
public:
    // Asks the desktop to open the address; yields its answer (false when no
    // application took it), so that a screen can report "Bağlantı açılamadı.".
    static bool open(const QUrl& url);

    // Tests receive the address instead of the desktop (answered as opened);
    // the ServiceRegistry's reset puts the desktop back.
    static void setOpenerForTests(std::function<void(const QUrl&)> opener);
    // The same with a scripted answer.
    static void setCheckedOpenerForTests(std::function<bool(const QUrl&)> opener);
};

} // namespace rudo
