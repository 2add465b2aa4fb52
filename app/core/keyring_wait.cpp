/*
 * Runs a keychain read or write while a time limit and a probe of the keyring go on beside it. The
 * three share one Race: the probe leaves its finding there, and the timer reads it to choose
 * between showing the wait and failing the call. The user can end a pending call through skip(). A
 * failure is given a more exact kind from the finding before it reaches the caller. The probe of
 * the Secret Service over D-Bus is at the end.
 */
#include "core/keyring_wait.h"

#include "core/completer.h"
#include "core/service_registry.h"
#include "core/task_timeout.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <type_traits>

namespace rudo {

namespace {

RegisteredService<KeyringWait>& slot()
{
    static RegisteredService<KeyringWait> s(QStringLiteral("KeyringWait"));
    return s;
}

// One keychain call racing its time limit and the probe of the keyring.
struct Race {
    // Set once the outcome is in; the probe, the timer and skip() then leave the call alone.
    bool done = false;
    // Stays Unknown until the probe has finished, and also when it throws.
    KeyringState state = KeyringState::Unknown;
    std::function<void(std::exception_ptr)> fail;
    std::function<void()> showWaiting;
};

// Takes the shared pointer by value, so the Race outlives the suspension even if the call has
// ended meanwhile.
QCoro::Task<> probeInto(std::shared_ptr<Race> race)
{
    KeyringState state = KeyringState::Unknown;
    try {
        state = co_await SecureStore::instance().probe();
    } catch (...) {
    }
    race->state = state;
    // A keyring that will ask the user: the wait is shown at once.
    if (!race->done && state == KeyringState::NeedsUser)
        race->showWaiting();
}

bool nothingThere(KeyringState state) { return state == KeyringState::NoBus || state == KeyringState::NoService; }

// A failure that the store could not name, named from what the probe found.
// When the probe found no keyring, the detail says what it found, in Turkish,
// before the library's own text.
std::exception_ptr refined(std::exception_ptr error, KeyringState state)
{
    // Rethrowing is the way to see the type behind the pointer; an error that is not a
    // KeychainError is returned as it came.
    try {
        std::rethrow_exception(error);
    } catch (const KeychainError& e) {
        KeychainFailure kind = e.kind();
        QString library = e.detail();
        // Only Other is renamed; a skipped or timed-out call keeps its kind whatever the probe
        // found.
        if (kind == KeychainFailure::Other) {
            if (library.isEmpty())
                library = e.message();
            if (nothingThere(state))
                kind = KeychainFailure::NoService;
            else if (state == KeyringState::NeedsUser)
                kind = KeychainFailure::Locked;
        }
        // Also reached by the timer's own NoService error, which has no detail: it gets the
        // finding alone. An Other error with the message "x" and the state NoBus becomes NoService
        // with the finding, then "x" on a second line.
        if (kind == KeychainFailure::NoService && nothingThere(state)) {
            QString detail = keyringFinding(state);
            if (!library.isEmpty())
                detail += QStringLiteral("\nAnahtarlık kitaplığının iletisi: ") + library;
            return std::make_exception_ptr(KeychainError(kind, detail));
        }
        // Only the change from Other to Locked gets here, as a rename to NoService has returned
        // above.
        if (kind != e.kind())
            return std::make_exception_ptr(KeychainError(kind, library));
    } catch (...) {
    }
    return error;
}

// The reply of a D-Bus call, awaited without blocking.
QCoro::Task<QDBusMessage> replyOf(QDBusPendingCall pending)
{
    QDBusPendingCallWatcher watcher(pending);
    Completer<> finished;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [finished]() mutable { finished.complete(); });
    co_await finished.future();
    co_return watcher.reply();
}

// Errors that mean nothing on the bus answers for the service.
bool nothingAnswers(const QDBusMessage& reply)
{
    // Any other error, such as AccessDenied, came from something that answered. A reply without an
    // error has an empty name and matches nothing.
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
           || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
           || name == QLatin1String("org.freedesktop.DBus.Error.NoServer")
           || name == QLatin1String("org.freedesktop.DBus.Error.Disconnected")
           || name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
           || name == QLatin1String("org.freedesktop.DBus.Error.TimedOut")
           || name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn"));
}

// Applies to each D-Bus call; probeSecretService makes up to two in a row, so it may take about 20
// seconds.
constexpr int kProbeTimeoutMs = 10000;

} // namespace

KeyringWait& KeyringWait::instance()
{
    return slot().get([] { return new KeyringWait; });
}

void KeyringWait::setWaiting(bool waiting)
{
    if (m_waiting == waiting)
        return;
    m_waiting = waiting;
    emit waitingChanged(waiting);
}

void KeyringWait::skip()
{
    // Empty while no call is pending, so a late click does nothing.
    if (m_giveUp)
        m_giveUp();
}

