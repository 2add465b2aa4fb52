/*
 * Reads, writes and removes secrets, either in the system keychain through QtKeychain jobs or in a
 * map held in memory. A keychain call sets up a job, lets finish() suspend the coroutine until the
 * job reports, and then looks at job.error(); failureOf() turns a failure into a KeychainError
 * with a kind. SecureStore::instance() and setInstance() work on one shared slot, for which the
 * keychain store is the default. The text functions put failure kinds and probe results into
 * Turkish.
 */
#include "core/secure_store.h"

#include "core/keyring_wait.h"
#include "core/service_registry.h"

#include <QDBusConnection>

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace rudo {
namespace {
RegisteredService<SecureStore>& storeSlot()
{
    static RegisteredService<SecureStore> s(QStringLiteral("SecureStore"));
    return s;
}

// Takes the job by reference: it is a local of the awaiting coroutine, whose frame stays alive
// during the wait, so the caller can read the error and the data afterwards.
QCoro::Task<> finish(QKeychain::Job& job)
{
    // Must come before the start. With auto-delete on, the library would delete a job that was not
    // made with new once it has finished.
    job.setAutoDelete(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

// The job's failure in Turkish, with the library's (English) text as detail.
KeychainError failureOf(const QKeychain::Job& job)
{
    const QString text = job.errorString();
    KeychainFailure kind = KeychainFailure::Other;
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
        kind = KeychainFailure::NoService;
        break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        kind = KeychainFailure::Refused;
        break;
    // The first match wins. "locked" is tested last, so a text that has both "dismissed" and
    // "locked" counts as Refused; a text without a match stays Other.
    default:
        // The Secret Service back-end reports bus and prompt failures as
        // plain text.
        if (text.contains(QLatin1String("Could not connect")) || text.contains(QLatin1String("ServiceUnknown"))
            || text.contains(QLatin1String("was not provided by any .service files"))
            || text.contains(QLatin1String("Cannot autolaunch")))
            kind = KeychainFailure::NoService;
        else if (text.contains(QLatin1String("dismissed"), Qt::CaseInsensitive)
                 || text.contains(QLatin1String("cancel"), Qt::CaseInsensitive))
            kind = KeychainFailure::Refused;
        else if (text.contains(QLatin1String("locked"), Qt::CaseInsensitive))
            kind = KeychainFailure::Locked;
        break;
    }
    return KeychainError(kind, text);
}
} // namespace

QString keychainFailureText(KeychainFailure kind)
{
    // No default label, so that a compiler can warn about a kind without a case. Other leaves the
    // switch for the general text at the end.
    switch (kind) {
    case KeychainFailure::NoService:
        return QStringLiteral("Bu oturumda sistem anahtarlığı hizmeti bulunamadı.");
    case KeychainFailure::Locked:
        return QStringLiteral("Sistem anahtarlığının kilidi açılmadı.");
    case KeychainFailure::Refused:
        return QStringLiteral("Sistem anahtarlığına erişim reddedildi.");
    case KeychainFailure::TimedOut:
        return QStringLiteral("Anahtar deposu zamanında yanıt vermedi.");
    case KeychainFailure::Skipped:
        return QStringLiteral("Anahtarlık beklenmeden devam edildi.");
    case KeychainFailure::Other:
        break;
    }
    return QStringLiteral("Sistem anahtarlığı bir hata bildirdi.");
}

QString keyringFinding(KeyringState state)
{
    switch (state) {
    case KeyringState::NoBus:
        return QStringLiteral("Oturumun D-Bus veri yoluna bağlanılamadı (oturum veri yolu yok); sistem anahtarlığına "
                              "(Secret Service) bu yol üzerinden ulaşılır.");
    case KeyringState::NoService:
        return QStringLiteral("Oturumun D-Bus veri yolunda Secret Service (org.freedesktop.secrets) hizmeti yanıt "
                              "vermedi; GNOME Anahtarlık ya da KWallet gibi bir anahtarlık çalışmıyor.");
    // These states name no cause for a failure, so the finding is empty.
    case KeyringState::Unknown:
    case KeyringState::Ready:
    case KeyringState::NeedsUser:
        break;
    }
    return {};
}

// The answer of a store that has no way to look; QtKeychainStore has its own version, which asks
// the session bus.
QCoro::Task<KeyringState> SecureStore::probe() { co_return KeyringState::Unknown; }

SecureStore& SecureStore::instance()
{
    return storeSlot().get([] { return new QtKeychainStore; });
}

void SecureStore::setInstance(std::unique_ptr<SecureStore> store) { storeSlot().set(std::move(store)); }

QtKeychainStore::QtKeychainStore(QString service) : m_service(std::move(service)) {}

// The key comes by value, so the coroutine frame holds its own copy while it is suspended and the
// caller's string may be gone by then.
QCoro::Task<std::optional<QString>> QtKeychainStore::read(QString key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    co_await finish(job);
    // A missing entry is an answer, not a failure. It has to be tested before the general check,
    // which would throw for it.
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw failureOf(job);
    co_return job.textData();
}

QCoro::Task<> QtKeychainStore::write(QString key, QString value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    co_await finish(job);
    if (job.error() != QKeychain::NoError)
        throw failureOf(job);
}

QCoro::Task<> QtKeychainStore::remove(QString key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    co_await finish(job);
    // An entry that is not there counts as removed, so a removal can be repeated.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw failureOf(job);
}

QCoro::Task<KeyringState> QtKeychainStore::probe()
{
    // No keychain job is started here. A bus that is not connected is passed on as it is, since
    // the probe reports that case as NoBus.
    co_return co_await probeSecretService(QDBusConnection::sessionBus());
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    // Fails with the kind a session without a keychain gives. Thrown inside a coroutine, the error
    // reaches the caller when the task is awaited, as with the keychain store.
    if (failing)
        throw KeychainError(KeychainFailure::NoService, QStringLiteral("keychain unavailable"));
    auto it = entries.constFind(key);
    if (it == entries.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    if (failing)
        throw KeychainError(KeychainFailure::NoService, QStringLiteral("keychain unavailable"));
    entries.insert(key, value);
    // Makes the function a coroutine; without it nothing would create the task it returns.
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    if (failing)
        throw KeychainError(KeychainFailure::NoService, QStringLiteral("keychain unavailable"));
    // An absent key is no failure here either: the map is then left as it is.
    entries.remove(key);
    co_return;
}

} // namespace rudo
