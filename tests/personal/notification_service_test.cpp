// The reminder-notification switch and the permission it needs.
#include "common/failing_box.h"
#include "common/secret_service_double.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "personal/notification_service.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace rudo;

namespace rudo::test {

// A desktop notification service on a private bus: it lists the capabilities
// it was given and keeps every Notify call.
struct NotifyCall {
    QString appName;
    // Zero is what the notification protocol uses for "replace nothing", so a new notification
    // arrives with 0 here and a replacement with an id the server gave out earlier.
    uint replacesId = 0;
    QString summary;
    QString body;
};

// The double owns the service name and the object path for exactly its own lifetime. A client on
// the same bus therefore sees a notification service appear when an instance is built and vanish
// when it goes out of scope, which lets the test loop swap one server for another.
class NotificationServerDouble : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    NotificationServerDouble(QDBusConnection bus, QStringList capabilities)
        : m_bus(std::move(bus)), m_capabilities(std::move(capabilities))
    {
        // The object goes up before the name is claimed, so a client that notices the name already
        // finds the methods behind it. QtDBus exports the slots under their C++ names, and the
        // interface name comes from the Q_CLASSINFO above.
        m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots);
        m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~NotificationServerDouble() override
    {
        // The reverse order of the constructor: the name goes first, so the service is never
        // announced without its object.
        m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
    const QList<NotifyCall>& calls() const { return m_calls; }

public slots:
    QStringList GetCapabilities() { return m_capabilities; }
    // The unused parameters have to stay. QtDBus picks a slot by its argument types, and a shorter
    // signature would not match the protocol's Notify call.
    uint Notify(const QString& appName, uint replacesId, const QString& /*icon*/, const QString& summary,
                const QString& body, const QStringList& /*actions*/, const QVariantMap& /*hints*/, int /*timeout*/)
    {
        m_calls.append({appName, replacesId, summary, body});
        // Ids count up from 1, since the size is read after the append: the first call gets 1, the
        // second 2. Zero is never handed out, so a later replacesId of 1 can only mean the first
        // notification.
        return static_cast<uint>(m_calls.size());
    }

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    QList<NotifyCall> m_calls;
};

} // namespace rudo::test

namespace {

const QString kKey = QStringLiteral("push_notifications_enabled");

class NotificationServiceTest : public ::testing::Test {
protected:
    // The store has to be initialised before a box can be opened. The settings box stays open for
    // the test, because the service reads and writes the switch there.
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        settings = BoxStore::openBox(kSettingsBox);
    }
    void TearDown() override { BoxStore::closeAll(); }

    // The same box the service uses, held so that tests can plant raw values and check what was
    // really stored instead of trusting isEnabled().
    std::shared_ptr<Box> settings;
};

} // namespace

TEST_F(NotificationServiceTest, TheSettingIsOnOnlyForTheStoredTrue)
{
    NotificationSettingsRepository repository;
    EXPECT_FALSE(repository.isEnabled()); // absent
    // The check is on type as well as value: the text "true" and the number 1 both read as off,
    // just like null. A damaged setting can thus switch reminders off but never on.
    const std::pair<Record, bool> cases[] = {{Record(true), true},
                                             {Record(false), false},
                                             {Record("true"), false},
                                             {Record(1), false},
                                             {Record(nullptr), false}};
    for (const auto& [stored, expected] : cases) {
        settings->put(kKey, stored);
        EXPECT_EQ(repository.isEnabled(), expected) << stored.dump();
    }
    repository.setEnabled(true);
    EXPECT_EQ(settings->get(kKey), Record(true));

    // With the box closed the two directions differ: reading falls back to off, while writing
    // throws, so a lost change cannot look like a success.
    BoxStore::closeBox(kSettingsBox);
    EXPECT_FALSE(repository.isEnabled());
    EXPECT_THROW(repository.setEnabled(true), StorageError);
}

TEST_F(NotificationServiceTest, SwitchingOnNeedsThePermission)
{
    NotificationService& service = NotificationService::instance();

    // Refused: the answer is no and the stored value stays as it was.
    service.setPermissionOverride(false);
    EXPECT_FALSE(test::runTask(service.requestPermission()));
    // The refusal is tried from two starting points. With no stored value the key must stay absent
    // rather than become false, and a stored false must stay as it is.
    EXPECT_FALSE(test::runTask(service.setEnabled(true)));
    EXPECT_FALSE(settings->get(kKey).has_value());
    settings->put(kKey, Record(false));
    EXPECT_FALSE(test::runTask(service.setEnabled(true)));
    EXPECT_EQ(settings->get(kKey), Record(false));

    // Granted: stored, and the answer is yes.
    service.setPermissionOverride(true);
    EXPECT_TRUE(test::runTask(service.setEnabled(true)));
    EXPECT_EQ(settings->get(kKey), Record(true));
    EXPECT_TRUE(service.isEnabled());

    // Off needs no permission.
    service.setPermissionOverride(false);
    // The result says whether the request was carried out, not the new state, so a successful
    // switch-off answers true while isEnabled() turns false.
    EXPECT_TRUE(test::runTask(service.setEnabled(false)));
    EXPECT_EQ(settings->get(kKey), Record(false));
    EXPECT_FALSE(service.isEnabled());
}

