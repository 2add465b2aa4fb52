// Fetching and caching the agency's announcements of each kind.
#include "central/announcement_service.h"
#include "central/titck_feed.h"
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

// Written out as text; the first test checks that the service uses this same key for recalls.
const QString kCacheKey = QStringLiteral("titck_feed_recall");

// Gives each test its boxes, a local server in place of the agency's site and a clock that stands
// still. A test sets answer, calls load() and then looks at the result and at the text left in the
// settings box.
class AnnouncementServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store needs its folder before a box can be opened.
        BoxStore::init(AppPaths::documentsDir());
        settings = BoxStore::openBox(kSettingsBox);
        BoxStore::openBox(kNetLogBox);
        // Links in a page are resolved against this base, so the tests expect item addresses under
        // server.url().
        TitckSite::setBase(server.url(QString()));
        // With a fixed time, the time of a fetch can be compared exactly, both in the result and
        // in the cache.
        TrClock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    }
    void TearDown() override { BoxStore::closeAll(); }

    static AnnouncementResult load(AnnouncementKind kind = AnnouncementKind::recall)
    {
        return test::runTask(AnnouncementService::instance().load(kind));
    }
    // The stored cache of the kind, decoded from its JSON text.
    Record cacheOf(AnnouncementKind kind = AnnouncementKind::recall) const
    {
        // The cache is a string that holds JSON, not a JSON object. If the key is absent or holds
        // something else, this returns a null Record, so a test should check is_object() before it
        // reads fields.
        const Record stored = settings->get(AnnouncementService::cacheKey(kind)).value_or(Record());
        return stored.is_string() ? Record::parse(stored.get<std::string>()) : Record();
    }
    void putCache(const Record& value, AnnouncementKind kind = AnnouncementKind::recall)
    {
        // Stores the dumped text wrapped as a string, the form the service accepts; the object
        // itself would count as no cache.
        settings->put(AnnouncementService::cacheKey(kind), Record(value.dump()));
    }

    // Declared before the server whose handler reads it: members are destroyed in reverse order,
    // so the server is gone before the answer is.
    HttpAnswer answer;
    // The handler looks at answer on each request, so assigning a new one changes what the next
    // load() receives.
    LocalHttpServer server{[this](const HttpRequestSeen&) { return answer; }};
    std::shared_ptr<Box> settings;
};

HttpAnswer pageAnswer(const QByteArray& body)
{
    // The status keeps its default, which the service takes as success; tests of failures
    // overwrite it.
    HttpAnswer a;
    a.chunks = {body};
    return a;
}

} // namespace

