/*
 * Checks usage recording: day records, the error and promotion lists, pruning, menu visits and the
 * tracker that measures active time. UsageService writes to one box, where a day has a key such as
 * "d:2026-10-06" and the lists have keys of their own. UsageTracker turns elapsed clock time into
 * seconds on the same day record. Both are shared instances and take the time from a clock the
 * tests move by hand, so the order of clock steps, logins and calls decides the expected numbers.
 */
#include "usage_test_support.h"

#include "common/sync_recorder.h"
#include "core/storage_error.h"
#include "system/system_boxes.h"

#include <QDir>
#include <QGuiApplication>
#include <QTimer>

using namespace rudo;
using rudo::test::UsageFixture;

namespace {

// A box whose every write fails, to prove that recording never throws.
class FailingBox : public Box {
public:
    QString name() const override { return kUsageStatsBox; }
    QString path() const override { return {}; }
    bool isOpen() const override { return true; }
    bool isLazy() const override { return false; }
    // Reading by key and listing keys throw as well, so code that reads before it writes, or walks
    // the keys as prune does, also meets a failure.
    std::optional<Record> get(const BoxKey&) const override { throw StorageError(QStringLiteral("okunamadı")); }
    bool containsKey(const BoxKey&) const override { return false; }
    std::vector<BoxKey> keys() const override { throw StorageError(QStringLiteral("okunamadı")); }
    std::vector<Record> values() const override { return {}; }
    int length() const override { return 0; }
    int deletedEntries() const override { return 0; }
    void put(const BoxKey&, const Record&) override { throw StorageError(QStringLiteral("yazılamadı")); }
    void putAll(const std::vector<std::pair<BoxKey, Record>>&) override { throw StorageError(QStringLiteral("x")); }
    void remove(const BoxKey&) override { throw StorageError(QStringLiteral("x")); }
    void removeAll(const std::vector<BoxKey>&) override { throw StorageError(QStringLiteral("x")); }
    int clear() override { return 0; }
    void flush() override {}
    void compact() override {}
    void close() override {}
    void deleteFromDisk() override {}
};

} // namespace

