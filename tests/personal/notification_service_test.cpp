// The reminder-notification switch and the permission it needs.
#include "common/failing_box.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "personal/notification_service.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

const QString kKey = QStringLiteral("push_notifications_enabled");

class NotificationServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        settings = BoxStore::openBox(kSettingsBox);
    }
    void TearDown() override { BoxStore::closeAll(); }

    std::shared_ptr<Box> settings;
};

} // namespace

TEST_F(NotificationServiceTest, TheSettingIsOnOnlyForTheStoredTrue)
{
    NotificationSettingsRepository repository;
    EXPECT_FALSE(repository.isEnabled()); // absent
    const std::pair<Record, bool> cases[] = {
        {Record(true), true}, {Record(false), false}, {Record("true"), false}, {Record(1), false}, {Record(nullptr), false}};
    for (const auto& [stored, expected] : cases) {
        settings->put(kKey, stored);
        EXPECT_EQ(repository.isEnabled(), expected) << stored.dump();
    }
    repository.setEnabled(true);
    EXPECT_EQ(settings->get(kKey), Record(true));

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
    EXPECT_TRUE(test::runTask(service.setEnabled(false)));
    EXPECT_EQ(settings->get(kKey), Record(false));
    EXPECT_FALSE(service.isEnabled());
}

TEST_F(NotificationServiceTest, AFailingWriteReachesTheCaller)
{
    NotificationService& service = NotificationService::instance();
    service.setPermissionOverride(true);
    test::FailingBox::install(kSettingsBox);
    EXPECT_THROW(test::runTask(service.setEnabled(true)), StorageError);
    EXPECT_THROW(test::runTask(service.setEnabled(false)), StorageError);
    EXPECT_FALSE(service.isEnabled());
}

TEST_F(NotificationServiceTest, WithoutANotificationServiceOnTheBusThePermissionIsRefused)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value())
        GTEST_SKIP() << "this desktop runs a notification service";
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(test::runTask(NotificationService::instance().requestPermission()));
    EXPECT_LT(timer.elapsed(), NotificationService::kPermissionTimeLimit.count() + 2000);
}
