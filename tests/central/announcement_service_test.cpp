// Fetching and caching the agency's recall announcements.
#include "central/announcement_service.h"
#include "central/titck_page_support.h"
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/titck_site.h"
#include "core/tr_date.h"
#include "storage/box.h"
#include "system/net_log.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;

namespace {

const QString kCacheKey = QStringLiteral("titck_feed_recall");

class AnnouncementServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        settings = BoxStore::openBox(kSettingsBox);
        BoxStore::openBox(kNetLogBox);
        TitckSite::setBase(server.url(QString()));
        TrClock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    }
    void TearDown() override { BoxStore::closeAll(); }

    AnnouncementResult load() { return test::runTask(AnnouncementService::instance().load(AnnouncementKind::recall)); }

    HttpAnswer answer;
    LocalHttpServer server{[this](const HttpRequestSeen&) { return answer; }};
    std::shared_ptr<Box> settings;
};

HttpAnswer pageAnswer(const QByteArray& body)
{
    HttpAnswer a;
    a.chunks = {body};
    return a;
}

} // namespace

TEST_F(AnnouncementServiceTest, AFreshPageIsParsedAndCached)
{
    answer = pageAnswer(test::titckPage({{QStringLiteral("/duyuru/1"), QStringLiteral("Bir")},
                                         {QStringLiteral("/duyuru/2"), QStringLiteral("İki")}}));
    const AnnouncementResult result = load();

    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequestSeen& request = server.requests().front();
    EXPECT_EQ(request.target, "/duyuru?aramaTipi=geriCekme");
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/5.0 (RUDO)");
    const auto log = NetLog::instance().all();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front().job, QStringLiteral("duyuru"));

    ASSERT_EQ(result.items.size(), 2);
    EXPECT_EQ(result.items[0].url, server.url(QStringLiteral("/duyuru/1")));
    EXPECT_EQ(result.items[1].title, QStringLiteral("İki"));
    EXPECT_EQ(result.at, TrClock::now());
    EXPECT_FALSE(result.fromCache);
    EXPECT_FALSE(result.error.has_value());

    const Record cache = settings->get(kCacheKey).value_or(Record());
    ASSERT_TRUE(cache.is_object());
    EXPECT_EQ(cache["at"], "2026-03-05T09:30:00.000");
    ASSERT_EQ(cache["items"].size(), 2u);
    EXPECT_EQ(cache["items"][0], result.items[0].toMap());
    EXPECT_EQ(cache["items"][0]["date"], "2026-03-05T00:00:00.000");
}

TEST_F(AnnouncementServiceTest, AFailureGivesTheCacheWithTheError)
{
    answer = pageAnswer(test::titckPage({{QStringLiteral("/duyuru/1"), QStringLiteral("Bir")}}));
    const AnnouncementResult fresh = load();
    const QDateTime fetchedAt = TrClock::now();
    TrClock::setNow(fetchedAt.addSecs(3600));

    struct Case {
        const char* name;
        HttpAnswer answer;
        QString error;
    };
    HttpAnswer serverError = pageAnswer("hata");
    serverError.status = 500;
    const Case cases[] = {
        {"server error", serverError, QStringLiteral("Sunucu 500 döndürdü.")},
        {"no cards", pageAnswer("<html><body><p>Bakımdayız</p></body></html>"), AnnouncementService::kNoCards},
    };
    for (const Case& c : cases) {
        answer = c.answer;
        const AnnouncementResult result = load();
        EXPECT_EQ(result.items, fresh.items) << c.name;
        EXPECT_EQ(result.at, fetchedAt) << c.name;
        EXPECT_TRUE(result.fromCache) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
    }
    // The cache keeps the last good page.
    EXPECT_EQ(settings->get(kCacheKey).value_or(Record())["at"], "2026-03-05T09:30:00.000");
}

TEST_F(AnnouncementServiceTest, WithoutACacheAFailureGivesNoItems)
{
    answer = pageAnswer("<html></html>");
    for (const Record& unusable : {Record(), Record("bozuk {"), Record::array(), Record{{"items", "yok"}}}) {
        if (unusable.is_null())
            settings->remove(kCacheKey);
        else
            settings->put(kCacheKey, unusable);
        const AnnouncementResult result = load();
        EXPECT_TRUE(result.items.isEmpty()) << unusable.dump();
        EXPECT_FALSE(result.at.has_value()) << unusable.dump();
        EXPECT_EQ(result.error, AnnouncementService::kNoCards) << unusable.dump();
    }

    // Items of a cache that do not decode are left out.
    Record cache = Record::object();
    cache["at"] = "2026-03-01T08:00:00.000";
    cache["items"] = Record::array({Record{{"url", "https://a.b/1"}, {"title", "Bir"}}, Record{{"title", "Adressiz"}},
                                    Record("metin")});
    settings->put(kCacheKey, cache);
    const AnnouncementResult result = load();
    ASSERT_EQ(result.items.size(), 1);
    EXPECT_EQ(result.items[0].url, QStringLiteral("https://a.b/1"));
    EXPECT_TRUE(result.fromCache);
}

TEST(AnnouncementTest, TheMapFormRoundTrips)
{
    Announcement a;
    a.url = QStringLiteral("https://www.titck.gov.tr/duyuru/1");
    a.title = QStringLiteral("Başlık");
    a.date = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
    a.unit = QStringLiteral("Birim");
    a.tags = {QStringLiteral("Geri Çekme")};
    a.summary = QStringLiteral("Özet");
    const Record map = a.toMap();
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"url", "title", "date", "unit", "tags", "summary"}));
    EXPECT_EQ(map["date"], "2026-03-05T00:00:00.000");
    EXPECT_EQ(Announcement::fromMap(map), a);
    a.date.reset();
    EXPECT_TRUE(a.toMap()["date"].is_null());
    EXPECT_EQ(Announcement::fromMap(a.toMap()), a);
}