TEST(UsageHelpersTest, DayKeyAndUserDigest)
{
    // Month and day are padded to two digits, so that keys sort by date as plain text.
    EXPECT_EQ(UsageService::usageDayKey(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
    EXPECT_EQ(BadgeService::dayKey(QDate(2026, 10, 6)), QStringLiteral("2026-10-06"));
    EXPECT_EQ(UsageService::userDigest(QStringLiteral("abc")), QStringLiteral("ba7816bf"));
    // An empty id and a missing one both give no digest, so an error without a user is stored with
    // null instead of the digest of nothing.
    EXPECT_EQ(UsageService::userDigest(QString()), std::nullopt);
    EXPECT_EQ(UsageService::userDigest(std::nullopt), std::nullopt);
}

TEST_F(UsageFixture, DayRecordsCountPerUserAndPerModuleAndSplitAtMidnight)
{
    UsageService& usage = UsageService::instance();
    // Nobody logged in: a module opening writes nothing at all.
    usage.recordModule(QStringLiteral("modul:Hesaplamalar"));
    EXPECT_TRUE(usageBox->isEmpty());

    logIn(QStringLiteral("u1"));
    // One second before midnight, then one second after it: the login belongs to the 5th and
    // everything else to the 6th.
    setNow(QDate(2026, 10, 5), QTime(23, 59, 59));
    usage.recordLogin(QStringLiteral("u1"));
    setNow(QDate(2026, 10, 6), QTime(0, 0, 1));
    usage.recordModule(QStringLiteral("modul:Hesaplamalar"));
    usage.recordModule(QStringLiteral("modul:Hesaplamalar"));
    // A tool is counted under its own name, while opened content goes under one shared key without
    // its id.
    usage.recordBadgeAction(BadgeAction::useTool, QStringLiteral("barkod"));
    usage.recordBadgeAction(BadgeAction::openContent, QStringLiteral("n1"));
    usage.recordBadgeAction(BadgeAction::login);
    // Zero and negative seconds must leave no trace; only the 42 is stored. The user is passed in,
    // so u2 need not be logged in.
    usage.addActiveSeconds(QStringLiteral("u2"), 0);
    usage.addActiveSeconds(QStringLiteral("u2"), -5);
    usage.addActiveSeconds(QStringLiteral("u2"), 42);

    EXPECT_EQ(day(QStringLiteral("2026-10-05")), Record::parse(R"({"u":{"u1":{"n":1}}})"));
    // The 4 under "a" is two module openings, one tool and one content. The login badge action
    // adds nothing, because logins are counted under "n" by recordLogin.
    EXPECT_EQ(day(QStringLiteral("2026-10-06")),
              Record::parse(R"({"m":{"modul:Hesaplamalar":2,"arac:barkod":1,"olay:icerik":1},
                                "u":{"u1":{"a":4},"u2":{"s":42}}})"));
}

TEST_F(UsageFixture, DayRecordsReadStoredValuesLeniently)
{
    // Each damaged part is replaced on its own. The text under u1 becomes a new object, "n":"x"
    // counts as 0 and rises to 1, and the array under "m" becomes an object. The sound values
    // "s":5 and "e":2 survive.
    usageBox->put(QStringLiteral("d:2026-10-06"),
                  Record::parse(R"({"u":{"u1":"bozuk","u2":{"n":"x","s":5}},"m":[],"e":2})"));
    logIn(QStringLiteral("u1"));
    UsageService::instance().recordModule(QStringLiteral("m1"));
    UsageService::instance().recordLogin(QStringLiteral("u2"));
    EXPECT_EQ(day(QStringLiteral("2026-10-06")),
              Record::parse(R"({"u":{"u1":{"a":1},"u2":{"n":1,"s":5}},"m":{"m1":1},"e":2})"));
    // When the whole record is not an object there is nothing to keep, so the day starts again
    // from empty.
    usageBox->put(QStringLiteral("d:2026-10-06"), Record(7));
    UsageService::instance().recordLogin(QStringLiteral("u2"));
    EXPECT_EQ(day(QStringLiteral("2026-10-06")), Record::parse(R"({"u":{"u2":{"n":1}}})"));
}

TEST_F(UsageFixture, ErrorsRepeatCountAndAreMaskedAndCut)
{
    UsageService& usage = UsageService::instance();
    const QString home = qEnvironmentVariable("HOME");
    // Masking replaces the home path by "~", so HOME has to be set and longer than a character or
    // two for the checks to mean anything.
    ASSERT_GT(home.size(), 2);
    usage.recordError(QStringLiteral("Dosya açılamadı: ") + home + QStringLiteral("/belge.pdf"), std::nullopt,
                      QStringLiteral("platform"));
    // The clock moves and a user logs in between the two calls, to show which fields a repeat
    // changes: the time and the count, but neither user nor stack.
    advanceMs(5000);
    logIn(QStringLiteral("abc"));
    usage.recordError(QStringLiteral("Dosya açılamadı: ") + home + QStringLiteral("/belge.pdf"),
                      QStringLiteral("#0 main"), QStringLiteral("platform"));
    Record list = errors();
    ASSERT_EQ(list.size(), 1u);
    const Record& first = list[0];
    EXPECT_EQ(first["m"], "Dosya açılamadı: ~/belge.pdf");
    EXPECT_EQ(first["c"], 2);
    EXPECT_FALSE(first.contains("s")); // the repeat's stack and user are not stored
    EXPECT_TRUE(first["u"].is_null());
    // The entry carries the time of the latest repeat, 5 seconds after the first report.
    EXPECT_EQ(QDateTime::fromString(QString::fromStdString(first["t"].get<std::string>()), Qt::ISODateWithMs),
              TrClock::now());

    // A different place is a different error; the first one again is new too.
    usage.recordError(QStringLiteral("Dosya açılamadı: ~/belge.pdf"), QStringLiteral("#0 ") + home,
                      QStringLiteral("widgets · ") + home);
    // The list and the day's count in one write.
    test::SyncRecorder recorder;
    // Recording an error changes the list and the day's count. Exactly one synced file proves that
    // they are saved together, so a crash between them cannot leave one without the other.
    EXPECT_EQ(recorder.during([&] {
        usage.recordError(QStringLiteral("Dosya açılamadı: ~/belge.pdf"), std::nullopt, QStringLiteral("platform"));
    }),
              QStringList{kUsageStatsBox + QStringLiteral(".hive")});
    list = errors();
    // The last report equals the first entry but not the one just before it, so it is appended. A
    // repeat is merged only with the newest entry.
    ASSERT_EQ(list.size(), 3u);
    std::vector<std::string> keys;
    for (auto it = list[1].begin(); it != list[1].end(); ++it)
        keys.push_back(it.key());
    // The order of the keys is part of the stored format, so it is compared as a list and not as a
    // set.
    EXPECT_EQ(keys, (std::vector<std::string>{"t", "m", "w", "s", "u", "c"}));
    EXPECT_EQ(list[1]["w"], "widgets · ~");
    EXPECT_EQ(list[1]["s"], "#0 ~");
    EXPECT_EQ(list[1]["u"], "ba7816bf");
    EXPECT_EQ(list[2]["c"], 1);
    // The day counts reports, not entries: two merged ones, one from another place and one more
    // make 4, while the list holds 3.
    EXPECT_EQ(day(QStringLiteral("2026-10-06"))["e"], 4);

    // 301 characters are stored as 300; the stack is cut to 500.
    const QString longMessage(301, QLatin1Char('x'));
    usage.recordError(longMessage, QString(501, QLatin1Char('s')), QStringLiteral("p"));
    list = errors();
    EXPECT_EQ(list.back()["m"].get<std::string>(), std::string(300, 'x'));
    EXPECT_EQ(list.back()["s"].get<std::string>().size(), 500u);
    // A home path longer than the cut is masked first, so a short masked text is whole.
    usage.recordError((home + QStringLiteral("/")).repeated(60), std::nullopt, QStringLiteral("p"));
    // Masked, the text is 60 times "~/", 120 characters, and fits within 300. Cutting the raw text
    // first could have lost some of the repeats.
    EXPECT_EQ(errors().back()["m"], QStringLiteral("~/").repeated(60).toStdString());
}

TEST_F(UsageFixture, ErrorAndPromotionListsKeepTheNewest)
{
    UsageService& usage = UsageService::instance();
    // The number makes each message different, so that no two are merged. 201 reports against a
    // limit of 200 push out "hata 0".
    for (int i = 0; i < 201; ++i)
        usage.recordError(QStringLiteral("hata %1").arg(i), std::nullopt, QStringLiteral("platform"));
    const Record list = errors();
    ASSERT_EQ(list.size(), 200u);
    EXPECT_EQ(list.front()["m"], "hata 1");
    EXPECT_EQ(list.back()["m"], "hata 200");

    // The index is passed as the points, which shows what was dropped: of 0 to 500, the entry with
    // 0 is gone and the first one left has 1.
    for (int i = 0; i < 501; ++i)
        usage.recordPromotion(QStringLiteral("Çaylak Er"), i, QStringLiteral("Uzman Çavuş"), QStringLiteral("u1"));
    const Record promos = usageBox->get(QStringLiteral("promos")).value();
    ASSERT_EQ(promos.size(), 500u);
    EXPECT_EQ(promos.front()["p"], 1);
    std::vector<std::string> keys;
    for (auto it = promos.back().begin(); it != promos.back().end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"t", "u", "f", "r", "p"}));
    EXPECT_EQ(promos.back()["r"], "Uzman Çavuş");
}

