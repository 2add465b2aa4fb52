// The remote notices: the manifest copied into data_pack_meta and the answers
// read from that copy.
#include "central/events_service.h"
#include "common/failing_box.h"
#include "common/print_qstring.h"
#include "common/sync_recorder.h"
#include "common/utf8_text.h"
#include "core/app_version.h"
#include "core/tr_date.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_test_fixture.h"
#include "datapacks/remote_notice_service.h"
#include "system/http_fetch.h"
#include "system/system_boxes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

using Json = nlohmann::ordered_json;

// The date and until keys are written only when given, so a call with an id alone builds an
// undated announcement that has no last day.
Json noticeAnnouncement(const std::string& id, std::optional<std::string> date = {},
                        std::optional<std::string> until = {})
{
    Json a = {{"id", id}, {"title", "Başlık " + id}, {"text", "Metin " + id}, {"level", "info"}};
    if (date)
        a["date"] = *date;
    if (until)
        a["until"] = *until;
    return a;
}

// Keys of extra are assigned over the base fields, so {"version", "2026.04.01"} replaces the
// default 2026.03.01 instead of adding a second version. Without extra the manifest has no
// announcements, events or app version.
Json manifest(Json extra = Json::object())
{
    Json m = {{"format", "rudo-data-pack-manifest"}, {"version", "2026.03.01"}, {"file", "p.gz"}, {"sha256", "x"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        m[it.key()] = it.value();
    return m;
}

// The server answers 503 until a test calls serve(), and again once a test sets down. Its handler
// reads body and down at each request, so the answer can change between two refreshes of one test.
class RemoteNoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openDataPackTestBoxes();
        BoxStore::openBox(kSettingsBox);
        // Older than the 2026.03.01 that manifest() carries, so a refresh has a newer data pack to
        // offer unless a test changes one of the two.
        meta()->put(DataPackService::kInstalledVersionKey, "2026.02.01");
        // The clock is pinned because until days and the stored time of the check are compared
        // with exact values.
        TrClock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        // The server belongs to the fixture and is new for each test, while the service is a
        // singleton, so the address has to be set again each time.
        DataPackService::instance().setRemoteManifestUrl(server.url(qs("/manifest.json")));
    }
    void TearDown() override { closeDataPackTestBoxes(); }

    static std::shared_ptr<Box> meta() { return BoxStore::box(kDataPackMetaBox); }
    static RemoteNoticeService& notices() { return RemoteNoticeService::instance(); }

    void serve(const Json& m)
    {
        body = QByteArray::fromStdString(m.dump());
        down = false;
    }
    void refresh() { runTask(RemoteNoticeService::refresh()); }
    static QStringList shownIds()
    {
        QStringList ids;
        for (const DataPackAnnouncement& a : notices().notices())
            ids << a.id;
        return ids;
    }

    QByteArray body;
    bool down = true;
    // Declared after body and down because the handler reads both: members are destroyed in
    // reverse order, so the server goes first and cannot answer from fields that are gone.
    LocalHttpServer server{[this](const HttpRequestSeen&) {
        HttpAnswer a;
        if (down) {
            a.status = 503;
            a.chunks = {"kapalı"};
        } else {
            a.chunks = {body};
        }
        return a;
    }};
};

} // namespace

TEST_F(RemoteNoticeTest, ShowsTheThreeNewestAndClosingOneBringsTheNext)
{
    // By date the six stand as gelecek, yeni, ayni1, ayni2, eski, tarihsiz. The manifest lists
    // them in another order, so the result cannot come from the manifest order alone.
    serve(manifest(
        {{"announcements",
          Json::array({noticeAnnouncement("eski", "2026-01-01"), noticeAnnouncement("tarihsiz"),
                       noticeAnnouncement("yeni", "2026-03-01"), noticeAnnouncement("ayni1", "2026-02-01"),
                       noticeAnnouncement("ayni2", "2026-02-01"), noticeAnnouncement("gelecek", "2026-12-01")})}}));
    QSignalSpy changed(&notices(), &RemoteNoticeService::changed);
    refresh();
    EXPECT_EQ(changed.count(), 1);
    // A future date shows at once; equal dates keep the manifest order.
    EXPECT_EQ(shownIds(), (QStringList{qs("gelecek"), qs("yeni"), qs("ayni1")}));

    // With yeni gone, the fourth in that order, ayni2, moves up into the third place.
    notices().dismiss(qs("yeni"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(shownIds(), (QStringList{qs("gelecek"), qs("ayni1"), qs("ayni2")}));
    for (const char* id : {"gelecek", "ayni1", "ayni2", "eski"})
        notices().dismiss(qs(id));
    EXPECT_EQ(shownIds(), QStringList{qs("tarihsiz")}); // the undated come last
}

TEST_F(RemoteNoticeTest, AnAnnouncementShowsThroughItsUntilDay)
{
    serve(manifest({{"announcements", Json::array({noticeAnnouncement("bugun", std::nullopt, "2026-03-10"),
                                                   noticeAnnouncement("suresiz")})}}));
    refresh();
    // From here only the clock moves and nothing is fetched again, so the until day has to be
    // compared when the notices are read, not when the manifest is stored. The last second of
    // March 10 still shows bugun and midnight of March 11 hides it.
    TrClock::setNow(QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)));
    EXPECT_EQ(shownIds(), (QStringList{qs("bugun"), qs("suresiz")}));
    TrClock::setNow(QDateTime(QDate(2026, 3, 11), QTime(0, 0)));
    EXPECT_EQ(shownIds(), QStringList{qs("suresiz")});
    TrClock::setNow(QDateTime(QDate(2040, 1, 1), QTime(0, 0)));
    EXPECT_EQ(shownIds(), QStringList{qs("suresiz")});
}

