// The wait for the system keyring: the probe of the Secret Service on a
// private bus, and the time limit that holds only while nothing answers.
#include "common/secret_service_double.h"
#include "common/test_support.h"
#include "core/completer.h"
#include "core/keyring_wait.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace rudo;
using namespace std::chrono_literals;

namespace {

// A keychain whose service answers the probe with `state` and whose calls
// answer after `answerMs` (not before releaseStuck() when negative), or fail as
// `failure` says.
class SlowKeychain : public SecureStore {
public:
    KeyringState state = KeyringState::Unknown;
    int answerMs = -1;
    std::optional<KeychainError> failure;

    // Lets the calls that were never answered finish (their late results are
    // dropped), so that no waiting task outlives the test.
    void releaseStuck()
    {
        for (Completer<>& stuck : m_stuck)
            stuck.complete();
        m_stuck.clear();
        test::processEventsFor(50);
    }

    QCoro::Task<std::optional<QString>> read(QString) override
    {
        co_await after(answerMs);
        if (failure)
            throw *failure;
        co_return QStringLiteral("anahtar");
    }
    QCoro::Task<> write(QString, QString) override { co_await after(answerMs); }
    QCoro::Task<> remove(QString) override { co_return; }
    QCoro::Task<KeyringState> probe() override { co_return state; }

private:
    QCoro::Task<> after(int ms)
    {
        Completer<> done;
        if (ms >= 0)
            QTimer::singleShot(ms, [done]() mutable { done.complete(); });
        else
            m_stuck.push_back(done);
        co_await done.future();
    }

    std::vector<Completer<>> m_stuck;
};

SlowKeychain& installSlowKeychain()
{
    auto store = std::make_unique<SlowKeychain>();
    SlowKeychain& ref = *store;
    SecureStore::setInstance(std::move(store));
    return ref;
}

KeychainFailure failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const KeychainError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no KeychainError";
    return KeychainFailure::Other;
}

} // namespace

TEST(KeyringWaitTest, TheProbeTellsWhetherTheKeyringWillAskTheUser)
{
    test::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not available";
    const QDBusConnection client = bus.connect(QStringLiteral("istemci"));
    ASSERT_TRUE(client.isConnected());
    EXPECT_EQ(test::runTask(probeSecretService(client)), KeyringState::NoService);

    struct Case {
        bool hasDefault;
        bool locked;
        KeyringState expected;
    };
    int n = 0;
    for (const Case c : {Case{false, false, KeyringState::NeedsUser}, Case{true, true, KeyringState::NeedsUser},
                         Case{true, false, KeyringState::Ready}}) {
        const QDBusConnection serviceSide = bus.connect(QStringLiteral("hizmet%1").arg(n++));
        test::SecretServiceDouble service(serviceSide, c.hasDefault, c.locked);
        EXPECT_EQ(test::runTask(probeSecretService(client)), c.expected) << c.hasDefault << c.locked;
    }
    EXPECT_EQ(test::runTask(probeSecretService(QDBusConnection(QStringLiteral("bagli-degil")))), KeyringState::NoBus);
}

TEST(KeyringWaitTest, TheLimitHoldsOnlyWhileNothingAnswers)
{
    SlowKeychain& store = installSlowKeychain();
    KeyringWait& wait = KeyringWait::instance();
    QSignalSpy shown(&wait, &KeyringWait::waitingChanged);
    QElapsedTimer timer;

    // Nothing answers: the call fails at the limit.
    for (const auto& [state, expected] : {std::pair{KeyringState::Unknown, KeychainFailure::TimedOut},
                                          std::pair{KeyringState::NoService, KeychainFailure::NoService},
                                          std::pair{KeyringState::NoBus, KeychainFailure::NoService}}) {
        store.state = state;
        store.answerMs = -1;
        timer.start();
        EXPECT_EQ(failureOf([&] { test::runTask(wait.read(QStringLiteral("k"), 150ms)); }), expected);
        EXPECT_LT(timer.elapsed(), 1000);
    }
    EXPECT_EQ(shown.count(), 0);

    // The keyring answers and asks the user: the call waits past the limit,
    // shown as waiting (at once for a locked keyring, at the limit otherwise).
    for (const KeyringState state : {KeyringState::NeedsUser, KeyringState::Ready}) {
        store.state = state;
        store.answerMs = 600;
        shown.clear();
        timer.start();
        EXPECT_EQ(test::runTask(wait.read(QStringLiteral("k"), 150ms)), QStringLiteral("anahtar"));
        EXPECT_GE(timer.elapsed(), 590);
        ASSERT_EQ(shown.count(), 2);
        EXPECT_TRUE(shown[0][0].toBool());
        EXPECT_FALSE(shown[1][0].toBool());
        EXPECT_FALSE(wait.isWaiting());
    }

    // Going on without the keyring ends the wait as a key-store failure.
    store.state = KeyringState::NeedsUser;
    store.answerMs = -1;
    QTimer::singleShot(300, &wait, [&wait] {
        EXPECT_TRUE(wait.isWaiting());
        wait.skip();
    });
    EXPECT_EQ(failureOf([&] { test::runTask(wait.write(QStringLiteral("k"), QStringLiteral("v"), 150ms)); }),
              KeychainFailure::Skipped);
    EXPECT_FALSE(wait.isWaiting());

    // A failure the library could not name is named from the probe; the
    // detail says in Turkish what the probe found, then the library's text.
    const QString noBus = QStringLiteral("Oturumun D-Bus veri yoluna bağlanılamadı (oturum veri yolu yok); sistem "
                                         "anahtarlığına (Secret Service) bu yol üzerinden ulaşılır.");
    const QString noService = QStringLiteral("Oturumun D-Bus veri yolunda Secret Service (org.freedesktop.secrets) "
                                             "hizmeti yanıt vermedi; GNOME Anahtarlık ya da KWallet gibi bir "
                                             "anahtarlık çalışmıyor.");
    struct Case {
        KeyringState state;
        KeychainError failure;
        QString detail;
    };
    const Case cases[] = {
        {KeyringState::NoBus, KeychainError(QStringLiteral("Unknown error")),
         noBus + QStringLiteral("\nAnahtarlık kitaplığının iletisi: Unknown error")},
        {KeyringState::NoService, KeychainError(QStringLiteral("Could not connect: No such file or directory")),
         noService + QStringLiteral("\nAnahtarlık kitaplığının iletisi: Could not connect: No such file or directory")},
        // Named by the library already: the finding is put before its text all the same.
        {KeyringState::NoBus, KeychainError(KeychainFailure::NoService, QStringLiteral("No backend")),
         noBus + QStringLiteral("\nAnahtarlık kitaplığının iletisi: No backend")},
        // The probe could not tell: the library's text alone.
        {KeyringState::Unknown, KeychainError(KeychainFailure::NoService, QStringLiteral("No backend")),
         QStringLiteral("No backend")},
    };
    store.answerMs = 0;
    for (const Case& c : cases) {
        store.state = c.state;
        store.failure = c.failure;
        try {
            test::runTask(wait.read(QStringLiteral("k"), 150ms));
            ADD_FAILURE() << "no failure";
        } catch (const KeychainError& e) {
            EXPECT_EQ(e.kind(), KeychainFailure::NoService);
            EXPECT_EQ(e.message(), QStringLiteral("Bu oturumda sistem anahtarlığı hizmeti bulunamadı."));
            EXPECT_EQ(e.detail(), c.detail);
        }
    }
    store.releaseStuck();
}
