#pragma once
// Shared set-up of the start-up tests: every box is closed after a test, and a
// test may end the running application and start it again in the same process.
#include "common/print_qstring.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/secure_store.h"
#include "core/service_registry.h"
#include "shell/startup.h"
#include "storage/box.h"

#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rudo::test {

// Ends the running application as if the process stopped: every service and
// piece of global state is reset (the released menu view leaves the box
// registry first) and every box closed. What lies outside the process stays:
// the keychain and the clock.
inline void resetStartupSingletons()
{
    ServiceRegistry::resetForTests({QStringLiteral("SecureStore"), QStringLiteral("TrClock")});
    BoxStore::closeAll();
}

class StartupTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_shown.reset();
        resetStartupSingletons();
    }

    // Shows each screen start-up hands over in a window of its own, as the host
    // window would (the data-pack installer starts its run when shown), and
    // ends the one before; the last one ends with the test.
    ShowScreen showScreens()
    {
        return [this](QWidget* screen) {
            m_shown.reset(screen);
            ++shownScreens;
            screen->resize(1000, 720);
            screen->show();
        };
    }
    QWidget* shownScreen() const { return m_shown.get(); }

    int shownScreens = 0;

private:
    std::unique_ptr<QWidget> m_shown;
};

// Makes `root` the folder of the device the next start runs on: its documents
// and support folders, with an empty keychain.
inline void useDevice(const QString& root)
{
    AppPaths::setDocumentsDir(root + QStringLiteral("/documents"));
    AppPaths::setSupportDir(root + QStringLiteral("/support"));
    keychain().entries.clear();
}

// Starts that run on while the test spins the event loop: each is kept until
// the test ends, and the last one says whether it ended and whether it threw.
class StartRuns {
public:
    void begin(ShowScreen show)
    {
        m_ended = false;
        m_failed = false;
        m_runs.push_back(run(std::move(show)));
    }
    bool ended() const { return m_ended; }
    bool failed() const { return m_failed; }

private:
    QCoro::Task<> run(ShowScreen show)
    {
        try {
            co_await Startup::run(show);
        } catch (...) {
            m_failed = true;
        }
        m_ended = true;
    }

    std::vector<QCoro::Task<>> m_runs;
    bool m_ended = false;
    bool m_failed = false;
};

// Spins the event loop until start-up has shown its outcome (at most 20 s).
inline StartupState waitForStartup()
{
    for (int i = 0; i < 2000 && startupState() == StartupState::Running; ++i)
        processEventsFor(10);
    return startupState();
}

} // namespace rudo::test
