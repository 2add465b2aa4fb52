#include "core/secure_store.h"

#include "core/service_registry.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace rudo {
namespace {
RegisteredService<SecureStore>& slot()
{
    static RegisteredService<SecureStore> s(QStringLiteral("SecureStore"));
    return s;
}

QCoro::Task<> finish(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}
} // namespace

SecureStore& SecureStore::instance()
{
    return slot().get([] { return new QtKeychainStore; });
}

void SecureStore::setInstance(std::unique_ptr<SecureStore> store) { slot().set(std::move(store)); }

QtKeychainStore::QtKeychainStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> QtKeychainStore::read(QString key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    co_await finish(job);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw KeychainError(job.errorString());
    co_return job.textData();
}

QCoro::Task<> QtKeychainStore::write(QString key, QString value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    co_await finish(job);
    if (job.error() != QKeychain::NoError)
        throw KeychainError(job.errorString());
}

QCoro::Task<> QtKeychainStore::remove(QString key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    co_await finish(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw KeychainError(job.errorString());
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    if (failing)
        throw KeychainError(QStringLiteral("keychain unavailable"));
    auto it = entries.constFind(key);
    if (it == entries.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    if (failing)
        throw KeychainError(QStringLiteral("keychain unavailable"));
    entries.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    if (failing)
        throw KeychainError(QStringLiteral("keychain unavailable"));
    entries.remove(key);
    co_return;
}

} // namespace rudo
