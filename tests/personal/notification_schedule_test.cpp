// The in-process reminder plan of NotificationService: resync, the timer, the
// stock-expiry summary and cancelling, against a fake desktop.
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/background_tasks.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "personal/notification_plan.h"
#include "personal/notification_service.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the process-wide NotificationService against a fake desktop, with the clock moved by hand
// and fireDue called directly instead of waiting for the timer. resync collects the reminders from
// the source, builds a plan keyed by notification id and arms the timer for the earliest entry.
// fireDue hands what is due to the desktop and takes it out of the plan. The on/off switch lives
// in the settings box, which therefore has to be open before a resync.
const QDateTime kScheduleNow(QDate(2026, 3, 10), QTime(15, 30));

// Keeps what it was asked to show and to close.
class FakeDesktop : public DesktopNotifier {
public:
    struct Shown {
        int id;
        QString title;
        QString body;
        quint32 replaces;
    };
    QCoro::Task<quint32> notify(int id, QString title, QString body, quint32 replacesId) override
    {
        shown.push_back({id, std::move(title), std::move(body), replacesId});
        // Counted after the push, so the first notification gets 101, the next 102: distinct
        // server ids that are never 0.
        co_return static_cast<quint32>(shown.size() + 100);
    }
    void close(int id, quint32 serverId) override { closed.push_back({id, serverId}); }

    std::vector<Shown> shown;
    std::vector<std::pair<int, quint32>> closed;
};

// Negative days make the reminder overdue. The message speaks of a passed date in any case; it
// appears only in a now entry, while lead3 and due build their body from the subtitle.
ReminderEntry reminder(const QString& id, int days)
{
    ReminderEntry e;
    e.id = id;
    e.module = u"Çek/Senet Takibi"_s;
    e.subtitle = u"Çek · A & B"_s;
    e.message = u"A & B firmasına ait çekin ödeme tarihi geçti."_s;
    e.date = kScheduleNow.addDays(days);
    e.urgency = days < 0 ? ReminderUrgency::overdue : ReminderUrgency::soon;
    return e;
}

class NotificationScheduleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        BoxStore::openBox(kSettingsBox)->put(u"push_notifications_enabled"_s, Record(true));
        TrClock::setNow(kScheduleNow);
        // The service outlives the tests, so each one hands it a new desktop whose lists start
        // empty.
        NotificationService::instance().setNotifier(desktop);
        // Reads entries at the time of the call, so a test can fill or change them after SetUp and
        // the next resync sees it.
        ReminderService::setSource([this](const QDateTime&) { return entries; });
    }
    void TearDown() override
    {
        BoxStore::closeAll();
        TrClock::setNow({});
    }
    NotificationService& service() { return NotificationService::instance(); }

    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    std::vector<ReminderEntry> entries;
};

} // namespace

TEST_F(NotificationScheduleTest, SwitchedOffNothingIsCancelledOrPlanned)
{
    // Shown directly, without passing through the plan; it gives the test a visible notification
    // that the resync below must leave alone.
    test::runTask(service().showNow(u"Geri çekme"_s, u"x"_s, 9));
    entries = {reminder(u"cek_senet_1"_s, -1)};
    BoxStore::box(kSettingsBox)->put(u"push_notifications_enabled"_s, Record(false));
    test::runTask(NotificationService::resync());
    EXPECT_TRUE(service().plan().empty());
    EXPECT_FALSE(service().timerArmed());
    EXPECT_EQ(desktop->shown.size(), 1u);
    EXPECT_TRUE(desktop->closed.empty());
}

