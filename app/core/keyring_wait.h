#pragma once
// The wait for the system keyring. A keychain call that nothing answers fails
// after the time limit; but while the keyring's service answers and asks the
// user for the keyring password (a locked keyring, or a first one being
// created), the call waits for the user instead of counting as failed, says so
// (isWaiting, waitingChanged: the start-up screen shows it) and can be given up
// (skip), which counts as a key-store failure.
#include "core/secure_store.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QDBusConnection;

namespace rudo {

class KeyringWait : public QObject {
    Q_OBJECT
public:
    // Registered with the ServiceRegistry (a reset makes a fresh one).
    static KeyringWait& instance();

    // SecureStore::instance().read / write under the rule above. Throws
    // KeychainError: the store's own (a NoService one with what the probe
    // found as its detail), TimedOut or NoService past the limit,
    // Skipped when given up.
    QCoro::Task<std::optional<QString>> read(QString key, std::chrono::milliseconds limit);
    QCoro::Task<> write(QString key, QString value, std::chrono::milliseconds limit);

    // Whether a call is waiting for the user at the keyring's prompt.
    bool isWaiting() const { return m_waiting; }
    // Gives up the running call; it fails with KeychainFailure::Skipped.
    void skip();

signals:
    void waitingChanged(bool waiting);

private:
    template <typename T>
    QCoro::Task<T> call(QCoro::Task<T> task, std::chrono::milliseconds limit);
    void setWaiting(bool waiting);

    bool m_waiting = false;
    std::function<void()> m_giveUp; // fails the running call
};

// Asks the Secret Service on the bus how a keychain call would go: NoBus
// when the bus is not connected, NoService when nothing answers for
// "org.freedesktop.secrets", NeedsUser when its
// default collection is locked or missing, Ready otherwise. Never throws.
QCoro::Task<KeyringState> probeSecretService(QDBusConnection bus);

} // namespace rudo
