// The recall watcher: its switch and unread count in the settings box, and
// its checks of the agency's recall announcements.
#include "central/titck_page_support.h"
#include "common/failing_box.h"
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/titck_site.h"
#include "core/tr_date.h"
#include "drugs/recall_watcher.h"
#include "personal/notification_service.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "system/usage_service.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;

namespace {

// Storage is set up but no box is opened, so a test begins with the settings box closed and can
// check that case before opening it.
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
    // A value of another type is not converted: 0 and the text "false" look like a no but leave
    // the watcher on.
    const std::pair<Record, bool> cases[] = {
        {Record(nullptr), true}, {Record(true), true},
        {Record(false), false},  {Record("false"), true}, // a text is not a yes/no value
        {Record(0), true},       {Record::object(), true},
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
    // A text reads as on and differs from false, so the listener below finds false in the box only
    // if the write came before the signal.
    settings->put(QStringLiteral("recall:enabled"), Record("açık"));
    bool storedWhenNotified = true;
    QObject::connect(&watcher, &RecallWatcher::changed, &watcher,
                     [&] { storedWhenNotified = settings->get(QStringLiteral("recall:enabled")) == Record(false); });
    watcher.setEnabled(false);
    EXPECT_TRUE(storedWhenNotified);
    EXPECT_FALSE(watcher.isEnabled());
    watcher.setEnabled(true);
    EXPECT_EQ(settings->get(QStringLiteral("recall:enabled")), Record(true));
    // One signal per call, the call on the closed box included: 1 + 2 = 3.
    EXPECT_EQ(changed.count(), 3);

    // A failing write reaches the caller and nobody is told.
    test::FailingBox::install(kSettingsBox);
    // The exception leaves setEnabled before the signal, so the count stays at 3 and the watcher
    // still reads as on.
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

namespace {

const QString kSeen = QStringLiteral("recall:seen");
const QString kAt = QStringLiteral("recall:at");
const QString kUnread = QStringLiteral("recall:unread");
const QString kTitle = QStringLiteral("TİTCK geri çekme duyurusu");
const qint64 kThreeHoursSecs = 3 * 3600;

// The watcher against a local agency page whose recalls the test sets, with
// the notifications recorded and a fixed clock.
class RecallCheckTest : public ::testing::Test {
protected:
    // The server is a member and already exists here, so its address can become the site base
    // before any check. The clock stands still until advance() moves it, which makes the
    // three-hour rule and the stored times exact.
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        settings = BoxStore::openBox(kSettingsBox);
        TitckSite::setBase(server.url(QString()));
        TrClock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        NotificationService::instance().setRecorder([this](const LocalNotification& n) { shown.append(n); });
    }
    void TearDown() override { BoxStore::closeAll(); }

    // Puts recalls 1..n on the page, newest (highest) first.
    void publish(int n)
    {
        QList<QPair<QString, QString>> cards;
        for (int i = n; i >= 1; --i)
            cards.append({QStringLiteral("/duyuru/gc-%1").arg(i), QStringLiteral("Geri çekme %1").arg(i)});
        // Starts from a fresh answer, so that an error status, a pause or a false length from an
        // earlier step does not carry over.
        answer = HttpAnswer();
        answer.chunks = {test::titckPage(cards)};
    }
    // publish() is given relative links; this is the full address the watcher stores for them.
    QString urlOf(int i) const { return server.url(QStringLiteral("/duyuru/gc-%1").arg(i)); }
    static void advance(qint64 secs) { TrClock::setNow(TrClock::now().addSecs(secs)); }
    QList<Announcement> check() { return test::runTask(RecallWatcher::instance().check()); }
    // The stored watcher state, to compare before and after.
    Record state() const
    {
        // An absent key reads as null here, so a state with nothing stored can be compared as
        // well.
        Record r = Record::object();
        for (const QString& key : {kSeen, kAt, kUnread})
            r[key.toStdString()] = settings->get(key).value_or(Record());
        return r;
    }

    // Declared before the server whose handler reads it: members are destroyed in reverse order,
    // so the server goes first. The handler returns a copy, so a change applies from the next
    // request on.
    HttpAnswer answer;
    LocalHttpServer server{[this](const HttpRequestSeen&) { return answer; }};
    std::shared_ptr<Box> settings;
    QList<LocalNotification> shown;
};

// The settings box whose writes of the watcher's keys fail; others go through.
class FailingRecallKeys : public test::FailingBox {
public:
    explicit FailingRecallKeys(std::shared_ptr<Box> inner) : FailingBox(inner), m_inner(std::move(inner)) {}
    void put(const BoxKey& key, const Record& value) override
    {
        // FailingBox::put leaves by exception, so the write below is reached only for other keys.
        if (key.text().startsWith(QLatin1String("recall:")))
            FailingBox::put(key, value);
        m_inner->put(key, value);
    }

private:
    std::shared_ptr<Box> m_inner;
};

QStringList titlesOf(const QList<Announcement>& items)
{
    QStringList titles;
    for (const Announcement& a : items)
        titles.append(a.title);
    return titles;
}

} // namespace

// The first page becomes the baseline without result, notification or signal, and later pages are
// compared with it. The clock has to move between the checks because one made within three hours
// does nothing.
TEST_F(RecallCheckTest, TheFirstCheckOnlyRecordsThenNewRecallsAreNotified)
{
    RecallWatcher& watcher = RecallWatcher::instance();
    QSignalSpy changed(&watcher, &RecallWatcher::changed);
    EXPECT_FALSE(watcher.hasBaseline());
    EXPECT_FALSE(watcher.lastCheck().has_value());

    publish(10);
    EXPECT_TRUE(check().isEmpty());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(watcher.hasBaseline());
    QStringList expected;
    for (int i = 10; i >= 1; --i)
        expected.append(urlOf(i));
    EXPECT_EQ(watcher.seen(), expected);
    EXPECT_TRUE(settings->get(kSeen)->is_string()); // a JSON list as text
    EXPECT_EQ(watcher.lastCheck(), TrClock::now());
    EXPECT_EQ(settings->get(kAt), Record("2026-03-05T09:00:00.000"));
    EXPECT_EQ(watcher.unreadCount(), 0);

    // Two new ones: one notification each, in page order.
    advance(kThreeHoursSecs);
    publish(12);
    EXPECT_EQ(titlesOf(check()), (QStringList{QStringLiteral("Geri çekme 12"), QStringLiteral("Geri çekme 11")}));
    EXPECT_EQ(shown, (QList<LocalNotification>{
                         {kTitle, QStringLiteral("Geri çekme 12"), RecallWatcher::notificationId(urlOf(12))},
                         {kTitle, QStringLiteral("Geri çekme 11"), RecallWatcher::notificationId(urlOf(11))}}));
    EXPECT_EQ(watcher.unreadCount(), 2);
    EXPECT_EQ(changed.count(), 1);
    // New addresses go behind the older ones in page order, so the list reads 10 … 1, 12, 11 and
    // is not sorted by number.
    expected.append({urlOf(12), urlOf(11)});
    EXPECT_EQ(watcher.seen(), expected);

    // Five new ones: one summary.
    shown.clear();
    advance(kThreeHoursSecs);
    publish(17);
    EXPECT_EQ(check().size(), 5);
    // The summary counts all five but names just the first two on the page, and it uses a fixed id
    // instead of one made from an address.
    EXPECT_EQ(shown, (QList<LocalNotification>{{QStringLiteral("TİTCK: 5 yeni geri çekme duyurusu"),
                                                QStringLiteral("Geri çekme 17 · Geri çekme 16"), 0x52454341}}));
    // The count adds up until it is marked read: 2 + 5 = 7. The five announcements together give
    // one signal.
    EXPECT_EQ(watcher.unreadCount(), 7);
    EXPECT_EQ(changed.count(), 2);

    // Nothing new: nothing shown, the time still recorded.
    shown.clear();
    advance(kThreeHoursSecs);
    EXPECT_TRUE(check().isEmpty());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(watcher.lastCheck(), TrClock::now());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(RecallCheckTest, TheNotificationIdIsAFixedHashOfTheAddress)
{
    // The first four bytes of the SHA-1, without the sign bit.
    EXPECT_EQ(RecallWatcher::notificationId(QStringLiteral("https://www.titck.gov.tr/duyuru/geri-cekme-1")), 786161611);
    EXPECT_GE(RecallWatcher::notificationId(QStringLiteral("x")), 0);
}

// 300 stored plus 150 new make 450 addresses, so the first 50 entries, recalls 300 to 251, fall
// off the front. That leaves 250 … 1 at positions 0 to 249 and 450 … 301 at 250 to 399.
TEST_F(RecallCheckTest, TheSeenListKeepsTheLast400InOrder)
{
    RecallWatcher& watcher = RecallWatcher::instance();
    publish(300);
    check();
    advance(kThreeHoursSecs);
    publish(450);
    EXPECT_EQ(check().size(), 150);
    const QStringList seen = watcher.seen();
    ASSERT_EQ(seen.size(), 400);
    // Of 300 .. 1 followed by 450 .. 301, the last 400.
    EXPECT_EQ(seen.front(), urlOf(250));
    EXPECT_EQ(seen[249], urlOf(1));
    EXPECT_EQ(seen[250], urlOf(450));
    EXPECT_EQ(seen.back(), urlOf(301));
}

TEST_F(RecallCheckTest, ChecksRunOnlyWhenOnAndThreeHoursAfterTheLastFreshPage)
{
    RecallWatcher& watcher = RecallWatcher::instance();
    publish(3);

    // Switched off: no request, nothing stored.
    watcher.setEnabled(false);
    EXPECT_TRUE(check().isEmpty());
    EXPECT_EQ(server.requests().size(), 0);
    EXPECT_EQ(state(), (Record{{"recall:seen", nullptr}, {"recall:at", nullptr}, {"recall:unread", nullptr}}));
    watcher.setEnabled(true);

    check();
    EXPECT_EQ(server.requests().size(), 1);
    const Record baseline = state();

    advance(kThreeHoursSecs - 60); // 2 h 59 min
    // A new recall is waiting, so the empty result comes from the time limit and not from an
    // unchanged page.
    publish(4);
    EXPECT_TRUE(check().isEmpty());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(state(), baseline);

    // Exactly three hours is enough; the limit is inclusive.
    advance(60); // 3 h
    EXPECT_EQ(check().size(), 1);
    EXPECT_EQ(server.requests().size(), 2);

    // A last check in the future (the clock was set back) does not hold the watch.
    advance(-24 * 3600);
    publish(5);
    EXPECT_EQ(check().size(), 1);
    EXPECT_EQ(server.requests().size(), 3);

    // With the settings box closed nothing is fetched or written.
    advance(kThreeHoursSecs);
    // The switch reads as on while the box is closed, so the check needs the open box as a
    // condition of its own. The three hours have passed, so they are not what stops it.
    BoxStore::closeBox(kSettingsBox);
    EXPECT_TRUE(check().isEmpty());
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(RecallCheckTest, BadPagesLeaveTheStateAsItWas)
{
    publish(2);
    check();
    advance(kThreeHoursSecs);
    // This includes recall:at. A failed check must not move it, or the next one would be held back
    // for three hours.
    const Record before = state();

    HttpAnswer serverError;
    serverError.status = 500;
    serverError.chunks = {"Sunucu hatası"};
    HttpAnswer tooLarge;
    // The filler alone is 4 × 1048576 = 4194304 bytes, so the valid card behind it lies past the
    // size limit and must not be reported.
    tooLarge.chunks = {QByteArray(4 * 1024 * 1024, ' '),
                       test::titckPage({{QStringLiteral("/d/9"), QStringLiteral("X")}})};
    HttpAnswer cut;
    cut.chunks = {"<html><body><a href=\"/d/9\" class=\"announcement-v2-card\">"};
    // The body is far shorter than the 100000 bytes announced, so the answer counts as cut off and
    // its card is not used.
    cut.contentLength = 100000;
    HttpAnswer noise;
    QByteArray bytes(200000, '\0');
    quint32 seed = 7;
    for (char& c : bytes) {
        // The fixed seed and unsigned arithmetic, which wraps at 2^32, give the same bytes on
        // every run.
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    noise.chunks = {bytes};
    const std::pair<const char*, HttpAnswer> cases[] = {
        {"500", serverError}, {"over 4 MiB", tooLarge}, {"cut connection", cut}, {"random bytes", noise}};
    int requests = server.requests().size();
    for (const auto& [name, bad] : cases) {
        answer = bad;
        EXPECT_TRUE(check().isEmpty()) << name;
        // One more request per case shows that the page was fetched, with no retry inside the
        // check. The clock is not moved between cases: with no new time recorded, the next check
        // is due at once.
        EXPECT_EQ(server.requests().size(), ++requests) << name;
        EXPECT_EQ(state(), before) << name;
        EXPECT_TRUE(shown.isEmpty()) << name;
    }
    // The next check tries again.
    publish(3);
    EXPECT_EQ(check().size(), 1);
}

TEST_F(RecallCheckTest, AnUnreadableSeenListStartsOverWithoutNotifying)
{
    RecallWatcher& watcher = RecallWatcher::instance();
    publish(5);
    // A text cut short, a JSON object as text, and a real array where a text is expected: each
    // counts as no baseline.
    for (const Record& unreadable : {Record("[\"yarım"), Record("{\"a\": 1}"), Record::array({"x"})}) {
        settings->put(kSeen, unreadable);
        // The clock stands still, so the time stored by the previous round would keep this check
        // from running.
        settings->remove(kAt);
        EXPECT_FALSE(watcher.hasBaseline()) << unreadable.dump();
        EXPECT_TRUE(check().isEmpty()) << unreadable.dump();
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(watcher.seen().size(), 5) << unreadable.dump();
        EXPECT_EQ(watcher.unreadCount(), 0);
    }
    // Items that are not texts read as their JSON text.
    settings->put(kSeen, Record("[\"a\", 5, null]"));
    EXPECT_EQ(watcher.seen(), (QStringList{QStringLiteral("a"), QStringLiteral("5"), QStringLiteral("null")}));
}

TEST_F(RecallCheckTest, ACheckDuringAnotherGivesNothing)
{
    publish(1);
    check();
    advance(kThreeHoursSecs);
    publish(2);
    // The pause, with an empty chunk in front of the page, keeps the first request open while the
    // second check is made.
    answer.pauseMs = 300;
    answer.chunks.prepend(QByteArray());

    RecallWatcher& watcher = RecallWatcher::instance();
    std::optional<QList<Announcement>> firstResult;
    // The pointers are parameters and not captures: a coroutine keeps its parameters in its own
    // frame, whereas captures live in the lambda object and are gone with it.
    auto first = [](RecallWatcher* w, std::optional<QList<Announcement>>* out) -> QCoro::Task<> {
        *out = co_await w->check();
    };
    // A QCoro task starts running when called, so the first check is already under way when the
    // next line runs.
    auto running = first(&watcher, &firstResult);
    EXPECT_TRUE(check().isEmpty()); // returns at once
    ASSERT_TRUE(test::waitFor([&] { return firstResult.has_value(); }));
    EXPECT_EQ(firstResult->size(), 1);
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(watcher.unreadCount(), 1);
}

// Without a count nothing is written and the key stays absent; a count is set to 0, not removed.
// The signal follows that change alone, so a second call is silent.
TEST_F(RecallCheckTest, MarkReadClearsTheCountAndTellsOnlyWhenThereWasOne)
{
    RecallWatcher& watcher = RecallWatcher::instance();
    QSignalSpy changed(&watcher, &RecallWatcher::changed);
    test::runTask(watcher.markRead());
    EXPECT_FALSE(settings->get(kUnread).has_value());
    EXPECT_EQ(changed.count(), 0);

    settings->put(kUnread, Record(4));
    test::runTask(watcher.markRead());
    EXPECT_EQ(settings->get(kUnread), Record(0));
    EXPECT_EQ(changed.count(), 1);
    test::runTask(watcher.markRead());
    EXPECT_EQ(changed.count(), 1);

    settings->put(kUnread, Record(4));
    BoxStore::closeBox(kSettingsBox);
    test::runTask(watcher.markRead());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(RecallCheckTest, StartArmsTwoTimersOnceAndTheirChecksKeepErrorsIn)
{
    // The failed timer check further down records its error in this box.
    BoxStore::openBox(kUsageStatsBox);
    RecallWatcher& watcher = RecallWatcher::instance();
    // The watcher is one instance for the whole process, so this holds only if nothing has started
    // it before.
    EXPECT_FALSE(watcher.isStarted());
    watcher.start();
    watcher.start();
    EXPECT_TRUE(watcher.isStarted());
    const QList<QTimer*> timers = watcher.findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 2);
    auto* first = watcher.findChild<QTimer*>(QStringLiteral("recall-first"));
    auto* periodic = watcher.findChild<QTimer*>(QStringLiteral("recall-periodic"));
    ASSERT_TRUE(first && periodic);
    EXPECT_TRUE(first->isSingleShot());
    EXPECT_EQ(first->interval(), 20000);
    EXPECT_FALSE(periodic->isSingleShot());
    // 10800000 ms is three hours, the same as the gap that a check demands.
    EXPECT_EQ(periodic->interval(), 10800000);
    EXPECT_TRUE(first->isActive() && periodic->isActive());

    // A timer's check whose write fails: the error is recorded, nothing escapes.
    publish(1);
    // Takes the place of the settings box under the same name: a write to a recall key now throws,
    // and other writes still reach the real box.
    BoxStore::registerBox(kSettingsBox, std::make_shared<FailingRecallKeys>(settings));
    first->start(0);
    ASSERT_TRUE(test::waitFor([] {
        const Record errors = BoxStore::box(kUsageStatsBox)->get(QStringLiteral("errors")).value_or(Record::array());
        return errors.size() == 1;
    }));
    const Record error = BoxStore::box(kUsageStatsBox)->get(QStringLiteral("errors"))->at(0);
    EXPECT_EQ(error["m"], "Disk dolu.");
    EXPECT_EQ(error["w"], "platform");
    // The page was fetched before the write failed.
    EXPECT_EQ(server.requests().size(), 1);

    // The periodic timer runs the next check.
    BoxStore::registerBox(kSettingsBox, settings);
    // Fired once: at an interval of 0 a repeating timer would check again and again.
    periodic->setSingleShot(true);
    periodic->start(0);
    // The failed check stored no time, so this one is due at once although the clock has not
    // moved.
    ASSERT_TRUE(test::waitFor([&] { return watcher.hasBaseline(); }));
    EXPECT_EQ(server.requests().size(), 2);
}