TEST_F(AnnouncementServiceTest, EachKindHasItsPageAndItsCache)
{
    struct Case {
        AnnouncementKind kind;
        QByteArray target;
        const char* key;
    } cases[] = {
        {AnnouncementKind::recall, "/duyuru?aramaTipi=geriCekme", "titck_feed_recall"},
        {AnnouncementKind::important, "/duyuru?aramaTipi=onemli", "titck_feed_important"},
        {AnnouncementKind::all, "/duyuru", "titck_feed_all"},
    };
    for (const Case& c : cases) {
        // The kind's own label serves as the first title, so the three lists differ and one kind
        // overwriting another's cache would show at the end.
        const QString title = announcementKindLabel(c.kind);
        answer = pageAnswer(test::titckPage(
            {{QStringLiteral("/duyuru/1"), title}, {QStringLiteral("/duyuru/2"), QStringLiteral("İki")}}));
        const AnnouncementResult result = load(c.kind);
        // One server takes the requests of all three kinds, so the last entry is the one this load
        // made.
        const HttpRequestSeen& request = server.requests().back();
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.header("User-Agent"), "Mozilla/5.0 (RUDO)");
        EXPECT_EQ(NetLog::instance().all().back().job, QStringLiteral("duyuru"));

        ASSERT_EQ(result.items.size(), 2) << c.key;
        // The page gives a relative link; the item must carry the full address.
        EXPECT_EQ(result.items[0].url, server.url(QStringLiteral("/duyuru/1")));
        EXPECT_EQ(result.items[0].title, title);
        EXPECT_EQ(result.at, TrClock::now());
        EXPECT_FALSE(result.fromCache);
        EXPECT_FALSE(result.error.has_value());
        EXPECT_EQ(result.failure, AnnouncementFailure::none);

        EXPECT_EQ(AnnouncementService::cacheKey(c.kind), QString::fromLatin1(c.key));
        const Record cache = cacheOf(c.kind);
        ASSERT_TRUE(cache.is_object()) << c.key;
        EXPECT_EQ(cache["at"], "2026-03-05T09:30:00.000");
        ASSERT_EQ(cache["items"].size(), 2u);
        // The cache holds the same map form that toMap() builds, so the list can be rebuilt from
        // it with fromMap().
        EXPECT_EQ(cache["items"][0], result.items[0].toMap());
        EXPECT_EQ(cache["items"][0]["date"], "2026-03-05T00:00:00.000");
        const auto stored = AnnouncementService::instance().cached(c.kind);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->items, result.items);
        // The items are equal to those just fetched; this flag tells the caller that they came
        // from the box.
        EXPECT_TRUE(stored->fromCache);
        EXPECT_FALSE(stored->error.has_value());
    }
    // Each kind kept its own list.
    EXPECT_EQ(cacheOf(AnnouncementKind::recall)["items"][0]["title"], "Geri Çekme");
    EXPECT_EQ(cacheOf(AnnouncementKind::all)["items"][0]["title"], "Tümü");
}

TEST_F(AnnouncementServiceTest, AFailureGivesTheCacheWithTheError)
{
    answer = pageAnswer(test::titckPage({{QStringLiteral("/duyuru/1"), QStringLiteral("Bir")}}));
    const AnnouncementResult fresh = load();
    // Kept before the clock moves on an hour. A failed load has to report the time of the last
    // good fetch, not the time of the failure.
    const QDateTime fetchedAt = TrClock::now();
    const Record cacheBefore = cacheOf();
    TrClock::setNow(fetchedAt.addSecs(3600));

    struct Case {
        const char* name;
        HttpAnswer answer;
        QString error;
        AnnouncementFailure failure;
    };
    HttpAnswer serverError = pageAnswer("hata");
    serverError.status = 500;
    // More elements than the parser may hold.
    const QByteArray reopened = test::reopenedFormattingPage(5000);
    // A server error is a fetch failure. A page that arrives but yields no cards is
    // pageWithoutCards, and so is a page the parser refuses, which differs only in its message.
    const Case cases[] = {
        {"server error", serverError, QStringLiteral("Sunucu 500 döndürdü."), AnnouncementFailure::fetch},
        {"no cards", pageAnswer("<html><body><p>Bakımdayız</p></body></html>"), AnnouncementService::kNoCards,
         AnnouncementFailure::pageWithoutCards},
        {"refused page", pageAnswer(reopened), kPageRefused, AnnouncementFailure::pageWithoutCards},
    };
    // The cases run one after another on the same cache, so a failure that damaged it would also
    // break the cases that follow.
    for (const Case& c : cases) {
        answer = c.answer;
        const AnnouncementResult result = load();
        EXPECT_EQ(result.items, fresh.items) << c.name;
        EXPECT_EQ(result.at, fetchedAt) << c.name;
        EXPECT_TRUE(result.fromCache) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_EQ(result.failure, c.failure) << c.name;
    }
    // The cache keeps the last good page; the other kinds have none.
    EXPECT_EQ(cacheOf(), cacheBefore);
    // A failed load of recalls must not leave an entry under another kind's key.
    EXPECT_FALSE(settings->get(AnnouncementService::cacheKey(AnnouncementKind::important)).has_value());
}