TEST_F(RemoteNoticeTest, KeepsTheLastTwoHundredClosedIds)
{
    // Closes d0 to d200, one more than is kept, so d0 drops out and d1 to d200 stay. No manifest
    // names these ids: closing does not require that the announcement is known.
    for (int i = 0; i < 201; ++i)
        notices().dismiss(QStringLiteral("d%1").arg(i));
    notices().dismiss(qs("d5")); // already closed: not added again
    const Record stored = *meta()->get(RemoteNoticeService::kDismissedKey);
    ASSERT_EQ(stored.size(), 200u);
    EXPECT_EQ(stored.front(), "d1");
    EXPECT_EQ(stored.back(), "d200");

    // The first one closed can appear again.
    serve(manifest({{"announcements", Json::array({noticeAnnouncement("d0"), noticeAnnouncement("d1")})}}));
    refresh();
    EXPECT_EQ(shownIds(), QStringList{qs("d0")});
}

TEST_F(RemoteNoticeTest, AppVersionsFollowTheManifest)
{
    // Each call replaces the whole served manifest, so a field that is left out is missing from
    // the next answer and not carried over from the call before.
    const auto update = [&](Json fields) {
        serve(manifest(std::move(fields)));
        refresh();
        return notices().appUpdate();
    };
    // A minimum equal to the running version is not required; a newest
    // version of 1.6.0 is older than 1.50.0.
    EXPECT_FALSE(update({{"appVersion", "1.6.0"}, {"minAppVersion", appVersion().toStdString()}}));

    // Newer than the running version but with no minimum beside it, so the update is offered
    // without being required.
    std::optional<AppUpdateNotice> n = update({{"appVersion", "1.50.1"}, {"appUrl", "https://ornek.test/indir"}});
    ASSERT_TRUE(n);
    EXPECT_FALSE(n->mustUpdate);
    EXPECT_EQ(n->latestVersion, qs("1.50.1"));
    EXPECT_EQ(n->downloadUrl, qs("https://ornek.test/indir"));

    // The minimum alone is enough for a notice, and its "+7" suffix does not stop it from counting
    // as newer than the running version.
    n = update({{"minAppVersion", "1.50.1+7"}});
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->mustUpdate);
    EXPECT_FALSE(n->latestVersion); // the manifest without "appVersion" deleted the stored one
    EXPECT_FALSE(meta()->containsKey(RemoteNoticeService::kAppVersionKey));
    EXPECT_FALSE(meta()->containsKey(RemoteNoticeService::kAppUrlKey));

    // A value of the wrong kind counts as absent.
    meta()->put(RemoteNoticeService::kMinAppVersionKey, 2);
    // The number has overwritten the text minimum of the last refresh and no appVersion is stored,
    // so nothing is left to build a notice from.
    EXPECT_FALSE(notices().appUpdate());
}

TEST_F(RemoteNoticeTest, OfferedDataPackVersion)
{
    serve(manifest());
    refresh();
    EXPECT_EQ(notices().availableVersion(), qs("2026.03.01"));
    // An installed version equal to the offered one is not an update.
    meta()->put(DataPackService::kInstalledVersionKey, "2026.03.01");
    EXPECT_FALSE(notices().availableVersion());
    meta()->remove(DataPackService::kInstalledVersionKey);
    EXPECT_FALSE(notices().availableVersion()); // left to the first-run install
}