template <typename T>
QCoro::Task<T> KeyringWait::call(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    // The task's outcome and race->fail both end up here, so the code that awaits it need not know
    // which one ended the wait.
    Completer<T> result;
    detail::forwardInto<T>(std::move(task), result);
    auto race = std::make_shared<Race>();
    // The object may be gone when the coroutine resumes, so members are reached only through this
    // pointer from then on.
    const QPointer<KeyringWait> self(this);
    // A task that finished without suspending needs no probe, timer or skip, and the wait is never
    // shown for it.
    if (!result.isCompleted()) {
        race->fail = [result](std::exception_ptr error) mutable { result.fail(std::move(error)); };
        race->showWaiting = [self] {
            if (self)
                self->setWaiting(true);
        };
        m_giveUp = [race] {
            if (!race->done)
                race->fail(std::make_exception_ptr(KeychainError(KeychainFailure::Skipped)));
        };
        // Not awaited: a QCoro task starts at once and runs on by itself, beside the keychain
        // call.
        probeInto(race);
        // At the limit a keyring that answers is waiting for the user; with
        // nothing answering the call counts as failed, as it always did.
        QTimer::singleShot(limit, QCoreApplication::instance(), [race] {
            // The timer is not stopped when the call ends, so it can fire afterwards; its own copy
            // of the pointer keeps the Race valid.
            if (race->done)
                return;
            switch (race->state) {
            case KeyringState::Ready:
            case KeyringState::NeedsUser:
                // The call is not failed here: from now on it has no time limit and ends by its
                // own outcome or by skip().
                race->showWaiting();
                return;
            case KeyringState::NoBus:
            case KeyringState::NoService:
                race->fail(std::make_exception_ptr(KeychainError(KeychainFailure::NoService)));
                return;
            case KeyringState::Unknown:
                race->fail(std::make_exception_ptr(KeychainError(KeychainFailure::TimedOut)));
                return;
            }
        });
    }
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    // An optional cannot hold void, so a bool takes its place for write().
    std::optional<Stored> value;
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await result.future();
            value = true;
        } else {
            value = co_await result.future();
        }
    } catch (...) {
        // Kept rather than passed on at once, so that the cleanup below runs for success and
        // failure alike.
        error = std::current_exception();
    }
    // Set before the wait is hidden, or a probe finishing later would show it again with no call
    // left to hide it.
    race->done = true;
    if (self) {
        self->m_giveUp = nullptr;
        self->setWaiting(false);
    }
    // The state may still be Unknown if the call failed before the probe was through; an Other
    // error then stays as it is.
    if (error)
        std::rethrow_exception(refined(error, race->state));
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*value);
}

QCoro::Task<std::optional<QString>> KeyringWait::read(QString key, std::chrono::milliseconds limit)
{
    co_return co_await call(SecureStore::instance().read(key), limit);
}

QCoro::Task<> KeyringWait::write(QString key, QString value, std::chrono::milliseconds limit)
{
    co_await call(SecureStore::instance().write(key, value), limit);
}

QCoro::Task<KeyringState> probeSecretService(QDBusConnection bus)
{
    if (!bus.isConnected())
        co_return KeyringState::NoBus;
    const QString service = QStringLiteral("org.freedesktop.secrets");
    QDBusMessage readAlias = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/secrets"),
                                                            QStringLiteral("org.freedesktop.Secret.Service"),
                                                            QStringLiteral("ReadAlias"));
    readAlias << QStringLiteral("default");
    const QDBusMessage alias = co_await replyOf(bus.asyncCall(readAlias, kProbeTimeoutMs));
    // An error from a service that does answer still counts as Ready.
    if (alias.type() == QDBusMessage::ErrorMessage)
        co_return nothingAnswers(alias) ? KeyringState::NoService : KeyringState::Ready;
    const QList<QVariant> found = alias.arguments();
    const QString path = found.isEmpty() ? QString() : qvariant_cast<QDBusObjectPath>(found.first()).path();
    // No default keyring yet: the first write creates one and asks for its password.
    if (path.isEmpty() || path == QLatin1String("/"))
        co_return KeyringState::NeedsUser;
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage locked = co_await replyOf(bus.asyncCall(get, kProbeTimeoutMs));
    // The service has answered once already, so an unreadable lock state is no reason to report it
    // missing.
    if (locked.type() == QDBusMessage::ErrorMessage || locked.arguments().isEmpty())
        co_return KeyringState::Ready;
    // Properties.Get wraps its result in a D-Bus variant, hence the two steps to the bool.
    const bool isLocked = qvariant_cast<QDBusVariant>(locked.arguments().first()).variant().toBool();
    co_return isLocked ? KeyringState::NeedsUser : KeyringState::Ready;
}

} // namespace rudo
