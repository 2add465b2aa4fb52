// The recall watcher's switch and unread count in the settings box.
#include "common/failing_box.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "drugs/recall_watcher.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

class RecallWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { BoxStore::init(AppPaths::documentsDir()); }
    void TearDown() override { BoxStore::closeAll(); }
};

} // namespace

TEST_F(RecallWatcherTest, TheSwitchIsOnUnlessTheBooleanFalseIsStored)
{
    RecallWatcher& watcher = RecallWatcher::instance();
    EXPECT_TRUE(watcher.isEnabled()); // the box is closed

    auto settings = BoxStore::openBox(kSettingsBox);
    EXPECT_TRUE(watcher.isEnabled()); // absent
    const std::pair<Record, bool> cases[] = {
        {Record(nullptr), true},       {Record(true), true},
        {Record(false), false},        {Record("false"), true}, // a text is not a yes/no value
        {Record(0), true},             {Record::object(), true},
    };
    for (const auto& [stored, expected] : cases) {
        settings->put(QStringLiteral("recall:enabled"), stored);
        EXPECT_EQ(watcher.isEnabled(), expected) << stored.dump();
    }
}

TEST_F(RecallWatcherTest, SetEnabledWritesThenNotifies)
{
    RecallWatcher& watcher = RecallWatcher::instance();
    QSignalSpy changed(&watcher, &RecallWatcher::changed);

    // A closed box stores nothing, and the listeners still hear of it.
    watcher.setEnabled(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(watcher.isEnabled());

    auto settings = BoxStore::openBox(kSettingsBox);
    settings->put(QStringLiteral("recall:enabled"), Record("açık"));
    bool storedWhenNotified = true;
    QObject::connect(&watcher, &RecallWatcher::changed, &watcher,
                     [&] { storedWhenNotified = settings->get(QStringLiteral("recall:enabled")) == Record(false); });
    watcher.setEnabled(false);
    EXPECT_TRUE(storedWhenNotified);
    EXPECT_FALSE(watcher.isEnabled());
    watcher.setEnabled(true);
    EXPECT_EQ(settings->get(QStringLiteral("recall:enabled")), Record(true));
    EXPECT_EQ(changed.count(), 3);

    // A failing write reaches the caller and nobody is told.
    test::FailingBox::install(kSettingsBox);
    EXPECT_THROW(watcher.setEnabled(false), StorageError);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(watcher.isEnabled());
}

TEST_F(RecallWatcherTest, UnreadCountIsTheStoredNumberOrZero)
{
    RecallWatcher& watcher = RecallWatcher::instance();
    EXPECT_EQ(watcher.unreadCount(), 0); // the box is closed
    auto settings = BoxStore::openBox(kSettingsBox);
    EXPECT_EQ(watcher.unreadCount(), 0); // absent
    settings->put(QStringLiteral("recall:unread"), Record(3));
    EXPECT_EQ(watcher.unreadCount(), 3);
    settings->put(QStringLiteral("recall:unread"), Record("3"));
    EXPECT_EQ(watcher.unreadCount(), 0);
    settings->put(QStringLiteral("recall:unread"), Record(nullptr));
    EXPECT_EQ(watcher.unreadCount(), 0);
}