TEST_F(NotificationServiceTest, AFailingWriteReachesTheCaller)
{
    NotificationService& service = NotificationService::instance();
    // Permission is granted so that switching on gets as far as the write. A refusal would answer
    // false before storing anything, and the failing box would never be reached.
    service.setPermissionOverride(true);
    test::FailingBox::install(kSettingsBox);
    EXPECT_THROW(test::runTask(service.setEnabled(true)), StorageError);
    EXPECT_THROW(test::runTask(service.setEnabled(false)), StorageError);
    EXPECT_FALSE(service.isEnabled());
}

TEST_F(NotificationServiceTest, WithoutANotificationServiceOnTheBusThePermissionIsRefused)
{
    // This test talks to the real session bus, so it only makes sense where nobody owns the
    // notification name. The connection is checked first because the interface is only usable on a
    // connected bus.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value())
        GTEST_SKIP() << "this desktop runs a notification service";
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(test::runTask(NotificationService::instance().requestPermission()));
    // The request has to give up by itself. The bound is the service's own time limit plus 2000 ms
    // of slack for a slow machine.
    EXPECT_LT(timer.elapsed(), NotificationService::kPermissionTimeLimit.count() + 2000);
}

TEST_F(NotificationServiceTest, ARecorderReceivesWhatIsShown)
{
    NotificationService& service = NotificationService::instance();
    QList<LocalNotification> shown;
    service.setRecorder([&shown](const LocalNotification& n) { shown.append(n); });
    test::runTask(service.showNow(QStringLiteral("Başlık"), QStringLiteral("<b>x</b>"), 7));
    // The recorder gets title and body exactly as passed, with the tags unescaped. Escaping
    // belongs to the path that goes out over the bus.
    EXPECT_EQ(shown, (QList<LocalNotification>{{QStringLiteral("Başlık"), QStringLiteral("<b>x</b>"), 7}}));
}

TEST_F(NotificationServiceTest, TheDesktopGetsPlainTitlesEscapedBodiesAndReplacesWhatItShowed)
{
    test::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not available";
    const QDBusConnection client = bus.connect(QStringLiteral("istemci"));
    NotificationService& service = NotificationService::instance();
    // The service finds its connection by name, so the client connection must stay open for as
    // long as this name is in use.
    service.setBusName(client.name());

    // No notification service on the bus: nothing happens, nothing fails.
    test::runTask(service.showNow(QStringLiteral("T"), QStringLiteral("B"), 1));

    // The same body is sent to both servers. Only one that lists body-markup would interpret tags,
    // so only there are the ampersand and angle brackets escaped; the other would show the
    // entities literally.
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("body"), QStringLiteral("body-markup")}, QStringLiteral("A &amp; B &lt;b&gt;")},
        {{QStringLiteral("body")}, QStringLiteral("A & B <b>")},
    };
    int n = 0;
    for (const auto& [capabilities, expected] : cases) {
        service.setBusName(client.name()); // a fresh notifier asks the capabilities again
        // Each round needs its own connection name, sunucu0 and then sunucu1. The server dies at
        // the end of the round and frees the service name for the next one.
        test::NotificationServerDouble server(bus.connect(QStringLiteral("sunucu%1").arg(n++)), capabilities);
        test::runTask(service.showNow(QStringLiteral("Çek/Senet & Takip"), QStringLiteral("A & B <b>"), 5));
        // The end of showNow's task is not taken as proof of delivery, so the call is waited for.
        // The assertion is fatal because front() on an empty list is undefined.
        ASSERT_TRUE(test::waitFor([&] { return !server.calls().isEmpty(); })) << capabilities.join(',').toStdString();
        // This reference points into a list that later Notify calls append to, so it is used only
        // before the next showNow.
        const test::NotifyCall& call = server.calls().front();
        EXPECT_EQ(call.appName, QStringLiteral("RUDO"));
        // Also 0 in the second round, although id 5 was shown in the first: setting the bus name
        // again drops the remembered server ids.
        EXPECT_EQ(call.replacesId, 0u);
        EXPECT_EQ(call.summary, QStringLiteral("Çek/Senet & Takip")); // the summary is never markup
        EXPECT_EQ(call.body, expected);

        // The same id again replaces the shown notification; another id does not.
        test::runTask(service.showNow(QStringLiteral("T"), QStringLiteral("B"), 5));
        test::runTask(service.showNow(QStringLiteral("T"), QStringLiteral("B"), 6));
        ASSERT_TRUE(test::waitFor([&] { return server.calls().size() == 3; }));
        // Id 5 was answered with server id 1, so showing 5 again sends 1. Id 6 has no earlier
        // notification and sends 0.
        EXPECT_EQ(server.calls()[1].replacesId, 1u);
        EXPECT_EQ(server.calls()[2].replacesId, 0u);
    }

    // A connection that does not exist is no bus.
    service.setBusName(QStringLiteral("bagli-degil"));
    test::runTask(service.showNow(QStringLiteral("T"), QStringLiteral("B"), 1));
}

#include "notification_service_test.moc"
