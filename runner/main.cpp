// RUDO host program: creates the application and its main window, hands the
// window to the App library and runs until the last window closes or the
// program is asked to stop; the exit status is the event loop's.
#include "shell/app_entry.h"
#include "shell/host.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/window_geometry.h"
#include "startup_probe.h"

int main(int argc, char** argv)
{
    rudo::RudoApplication app(argc, argv);
    rudo::quitOnStopSignals();
    // Measurement only (scripts/startup_cost.sh): the first screen is up once start-up has succeeded.
    rudo::startup_probe::install([] { return rudo::startupState() == rudo::StartupState::Succeeded; });
    rudo::MainWindow window;
    window.start(rudo::startApp);
    window.show();
    // The window manager's frame is known only now: keep it wholly on the screen.
    rudo::keepOnScreen(&window);
    return app.exec();
}