TEST_F(AnnouncementServiceTest, AnUnreadableCacheCountsAsNone)
{
    // A page without cards makes every load below fall back on the cache, so the result depends on
    // the stored value alone.
    answer = pageAnswer("<html></html>");
    // The valid list from which the broken ones are made, each by a single change. Its dates are
    // null and unreadable on purpose, because neither may spoil the cache.
    Record good = Record::object();
    good["at"] = "2026-03-01T08:00:00.000";
    good["items"] = Record::array(
        {Record{{"url", "https://a.b/1"}, {"title", "Bir"}, {"date", nullptr}}, Record{{"url", "https://a.b/2"},
                                                                                       {"title", "İki"},
                                                                                       {"tags", Record::array({"x"})},
                                                                                       {"unit", "Birim"},
                                                                                       {"summary", "Özet"},
                                                                                       {"date", "bozuk"}}});
    // Works on a copy of good, so one case does not carry over into the next.
    auto with = [&](const char* key, Record value) {
        Record r = good;
        r[key] = std::move(value);
        return r;
    };
    // Adds the bad item after two good ones. One unusable item makes the whole cache unusable; the
    // good ones are not picked out of it.
    auto withItem = [&](Record item) {
        Record r = good;
        r["items"].push_back(std::move(item));
        return r;
    };
    // Except for the first, these values are strings, as the service stores them. The first is the
    // valid object stored directly, so only its form is wrong.
    const std::pair<const char*, Record> unusable[] = {
        {"an object, not its text", good},
        {"text that is no JSON", Record("bozuk {")},
        {"a JSON list", Record(Record::array().dump())},
        {"items not a list", Record(with("items", "yok").dump())},
        {"no time", Record(with("at", nullptr).dump())},
        {"time unreadable", Record(with("at", "dün").dump())},
        {"an item not a map", Record(withItem(Record("metin")).dump())},
        {"an item without url", Record(withItem(Record{{"title", "Adressiz"}}).dump())},
        {"a tag that is a number",
         Record(withItem(Record{{"url", "https://a.b/3"}, {"title", "Ü"}, {"tags", Record::array({"x", 5})}}).dump())},
        {"tags not a list", Record(withItem(Record{{"url", "https://a.b/3"}, {"title", "Ü"}, {"tags", "x"}}).dump())},
        {"a summary that is a number",
         Record(withItem(Record{{"url", "https://a.b/3"}, {"title", "Ü"}, {"summary", 3}}).dump())},
        // Longer than any page's cards make: left by an earlier version.
        {"a text too long", Record(withItem(Record{{"url", "https://a.b/3"},
                                                   {"title", "Ü"},
                                                   {"summary", std::string(4 * kMaxPageCardBytes, 'x')}})
                                       .dump())},
    };
    for (const auto& [name, value] : unusable) {
        settings->put(kCacheKey, value);
        EXPECT_FALSE(AnnouncementService::instance().cached(AnnouncementKind::recall).has_value()) << name;
        // With no usable cache, a failed load has no items and no time to offer, and fromCache
        // stays false; only the error is filled in.
        const AnnouncementResult result = load();
        EXPECT_TRUE(result.items.isEmpty()) << name;
        EXPECT_FALSE(result.at.has_value()) << name;
        EXPECT_FALSE(result.fromCache) << name;
        EXPECT_EQ(result.error, AnnouncementService::kNoCards) << name;
    }

    // The unchanged list reads back, which shows that each case above was refused for its one
    // change and not for something they share.
    putCache(good);
    const AnnouncementResult result = load();
    ASSERT_EQ(result.items.size(), 2);
    // Both the null and the unreadable date leave the item in place without a date. An unreadable
    // time of the whole cache, by contrast, makes it count as none.
    EXPECT_FALSE(result.items[0].date.has_value());
    EXPECT_FALSE(result.items[1].date.has_value());
    EXPECT_EQ(result.items[1].tags, QStringList{QStringLiteral("x")});
    EXPECT_TRUE(result.fromCache);
    EXPECT_EQ(result.at, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
}

TEST_F(AnnouncementServiceTest, APageLeavesABoundedCacheThatReadsBack)
{
    // Cards as long as they may be, made of the characters the cache text
    // escapes: the largest cache a page can leave (about 1 MB) still reads.
    QString html = QStringLiteral("<html><body>");
    // Each quote or backslash takes two characters in the JSON text, so the cache grows well past
    // the length of the visible text. The number in front makes each title longer than
    // kMaxCardTitle.
    for (int i = 0; i < kMaxPageCards; ++i)
        html += QStringLiteral(
                    "<a href=/duyuru/%1 class=announcement-v2-card><h2 class=announcement-v2-title>%1 %2</h2>"
                    "<p class=announcement-v2-desc>%3</p></a>")
                    .arg(QString::number(i), QStringLiteral("&quot;").repeated(kMaxCardTitle),
                         QStringLiteral("\\").repeated(kMaxCardSummary));
    answer = pageAnswer(html.toUtf8());
    const AnnouncementResult result = load();
    // Asks for some items, not for kMaxPageCards of them; the point is that whatever the page gave
    // reads back unchanged.
    ASSERT_FALSE(result.items.isEmpty());
    EXPECT_FALSE(result.error.has_value());
    const auto stored = AnnouncementService::instance().cached(AnnouncementKind::recall);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->items, result.items);
}

