#pragma once
// Hands an address to the desktop: web addresses to the default browser, "tel:"
// and "mailto:" addresses to the telephone and mail programs. Callers pass only
// web addresses that safeHttpLink accepted.
#include <QUrl>

#include <functional>

namespace rudo {

class UrlLauncher {
public:
    // Asks the desktop to open the address; yields its answer (false when no
    // program took it), which callers may report as "Bağlantı açılamadı.".
    static bool open(const QUrl& url);

    // Tests receive the address instead of the desktop; the opener answers
    // true. The ServiceRegistry's reset puts the desktop back.
    static void setOpenerForTests(std::function<void(const QUrl&)> opener);
    // The same with a scripted answer.
    static void setAnsweringOpenerForTests(std::function<bool(const QUrl&)> opener);
};

} // namespace rudo
