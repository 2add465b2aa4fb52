/*
 * Exercises the network log end to end: HTTP fetches and probes leave entries, entries are stored
 * as one list in a box, and summaries are computed from them. The fixture tests share the NetLog
 * singleton, whose contents live in the box the fixture opens, so the box must be open before
 * anything is recorded. Some tests write raw records straight into that box and read them back
 * through NetLog. The summary and formatting tests need no box, because their entries and clock
 * are passed in.
 */
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "system/http_fetch.h"
#include "system/net_log.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;

namespace {

class NetLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store gets its directory before a box is opened by name; with the box closed,
        // record() would drop entries silently and the tests would read an empty list.
        BoxStore::init(AppPaths::documentsDir());
        box = BoxStore::openBox(kNetLogBox);
    }
    void TearDown() override { BoxStore::closeAll(); }
    std::shared_ptr<Box> box;
};

// Leaves status, host, path and duration at their defaults. The summary tests still count
// failures, since an entry counts as failed through its error text.
NetLogEntry entryAt(const QDateTime& at, const QString& job, qint64 bytes, std::optional<QString> error = {})
{
    NetLogEntry e;
    e.at = at;
    e.job = job;
    e.bytes = bytes;
    e.error = std::move(error);
    return e;
}

QCoro::Task<int> probeOk(NetLogProbe& probe)
{
    probe.status = 200;
    probe.bytes = 321;
    co_return 7;
}

// Fills the probe before throwing, so the log entry still carries status 500 although no result is
// returned.
QCoro::Task<int> probeFails(NetLogProbe& probe)
{
    probe.status = 500;
    throw HttpFetchException(QStringLiteral("Sunucu 500 döndürdü."), 500);
    // Never reached, but a co_return makes this function a coroutine; without it the exception
    // would leave the call directly instead of travelling through the task.
    co_return 0;
}

} // namespace