TEST_F(UsageFixture, PruneDeletesDayRecordsOlderThan400Days)
{
    // The clock stands at 2026-10-06, and 400 days earlier is 2025-09-01. That day is kept and
    // 2025-08-31 is deleted. "a:2020-01-01" is far older but has another prefix, so pruning must
    // not touch it.
    for (const char* key : {"d:2025-08-31", "d:2025-01-01", "d:2025-09-01", "d:2026-10-06", "errors", "a:2020-01-01"})
        usageBox->put(QString::fromLatin1(key), Record::object());
    EXPECT_EQ(UsageService::instance().prune(), 2);
    std::vector<QString> left;
    for (const BoxKey& k : usageBox->keys())
        left.push_back(k.text());
    // Sorted because the order of the keys in the box is not what is tested.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<QString>{QStringLiteral("a:2020-01-01"), QStringLiteral("d:2025-09-01"),
                                          QStringLiteral("d:2026-10-06"), QStringLiteral("errors")}));
    // With the box closed, prune reports 0 deletions and does not throw.
    BoxStore::closeBox(kUsageStatsBox);
    EXPECT_EQ(UsageService::instance().prune(), 0);
}

TEST_F(UsageFixture, NothingIsWrittenOrThrownWhenTheBoxIsClosedOrFailing)
{
    logIn(QStringLiteral("u1"));
    // The first half runs with the box closed, the second with an open box that throws. These are
    // separate paths: one has no box to use, the other has to catch a StorageError.
    BoxStore::closeBox(kUsageStatsBox);
    UsageService& usage = UsageService::instance();
    usage.recordLogin(QStringLiteral("u1"));
    usage.recordModule(QStringLiteral("x"));
    usage.recordError(QStringLiteral("x"), std::nullopt, QStringLiteral("p"));

    BoxStore::registerBox(kUsageStatsBox, std::make_shared<FailingBox>());
    EXPECT_NO_THROW({
        usage.recordLogin(QStringLiteral("u1"));
        usage.recordModule(QStringLiteral("x"));
        usage.addActiveSeconds(QStringLiteral("u1"), 10);
        usage.recordError(QStringLiteral("x"), QStringLiteral("s"), QStringLiteral("p"));
        usage.recordPromotion(QStringLiteral("a"), 1, QStringLiteral("b"), QStringLiteral("u1"));
        usage.recordNavVisit(QStringLiteral("m:1"));
        EXPECT_EQ(usage.prune(), 0);
    });
    // Takes the failing box out of the store again, so that it is not found under this name after
    // the test.
    BoxStore::unregisterBox(kUsageStatsBox);
}

