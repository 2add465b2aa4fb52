#pragma once
#include "core/app_errors.h"
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace rudo {

// Why a keychain call failed, as far as can be told.
enum class KeychainFailure {
    Other,
    NoService, // nothing on the session bus answers for the keyring
    Locked,    // the keyring stayed locked
    Refused,   // the user refused or cancelled the keyring's prompt
    TimedOut,  // no answer within the time limit
    Skipped,   // the user went on without waiting for the keyring
};

// The Turkish sentence for a kind of failure.
QString keychainFailureText(KeychainFailure kind);

// A failure of the keychain itself (no back-end, access refused), as opposed to
// an entry that is simply absent. The message is Turkish; the keychain
// library's own text, when there is one, is kept apart as the detail.
class KeychainError : public AppError {
public:
    explicit KeychainError(const QString& message, KeychainFailure kind = KeychainFailure::Other, QString detail = {})
        : AppError(message), m_kind(kind), m_detail(std::move(detail))
    {}
    explicit KeychainError(KeychainFailure kind, QString detail = {})
        : KeychainError(keychainFailureText(kind), kind, std::move(detail))
    {}
    KeychainFailure kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }

private:
    KeychainFailure m_kind;
    QString m_detail;
};

// What the keyring's service answers before a call: nothing (no session bus
// to ask it on, or no service on the bus), that it is open for use, or that a
// call will ask the user (a locked keyring, or none created yet). Unknown: the
// store cannot tell.
enum class KeyringState { Unknown, NoBus, NoService, Ready, NeedsUser };

// What a probe that found no keyring saw, as a Turkish sentence for the
// technical detail; empty for the other states.
QString keyringFinding(KeyringState state);

// The keychain-backed secure string store: the only place secrets are kept.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    // The stored text, or nothing when the entry does not exist. Throws KeychainError.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Throws KeychainError.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deleting an absent entry is not an error. Throws KeychainError.
    virtual QCoro::Task<> remove(QString key) = 0;
    // Asks the keyring's service how a call would go; never throws. Unknown
    // unless the store can tell.
    virtual QCoro::Task<KeyringState> probe();

    // The store in use: the system keychain unless one was injected. Both
    // register it with the ServiceRegistry.
    static SecureStore& instance();
    static void setInstance(std::unique_ptr<SecureStore> store);
};

// The system keychain through QtKeychain (Secret Service on Linux).
class QtKeychainStore : public SecureStore {
public:
    explicit QtKeychainStore(QString service = QStringLiteral("RUDO"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    // The Secret Service on the session bus (probeSecretService).
    QCoro::Task<KeyringState> probe() override;

private:
    QString m_service;
};

// An in-memory store for tests; it can be made to fail every call (as a
// keychain without a service, the detail "keychain unavailable").
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QHash<QString, QString> entries;
    bool failing = false;
};

} // namespace rudo
