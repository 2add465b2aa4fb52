#pragma once
// RUDO's side of the Medula portal window: starts the window's program, follows
// the addresses it loads, asks it for the open page and closes it again. What
// the window sends is read as outside input (MedulaPortalReader); a window
// that sends what cannot be read, or does not answer, is ended.
#include "core/completer.h"
#include "sgk/medula_portal.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QProcess>

#include <optional>

class QTimer;

namespace rudo {

// The window's process. Destroyed while the window still runs (at exit, when
// no event loop is left to wait in), it asks the window to close (its input
// ends, and it gets SIGTERM), waits for it at most
// MedulaPortalClient::kExitWaitMs and only then kills it, where QProcess would
// kill it at once.
class MedulaPortalProcess : public QProcess {
    Q_OBJECT
public:
    using QProcess::QProcess;
    ~MedulaPortalProcess() override;
};

class MedulaPortalClient : public QObject {
    Q_OBJECT
public:
    // How long a closing window may take to clear its session before it is killed.
    static constexpr int kCloseGraceMs = 5000;
    // At exit, with no event loop left to wait in, how long the window is
    // waited for (blocking) before it is killed.
    static constexpr int kExitWaitMs = 1500;

    // `program`: the window's program (empty: RUDO-medula beside the running
    // program); `start`: the first page (empty: the portal's login page).
    MedulaPortalClient(QString program, QUrl start, int readTimeoutMs = kMedulaReadTimeoutMs, QObject* parent = nullptr,
                       int closeGraceMs = kCloseGraceMs);
    // Closes the window: asks it to close (its input ends, and it gets
    // SIGTERM) and kills it only if it is still there after the grace period,
    // without blocking; the process object outlives the client until then.
    // Should the program exit first, the window is waited for at most
    // kExitWaitMs before it is killed.
    ~MedulaPortalClient() override;

    // Starts the window, or brings it to the front when it is running.
    void open();
    bool isRunning() const;
    // What the import screen shows about the window: opening, open, or why it is not.
    QString statusText() const { return m_status; }

    // The open page's HTML. None when the window is not running, stops, sends
    // what cannot be read or does not answer in time; statusText() says why.
    QCoro::Task<std::optional<QString>> readPage();

signals:
    void addressChanged(const QString& address);
    void statusChanged(const QString& status);

private:
    void setStatus(const QString& status);
    void onOutput();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    // Closes the window as the destructor does and shows why.
    void stop(const QString& why);
    // Lets go of the window, if any, and closes it as described at the destructor.
    void releaseWindow();
    void answer(std::optional<QString> page);

    QString m_program;
    QUrl m_start;
    int m_readTimeoutMs;
    int m_closeGraceMs;
    QProcess* m_process = nullptr;
    QTimer* m_readTimer;
    MedulaPortalReader m_reader;
    std::optional<Completer<std::optional<QString>>> m_pending;
    QString m_status;
};

} // namespace rudo