TEST_F(AnnouncementServiceTest, WithoutTheSettingsBoxNothingIsCached)
{
    // Closes the box that SetUp opened. A fetch must still return its items when there is nowhere
    // to store them.
    BoxStore::closeBox(kSettingsBox);
    answer = pageAnswer(test::titckPage({{QStringLiteral("/duyuru/1"), QStringLiteral("Bir")}}));
    const AnnouncementResult result = load(AnnouncementKind::important);
    EXPECT_EQ(result.items.size(), 1);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_FALSE(AnnouncementService::instance().cached(AnnouncementKind::important).has_value());
    answer = pageAnswer("hata");
    // The earlier load succeeded but stored nothing, so this failure has no list to fall back on
    // and returns only the error.
    answer.status = 404;
    const AnnouncementResult failed = load(AnnouncementKind::important);
    EXPECT_TRUE(failed.items.isEmpty());
    EXPECT_EQ(failed.error, QStringLiteral("Sunucu 404 döndürdü."));
}

TEST(AnnouncementTest, RecallTags)
{
    // The tags alone decide: the last two titles speak of a recall and still give false. A match
    // may be part of a tag and in other letter case, as in "Ürün BLOKAJI".
    struct Case {
        QStringList tags;
        QString title;
        bool recall;
    } cases[] = {
        {{QStringLiteral("Duyuru"), QStringLiteral("Geri Çekme")}, QStringLiteral("Başlık"), true},
        {{QStringLiteral("blokaj")}, QStringLiteral("Başlık"), true},
        {{QStringLiteral("Ürün BLOKAJI")}, QStringLiteral("Başlık"), true},
        {{QStringLiteral("Duyuru")}, QStringLiteral("Bir ürünün geri çekme kararı"), false},
        {{}, QStringLiteral("geri çekme"), false},
    };
    for (const Case& c : cases) {
        Announcement a;
        a.tags = c.tags;
        a.title = c.title;
        EXPECT_EQ(a.isRecall(), c.recall) << c.tags.join(u',').toStdString();
    }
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
    // Collected in the order of iteration, so the test fixes the order of the keys in the stored
    // text as well as their names.
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"url", "title", "date", "unit", "tags", "summary"}));
    EXPECT_EQ(map["date"], "2026-03-05T00:00:00.000");
    EXPECT_EQ(Announcement::fromMap(map), a);
    a.date.reset();
    // A missing date keeps its key with a null value, and fromMap() turns that back into no date.
    EXPECT_TRUE(a.toMap()["date"].is_null());
    EXPECT_EQ(Announcement::fromMap(a.toMap()), a);
}