TEST_F(UsageFixture, NavigationVisitsCountTheRootMenu)
{
    UsageService& usage = UsageService::instance();
    logIn(QStringLiteral("u1"));
    // A chain of three (leaf, mid, root), a node that is its own parent, and a node whose parent
    // does not exist. The last two check that the walk upwards ends.
    const std::map<QString, Record> menus = {
        {QStringLiteral("root"), Record::parse(R"({"title":"İlaçlar","parentId":null})")},
        {QStringLiteral("mid"), Record::parse(R"({"title":"Antibiyotikler","parentId":"root"})")},
        {QStringLiteral("leaf"), Record::parse(R"({"title":"Penisilinler","parentId":"mid"})")},
        {QStringLiteral("loop"), Record::parse(R"({"title":"Döngü","parentId":"loop"})")},
        {QStringLiteral("orphan"), Record::parse(R"({"title":"Yetim","parentId":"gone"})")},
    };
    const std::map<QString, Record> items = {{QStringLiteral("n1"), Record::parse(R"({"menuNodeId":"leaf"})")}};
    auto lookupIn = [](const std::map<QString, Record>& m) {
        // The returned lookup refers to the map and does not copy it, so menus and items have to
        // be alive whenever it is called.
        return [&m](const QString& id) -> std::optional<Record> {
            const auto it = m.find(id);
            return it == m.end() ? std::nullopt : std::optional<Record>(it->second);
        };
    };
    // Without the stores nothing resolves.
    usage.recordNavVisit(QStringLiteral("m:leaf"));
    // A user is logged in, so it is the missing lookups alone that keep the visit from being
    // stored.
    EXPECT_TRUE(usageBox->isEmpty());

    usage.setMenuLookup(lookupIn(menus));
    usage.setContentLookup(lookupIn(items));
    usage.recordNavVisit(QStringLiteral("m:leaf"));
    usage.recordNavVisit(QStringLiteral("i:n1"));
    // A content id that is not found and a key with an unknown prefix are both ignored without an
    // entry.
    usage.recordNavVisit(QStringLiteral("i:silinmis"));
    usage.recordNavVisit(QStringLiteral("x:leaf"));
    usage.recordNavVisit(QStringLiteral("m:loop"));   // stops after 40 nodes
    usage.recordNavVisit(QStringLiteral("m:orphan")); // parent missing: its own title
    // "İlaçlar" gets 2: one visit walks from leaf over mid to root, the other first goes from n1
    // to its menu leaf. Titles are counted, not ids.
    EXPECT_EQ(day(QStringLiteral("2026-10-06"))["m"],
              Record::parse(R"({"menu:İlaçlar":2,"menu:Döngü":1,"menu:Yetim":1})"));

    // An exception from the lookup must stay inside the service, and must not be recorded as an
    // error either.
    usage.setMenuLookup([](const QString&) -> std::optional<Record> { throw std::runtime_error("bozuk"); });
    EXPECT_NO_THROW(usage.recordNavVisit(QStringLiteral("m:leaf")));
    EXPECT_EQ(errors().size(), 0u);
}