TEST_F(RemoteNoticeTest, FailuresKeepWhatWasStoredAndStillNotify)
{
    Json event = {{"id", "uzak-1"}, {"title", "Uzak Kongre"}, {"start", "2026-05-01"}, {"kind", "kongre"}};
    // Differs from the valid event in the capital letter of its kind, which is enough to have it
    // dropped while the other is kept.
    Json invalid = {{"id", "bozuk"}, {"title", "Bozuk"}, {"start", "2026-05-01"}, {"kind", "Kongre"}};
    serve(manifest({{"announcements", Json::array({noticeAnnouncement("a", "2026-03-01")})},
                    {"events", Json::array({event, invalid})},
                    {"appVersion", "9.0.0"}}));
    refresh();
    // The events are stored as JSON text inside one string value, so they have to be parsed before
    // they can be indexed.
    const Record events = Record::parse(meta()->get(RemoteNoticeService::kEventsKey)->get<std::string>());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["id"], "uzak-1");
    // The served event has no end; the stored one takes its start day.
    EXPECT_EQ(events[0]["end"], "2026-05-01");
    bool listed = false;
    for (const PharmaEvent& e : EventsService::instance().all())
        listed = listed || e.id == qs("uzak-1");
    EXPECT_TRUE(listed);
    ASSERT_TRUE(meta()->containsKey(RemoteNoticeService::kCheckedAtKey));
    const Record checkedAt = *meta()->get(RemoteNoticeService::kCheckedAtKey);
    EXPECT_EQ(checkedAt, "2026-03-10T09:00:00.000");

    // No connection: everything stays.
    down = true;
    // Created after the successful refresh, so it counts only the two failing ones.
    QSignalSpy changed(&notices(), &RemoteNoticeService::changed);
    refresh();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shownIds(), QStringList{qs("a")});
    EXPECT_TRUE(notices().appUpdate());
    EXPECT_EQ(EventsService::instance().remote().size(), 1u);

    // The manifest is stored in one write: when it fails, all of the old stays.
    serve(manifest({{"version", "2026.04.01"}, {"announcements", Json::array({noticeAnnouncement("b")})}}));
    // Wrapped around the open box: the write of this refresh fails, while the reads below still
    // answer from the records underneath.
    BoxStore::registerBox(kDataPackMetaBox, std::make_shared<FailFromBox>(meta(), 0));
    refresh();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(shownIds(), QStringList{qs("a")});
    EXPECT_EQ(*meta()->get(RemoteNoticeService::kRemoteVersionKey), "2026.03.01");
    EXPECT_EQ(EventsService::instance().remote().size(), 1u);
    EXPECT_TRUE(notices().appUpdate());
}

// An address this version does not have (the built-in placeholder) is not
// tried: no request, no write (not even an error record), and what was stored stays.
TEST_F(RemoteNoticeTest, AnAddressThisVersionLacksIsNotTriedAndTheStoredNoticesStay)
{
    // Opened so that a write to this box would be possible during the refresh, which the recorder
    // below must not see.
    BoxStore::openBox(kUsageStatsBox);
    serve(manifest({{"announcements", Json::array({noticeAnnouncement("a")})}}));
    refresh();
    DataPackService::instance().setRemoteManifestUrl(QString());
    // The test stops if the address does not count as unset, because the checks below would then
    // say nothing about skipping it.
    ASSERT_TRUE(isSourceAddressUnset(DataPackService::instance().remoteManifestUrl()));
    QSignalSpy changed(&notices(), &RemoteNoticeService::changed);
    test::SyncRecorder recorder;
    EXPECT_EQ(recorder.during([this] { refresh(); }), QStringList());
    EXPECT_EQ(changed.count(), 1);
    // The one request is that of the first refresh.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(shownIds(), QStringList{qs("a")});
}

TEST_F(RemoteNoticeTest, AClosedBoxAnswersNothingAndStoresNothing)
{
    serve(manifest({{"announcements", Json::array({noticeAnnouncement("a")})}, {"appVersion", "9.0.0"}}));
    refresh();
    BoxStore::closeBox(kDataPackMetaBox);
    QSignalSpy changed(&notices(), &RemoteNoticeService::changed);
    EXPECT_TRUE(notices().notices().empty());
    EXPECT_FALSE(notices().availableVersion());
    EXPECT_FALSE(notices().appUpdate());
    notices().dismiss(qs("a"));
    refresh();
    // Unlike a failed fetch, which still notifies, a refresh or a dismissal with the box closed
    // emits nothing.
    EXPECT_EQ(changed.count(), 0);
    // Still the request made before the box was closed: the refresh gives up before it contacts
    // the server.
    EXPECT_EQ(server.requests().size(), 1);

    // Opened again to show that the dismissal was dropped and not held back for later, and that
    // the stored announcement outlived the closing.
    BoxStore::openBox(kDataPackMetaBox);
    EXPECT_FALSE(meta()->containsKey(RemoteNoticeService::kDismissedKey));
    EXPECT_EQ(shownIds(), QStringList{qs("a")});
}
