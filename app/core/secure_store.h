#pragma once
#include "core/app_errors.h"
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace rudo {

// A failure of the keychain itself (no back-end, access refused), as opposed to
// an entry that is simply absent.
class KeychainError : public AppError {
public:
    using AppError::AppError;
};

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

private:
    QString m_service;
};

// An in-memory store for tests; it can be made to fail every call.
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QHash<QString, QString> entries;
    bool failing = false;
};

} // namespace rudo