TEST_F(NotificationScheduleTest, ResyncPlansEveryReminderAndTheTimerFiresEachOnce)
{
    // The overdue one yields a now entry, the one ten days ahead a lead3 and a due entry: three in
    // all.
    entries = {reminder(u"cek_senet_1"_s, -1), reminder(u"cek_senet_2"_s, 10)};
    test::runTask(NotificationService::resync());
    const int overdue = reminderNotificationId(u"cek_senet_1"_s, u"now"_s);
    const int lead = reminderNotificationId(u"cek_senet_2"_s, u"lead3"_s);
    const int due = reminderNotificationId(u"cek_senet_2"_s, u"due"_s);
    ASSERT_EQ(service().plan().size(), 3u);
    EXPECT_EQ(service().plan().at(overdue).fireAt, kScheduleNow.addSecs(5));
    // Due on 20 March, so three days earlier is the 17th, at 09:00.
    EXPECT_EQ(service().plan().at(lead).fireAt, QDateTime(kScheduleNow.date().addDays(7), QTime(9, 0)));
    EXPECT_EQ(service().plan().at(due).body, u"Çek · A & B: bugün."_s);
    EXPECT_TRUE(service().timerArmed());
    // The earliest entry is five seconds away, and the interval is in milliseconds.
    EXPECT_EQ(service().timerInterval(), 5000);

    // A second resync plans each id once.
    test::runTask(NotificationService::resync());
    EXPECT_EQ(service().plan().size(), 3u);

    // The clock passes the overdue one's moment: shown once, the rest stay; the
    // timer then sleeps at most an hour.
    TrClock::setNow(kScheduleNow.addSecs(6));
    test::runTask(service().fireDue());
    // The second call finds the entry already gone from the plan, so it is not shown twice.
    test::runTask(service().fireDue());
    ASSERT_EQ(desktop->shown.size(), 1u);
    EXPECT_EQ(desktop->shown[0].id, overdue);
    EXPECT_EQ(desktop->shown[0].title, u"Çek/Senet Takibi"_s);
    EXPECT_EQ(desktop->shown[0].body, u"A & B firmasına ait çekin ödeme tarihi geçti."_s);
    EXPECT_EQ(service().plan().size(), 2u);
    EXPECT_EQ(service().timerInterval(), int(NotificationService::kLongestSleep.count()));

    // Seven days on (a suspended machine wakes): the lead notification comes.
    TrClock::setNow(QDateTime(kScheduleNow.date().addDays(8), QTime(8, 0)));
    // It is now 18 March, 08:00. The lead3 entry was due 23 hours ago and is shown late instead of
    // being dropped; the due entry of 20 March still waits.
    test::runTask(service().fireDue());
    ASSERT_EQ(desktop->shown.size(), 2u);
    EXPECT_EQ(desktop->shown[1].body, u"Çek · A & B: 3 gün kaldı."_s);

    // Switching off closes what was shown and empties the plan.
    test::runTask(service().setEnabled(false));
    EXPECT_TRUE(service().plan().empty());
    EXPECT_FALSE(service().timerArmed());
    // Both shown notifications are closed, and the due entry goes without having been shown.
    // Writing only the setting, as in the first test, closes nothing.
    EXPECT_EQ(desktop->closed.size(), 2u);
}

TEST_F(NotificationScheduleTest, TheExpirySummaryIsPlannedForTomorrowMorningOnlyWithAText)
{
    std::optional<QString> body;
    // Captures the text by reference, so assigning body later changes what the next resync reads.
    NotificationService::setExpirySummarySource([&body](const QDateTime&) { return body; });
    test::runTask(NotificationService::resync());
    EXPECT_TRUE(service().plan().empty());

    body = u"2 kayıtta SKT dolmuş"_s;
    test::runTask(NotificationService::resync());
    // Checked first because at() throws for a missing key.
    ASSERT_EQ(service().plan().count(kExpirySummaryNotificationId), 1u);
    const NotificationService::Planned& summary = service().plan().at(kExpirySummaryNotificationId);
    EXPECT_EQ(summary.title, u"SKT / Stok Takibi"_s);
    EXPECT_EQ(summary.body, u"2 kayıtta SKT dolmuş"_s);
    EXPECT_EQ(summary.fireAt, QDateTime(kScheduleNow.date().addDays(1), QTime(9, 0)));

    // A failing summary read plans the reminders all the same.
    entries = {reminder(u"cek_senet_1"_s, -1)};
    NotificationService::setExpirySummarySource(
        [](const QDateTime&) -> std::optional<QString> { throw StorageError(u"okunamadı"_s); });
    test::runTask(NotificationService::resync());
    // Only the overdue reminder: the summary planned by the earlier resync is not carried over
    // when its source fails.
    EXPECT_EQ(service().plan().size(), 1u);
}

TEST_F(NotificationScheduleTest, AFailingCollectReachesTheUncaughtErrorHandler)
{
    // Unlike a failing summary, a failing collection is not swallowed; an awaiting caller gets the
    // exception.
    ReminderService::setSource(
        [](const QDateTime&) -> std::vector<ReminderEntry> { throw StorageError(u"Kutu açık değil: be_loans"_s); });
    EXPECT_THROW(test::runTask(NotificationService::resync()), StorageError);

    QString reported;
    // The old handler is kept and put back below, since this one writes to a local variable that
    // ends with the test.
    const UncaughtErrorHandler previous = setUncaughtErrorHandler(
        [&reported](const QString& message, const QString&) { reported = message; });
    // Nobody awaits a detached task, so the handler is the only place its error can reach.
    startDetached(NotificationService::resync(), u"NotificationService.resync"_s);
    EXPECT_TRUE(test::waitFor([&] { return !reported.isEmpty(); }));
    setUncaughtErrorHandler(previous);
    EXPECT_EQ(reported, u"Kutu açık değil: be_loans"_s);
}

TEST_F(NotificationScheduleTest, WithoutABusResyncAndShowNowEndQuietly)
{
    service().setBusName(u"bagli-degil"_s);
    entries = {reminder(u"cek_senet_1"_s, -1)};
    test::runTask(NotificationService::resync());
    TrClock::setNow(kScheduleNow.addSecs(10));
    // The entry was due at five seconds. It leaves the plan even though there is no bus to show it
    // on, and no error comes out.
    test::runTask(service().fireDue());
    test::runTask(service().showNow(u"T"_s, u"B"_s, 3));
    EXPECT_TRUE(service().plan().empty());
}