TEST_F(UsageFixture, TrackerCreditsOnlyFocusedTimeAndAtMost90SecondsATick)
{
    UsageTracker& tracker = UsageTracker::instance();
    // Reads the total credited to u1 on this day, with 0 while there is no record yet, so the
    // numbers below are running totals.
    auto seconds = [this] {
        const Record d = day(QStringLiteral("2026-10-06"));
        return d.is_object() && d["u"].contains("u1") ? d["u"]["u1"]["s"].get<int>() : 0;
    };
    // Nobody logged in: nothing.
    advanceMs(30000);
    // The tick credits nobody but still moves the starting point. Otherwise the 30 seconds before
    // the login would be credited to u1 by the next tick.
    tracker.tick();
    EXPECT_EQ(seconds(), 0);

    logIn(QStringLiteral("u1"));
    advanceMs(30500);
    tracker.tick();
    EXPECT_EQ(seconds(), 30); // fractions dropped
    advanceMs(120000);        // the machine slept
    tracker.tick();
    // 120 seconds passed but one tick credits at most 90, so the total is 30 + 90 = 120.
    EXPECT_EQ(seconds(), 120);

    advanceMs(10000); // focus lost 10 s after a tick: credited at once
    tracker.handleApplicationStateChange(Qt::ApplicationInactive);
    // Losing focus closes the running stretch at once, giving 120 + 10 = 130. Waiting for the next
    // tick would mix in time without focus.
    EXPECT_FALSE(tracker.isActive());
    EXPECT_EQ(seconds(), 130);
    advanceMs(30000);
    tracker.tick();
    tracker.handleApplicationStateChange(Qt::ApplicationHidden);
    // Neither a tick nor a further change of state adds anything while the application is
    // inactive.
    EXPECT_EQ(seconds(), 130);

    advanceMs(600000);
    // Becoming active starts a new stretch. The ten minutes away are not credited, not even up to
    // the limit of 90 seconds, and the 0.6 seconds after it round down to 0.
    tracker.handleApplicationStateChange(Qt::ApplicationActive);
    advanceMs(600); // 0.6 s after the resume
    tracker.tick();
    EXPECT_EQ(seconds(), 130);
    advanceMs(30000);
    tracker.tick();
    // One full interval of 30 seconds with focus brings 130 to 160.
    EXPECT_EQ(seconds(), 160);

    // A clock set back credits nothing.
    advanceMs(-5000);
    // The elapsed time is negative here, and it must not lower the total.
    tracker.tick();
    EXPECT_EQ(seconds(), 160);
}

TEST_F(UsageFixture, TrackerStartsOnceAndFollowsTheApplicationState)
{
    UsageTracker& tracker = UsageTracker::instance();
    EXPECT_FALSE(tracker.isRunning());
    tracker.start();
    tracker.start();
    EXPECT_TRUE(tracker.isRunning());
    // The second start must not add another timer, or the tracker would tick twice in each
    // interval.
    EXPECT_EQ(tracker.findChildren<QTimer*>().size(), 1);
    // The interval of 30 seconds is well under the 90 a tick may credit, so a tick that comes
    // somewhat late still counts in full.
    EXPECT_EQ(tracker.findChildren<QTimer*>().front()->interval(), 30000);
    // The state signal reaches the tracker.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // The signal is emitted by hand, so the test needs no real window focus. It checks the
    // connection made by start, where the test above calls the handler directly.
    EXPECT_FALSE(tracker.isActive());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(tracker.isActive());
}
