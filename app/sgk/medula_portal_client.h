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

class MedulaPortalClient : public QObject {
    Q_OBJECT
public:
    // How long a closing window may take to clear its session before it is killed.
    static constexpr int kCloseGraceMs = 5000;

    // `program`: the window's program (empty: RUDO-medula beside the running
    // program); `start`: the first page (empty: the portal's login page).
    MedulaPortalClient(QString program, QUrl start, int readTimeoutMs = kMedulaReadTimeoutMs, QObject* parent = nullptr);
    // Closes the window: its input ends, and it is killed if it is still
    // there after kCloseGraceMs.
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
    // Kills the window and shows why.
    void stop(const QString& why);
    void answer(std::optional<QString> page);

    QString m_program;
    QUrl m_start;
    int m_readTimeoutMs;
    QProcess* m_process = nullptr;
    QTimer* m_readTimer;
    MedulaPortalReader m_reader;
    std::optional<Completer<std::optional<QString>>> m_pending;
    QString m_status;
};

} // namespace rudo