TEST_F(NetLogTest, EachFetchLeavesOneEntry)
{
    LocalHttpServer server([](const HttpRequestSeen& r) {
        HttpAnswer a;
        // Both answers carry the same 7-byte body, yet the 404 entry is expected to log 0 bytes.
        a.status = r.target.startsWith("/yok") ? 404 : 200;
        a.chunks = {"merhaba"};
        return a;
    });
    HttpGetOptions o;
    o.job = QStringLiteral("duyuru");
    EXPECT_EQ(test::runTask(httpGetText(server.url(QStringLiteral("/liste?sayfa=2")), o)), QStringLiteral("merhaba"));
    // No options are given, so the entry falls back to the default job name checked below.
    EXPECT_THROW(test::runTask(httpGetText(server.url(QStringLiteral("/yok")))), HttpFetchException);
    // An invalid address is refused before any request and leaves no entry.
    EXPECT_THROW(test::runTask(httpGetText(QStringLiteral("ftp://a.b/"))), HttpFetchException);

    const auto entries = NetLog::instance().all();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].job, QStringLiteral("duyuru"));
    EXPECT_EQ(entries[0].host, QStringLiteral("127.0.0.1"));
    // The query is left out of the log: "/liste?sayfa=2" is kept as "/liste".
    EXPECT_EQ(entries[0].path, QStringLiteral("/liste"));
    EXPECT_EQ(entries[0].status, 200);
    EXPECT_EQ(entries[0].bytes, 7);
    EXPECT_FALSE(entries[0].error.has_value());
    EXPECT_EQ(entries[1].job, QStringLiteral("dış kaynak"));
    EXPECT_EQ(entries[1].status, 404);
    EXPECT_EQ(entries[1].error, QStringLiteral("Sunucu 404 döndürdü."));
    EXPECT_EQ(entries[1].bytes, 0);
    EXPECT_GE(entries[1].ms, 0);
    EXPECT_LE(qAbs(entries[1].at.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(NetLogTest, KeepsTheNewest400)
{
    const QUrl url(QStringLiteral("https://a.example/x"));
    Record list = Record::array();
    // Seeds j0 to j397 directly. Two records then fill the log to exactly 400 with nothing
    // dropped, and the third pushes out j0, leaving j1 to j400.
    for (int i = 0; i < 398; ++i)
        list.push_back(entryAt(QDateTime::currentDateTime(), QStringLiteral("j%1").arg(i), 0).toMap());
    box->put(QStringLiteral("entries"), list);
    NetLog::instance().record(QStringLiteral("j398"), 1, 200, url);
    NetLog::instance().record(QStringLiteral("j399"), 1, 200, url);
    EXPECT_EQ(NetLog::instance().all().size(), 400u);
    NetLog::instance().record(QStringLiteral("j400"), 1, 200, url);
    const auto entries = NetLog::instance().all();
    ASSERT_EQ(entries.size(), 400u);
    EXPECT_EQ(entries.front().job, QStringLiteral("j1"));
    EXPECT_EQ(entries.back().job, QStringLiteral("j400"));
    NetLog::instance().clear();
    EXPECT_TRUE(NetLog::instance().all().empty());
}

TEST_F(NetLogTest, ReadsStoredEntriesTolerantly)
{
    Record list = Record::array();
    // An item that is not a map is skipped, so three stored items give two entries.
    list.push_back("bozuk");
    list.push_back(Record{{"at", "2024-03-01T10:20:30.000"},
                          {"job", "duyuru"},
                          {"host", "h"},
                          {"path", "/p"},
                          {"status", 404},
                          {"error", "Sunucu 404 döndürdü."},
                          {"bytes", 0},
                          {"ms", 12}});
    // Wrong types do not discard the entry: the unparsable date becomes the epoch, the number 5
    // becomes the text "5", the textual status counts as absent, and the unreadable byte count
    // becomes 0.
    list.push_back(Record{{"at", "dün"}, {"host", 5}, {"status", "404"}, {"bytes", "çok"}});
    box->put(QStringLiteral("entries"), list);

    const auto entries = NetLog::instance().all();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].at, QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    EXPECT_EQ(entries[0].status, 404);
    EXPECT_EQ(entries[0].ms, 12);
    // Index 1, because the skipped item holds index 0. Writing the entry back must reproduce the
    // stored map exactly, milliseconds in the date included.
    EXPECT_EQ(entries[0].toMap(), list[1]);
    EXPECT_EQ(entries[1].at.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(entries[1].job, QString());
    EXPECT_EQ(entries[1].host, QStringLiteral("5"));
    EXPECT_FALSE(entries[1].status.has_value());
    EXPECT_FALSE(entries[1].error.has_value());
    EXPECT_EQ(entries[1].bytes, 0);
    // "status" and "error" are written only when present.
    EXPECT_FALSE(entries[1].toMap().contains("status"));
}

TEST_F(NetLogTest, DoesNothingWhileTheBoxIsClosed)
{
    BoxStore::closeAll();
    NetLog::instance().record(QStringLiteral("j"), 1, 200, QUrl(QStringLiteral("https://a.example/")));
    NetLog::instance().clear();
    EXPECT_TRUE(NetLog::instance().all().empty());
}

TEST(NetLogSummaryTest, CountsPerPeriod)
{
    // A fixed clock keeps the period limits independent of when the test runs.
    const QDateTime now(QDate(2024, 5, 10), QTime(9, 0));
    const std::vector<NetLogEntry> entries{
        entryAt(now.addDays(-20), QStringLiteral("duyuru"), 100, QStringLiteral("eski hata")),
        entryAt(now.addSecs(-23 * 3600), QStringLiteral("oda haberleri"), 2048), // the previous calendar day
        entryAt(now.addSecs(-3600), QStringLiteral("duyuru"), 0, QStringLiteral("son hata")),
        entryAt(now.addSecs(-3600), QStringLiteral("duyuru"), 0, QStringLiteral("aynı anda ikinci")),
        entryAt(now.addSecs(-60), QStringLiteral("oda haberleri"), 10),
        entryAt(now.addSecs(-30), QStringLiteral("duyuru"), 5),
    };
    // Period 0 sets no limit, so even the entry 20 days old counts: 100 + 2048 + 10 + 5 = 2163
    // bytes.
    const NetLogSummary all = NetLog::summary(0, entries, now);
    EXPECT_EQ(all.count, 6);
    EXPECT_EQ(all.failed, 3);
    EXPECT_EQ(all.bytes, 2163);
    ASSERT_EQ(all.byJob.size(), 2);
    EXPECT_EQ(all.byJob[0], qMakePair(QStringLiteral("duyuru"), 4));
    // Two failures share the latest time; the one earlier in the list wins.
    EXPECT_EQ(all.lastError->error, QStringLiteral("son hata"));

    const NetLogSummary today = NetLog::summary(1, entries, now);
    // One day means the last 24 hours, not the calendar date: the entry from 10:00 on 9 May still
    // counts at 09:00 on 10 May.
    EXPECT_EQ(today.count, 5);
    EXPECT_EQ(today.failed, 2);
    // The job with more entries leads, 3 against 2, although the other job appears first within
    // the period.
    EXPECT_EQ(today.byJob[0], qMakePair(QStringLiteral("duyuru"), 3));

    const NetLogSummary none = NetLog::summary(7, {entries[1], entries[4]}, now);
    EXPECT_EQ(none.failed, 0);
    EXPECT_FALSE(none.lastError.has_value());
}

TEST(NetLogSummaryTest, FormatBytes)
{
    // The decimal mark is a comma, and 100 KB shows no decimal. GB is the largest unit, so 5 ×
    // 2^40 bytes stay 5120 GB.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 B"},         {1023, "1023 B"},    {1024, "1,0 KB"},       {1536, "1,5 KB"},
        {102400, "100 KB"}, {1048576, "1,0 MB"}, {1073741824, "1,0 GB"}, {5LL << 40, "5120 GB"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(NetLog::formatBytes(n), QString::fromUtf8(text)) << n;
}

TEST_F(NetLogTest, WithNetLogRecordsTheManifestFetch)
{
    const QUrl url(QStringLiteral("https://veri.example/manifest.json"));
    EXPECT_EQ(test::runTask(withNetLog<int>(url, &probeOk)), 7);
    // The wrapper logs the failed run and still lets the exception reach the caller; its message
    // becomes the entry's error.
    EXPECT_THROW(test::runTask(withNetLog<int>(url, &probeFails)), HttpFetchException);
    const auto entries = NetLog::instance().all();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].job, QStringLiteral("veri paketi manifesti"));
    EXPECT_EQ(entries[0].bytes, 321);
    EXPECT_EQ(entries[0].path, QStringLiteral("/manifest.json"));
    EXPECT_EQ(entries[1].status, 500);
    EXPECT_EQ(entries[1].error, QStringLiteral("Sunucu 500 döndürdü."));
}
