#pragma once
// The start-up sequence and the entry that shows its outcome: every box opened,
// the settings loaded, error recording installed, the timers and watchers
// started, the defaults seeded, the central services started, the reference
// stores released and the background jobs started. An awaited or synchronous
// step that fails ends the sequence, and the start-up failure screen is shown
// instead of the application; started-and-not-awaited steps only record their
// failures.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class QMainWindow;
class QWidget;

namespace rudo {

// Puts a screen in place of the application's current one.
using ShowScreen = std::function<void(QWidget* screen)>;

class Startup {
public:
    // The sequence. `show` puts the data-pack installer on screen when the
    // built-in data pack is due.
    static QCoro::Task<> run(ShowScreen show);
    // The step being run, e.g. "1. AppDatabase.openBoxes".
    static QString currentStep();
    // How many document migrations started by the sequence have ended,
    // failed ones included.
    static int documentMigrationsFinished();
};

// AlreadyOpen: another RUDO holds the data folder; this start ran nothing.
enum class StartupState { NotStarted, Running, Succeeded, Failed, AlreadyOpen };

// Runs the sequence, then shows in the window either the first screen of the
// application or the start-up failure screen. Never throws. While another
// RUDO holds the data folder it runs nothing: it asks that one to bring its
// window forward and says in the window that RUDO is already open.
// The state and the step register with the ServiceRegistry, whose reset
// returns them to NotStarted.
QCoro::Task<> runApplication(QPointer<QMainWindow> window);
StartupState startupState();

} // namespace rudo
