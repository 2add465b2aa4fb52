/*
 * Records which platform services the build offers and turns stop signals into a normal quit. A
 * signal travels through a socket pair: onStopSignal() writes a byte to one end, and a notifier on
 * the other end wakes the event loop, which closes the windows and quits.
 */
#include "shell/host.h"

#include "core/platform_services.h"
#include "core/secure_store.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace rudo {

using namespace Qt::Literals::StringLiterals;

void registerPlatformServices()
{
    PlatformServices::add(PlatformService::fileDialogs, u"Qt Widgets (QFileDialog)"_s);
    PlatformServices::add(PlatformService::webView, u"Qt WebEngine (in the RUDO-medula program, started on demand)"_s);
    PlatformServices::add(PlatformService::notifications, u"freedesktop notifications (Qt D-Bus, session bus)"_s);
    // The store exists before start-up reaches for the keys (an injected one stays).
    SecureStore::instance();
    PlatformServices::add(PlatformService::secureStorage, u"QtKeychain (Secret Service)"_s);
    PlatformServices::add(PlatformService::barcodeScanner, u"Qt Multimedia + ZXing-cpp"_s);
    PlatformServices::add(PlatformService::printing, u"Qt PrintSupport"_s);
    PlatformServices::add(PlatformService::urlLauncher, u"QDesktopServices"_s);
}

namespace {
int g_signalFds[2] = {-1, -1};

void onStopSignal(int)
{
    const char c = 1;
    // A signal handler may call only async-signal-safe functions; write() is one, Qt calls are
    // not.
    [[maybe_unused]] const auto n = ::write(g_signalFds[0], &c, 1);
}
} // namespace

void quitOnStopSignals()
{
    // The handler only writes a byte; the event loop reads it and quits.
    if (g_signalFds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char c;
        [[maybe_unused]] const auto n = ::read(g_signalFds[1], &c, 1);
        // Closing comes before quitting so that the windows get their close events; MainWindow
        // saves its geometry there.
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // Installed last, when the socket pair and its reader exist. If socketpair() failed, the
    // signals keep their former effect.
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

} // namespace rudo
