// RUDO host program: creates the application and its main window, hands the
// window to the App library and runs until the window closes or the program is
// asked to stop (SIGTERM / SIGINT), always leaving through the event loop so the
// application can close its files.
#include "shell/app_entry.h"
#include "main_window.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalFds[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalFds[0], &c, 1);
}
} // namespace

int main(int argc, char** argv)
{
    rudo::RudoApplication app(argc, argv);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) == 0) {
        auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
            char c;
            [[maybe_unused]] auto n = ::read(g_signalFds[1], &c, 1);
            QApplication::closeAllWindows();
            QApplication::quit();
        });
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }

    MainWindow window;
    rudo::startApp(window);
    window.show();
    return app.exec();
}
