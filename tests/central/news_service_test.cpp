// Gathering pharmacy news from the web feeds into the stored list.
#include "central/feed_test_support.h"
#include "central/news_service.h"
#include "common/test_support.h"
#include "core/news_sites.h"
#include "core/record_fields.h"

#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::FeedItem;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;
using rudo::test::okAnswer;
using rudo::test::rssFeed;
using rudo::test::statusAnswer;

namespace {

const QString kMagazine = QStringLiteral("Eczacı Dergisi");
const QString kSearch = QStringLiteral("Google Haberler (eczacılık)");

class NewsServiceTest : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        NewsSites::setMagazineBase(server.url(QString()));
        NewsSites::setNewsSearchBase(server.url(QString()));
    }

    NewsRefreshResult refresh() { return test::runTask(NewsService::instance().refresh()); }
    static NewsService& news() { return NewsService::instance(); }
    QString stored(const QString& key) const
    {
        return fields::asText(settings->get(key).value_or(Record())).value_or(QStringLiteral("<yok>"));
    }
    static QString isoUtc(const QDateTime& t) { return fields::isoText(t.toUTC()); }

    HttpAnswer magazine = okAnswer(rssFeed({}));
    HttpAnswer search = okAnswer(rssFeed({}));
    HttpAnswer own = okAnswer(rssFeed({}));
    LocalHttpServer server{[this](const HttpRequestSeen& r) {
        if (r.target.startsWith("/feed"))
            return magazine;
        if (r.target.startsWith("/rss/search"))
            return search;
        return own;
    }};
};

} // namespace

TEST_F(NewsServiceTest, MergesTheFeedsWithoutDuplicatesOrDutyLists)
{
    const QDateTime now = TrClock::now();
    magazine = okAnswer(rssFeed({
        {QStringLiteral("Ortak haber"), QStringLiteral("https://x.org/ortak"), isoUtc(now.addSecs(-3600))},
        {QStringLiteral("NÖBETÇİ ECZANELER 5 Mart"), QStringLiteral("https://x.org/nobet"), {}},
        {QStringLiteral("İlaç fiyatları güncellendi"), QStringLiteral("https://x.org/fiyat"), isoUtc(now.addSecs(-60))},
    }));
    search = okAnswer(rssFeed({
        {QStringLiteral("Ortak haber - başka başlık"), QStringLiteral("https://x.org/ortak"), {}},
        {QStringLiteral("ILAC FIYATLARI GUNCELLENDI!"), QStringLiteral("https://y.org/fiyat"), {}},
        {QStringLiteral("Bugünkü nöbetçi eczane listesi"), QStringLiteral("https://y.org/liste"), {}},
        {QStringLiteral("Yeni yönetmelik"), QStringLiteral("https://y.org/yonetmelik"), {}},
    }));
    const NewsRefreshResult result = refresh();
    EXPECT_TRUE(result.errors.isEmpty());

    ASSERT_EQ(server.requests().size(), 2);
    QList<QByteArray> targets = {server.requests()[0].target, server.requests()[1].target};
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets[0], "/feed");
    EXPECT_EQ(targets[1], NewsService::kNewsSearchPath.toUtf8());
    for (const NetLogEntry& entry : NetLog::instance().all())
        EXPECT_EQ(entry.job, QStringLiteral("dış kaynak"));

    const QList<NewsItem> items = news().items();
    ASSERT_EQ(items.size(), 3);
    // Newest reference time first: the undated item counts from now.
    EXPECT_EQ(items[0].title, QStringLiteral("Yeni yönetmelik"));
    EXPECT_EQ(items[0].source, kSearch);
    EXPECT_EQ(items[0].sourceId, QStringLiteral("gnews-eczaci"));
    EXPECT_FALSE(items[0].date.has_value());
    EXPECT_EQ(items[0].fetchedAt, now);
    EXPECT_EQ(items[1].title, QStringLiteral("İlaç fiyatları güncellendi"));
    EXPECT_EQ(items[2].link, QStringLiteral("https://x.org/ortak"));
    EXPECT_EQ(items[2].source, kMagazine);
    EXPECT_EQ(items[2].sourceId, QStringLiteral("eczacidergisi"));
    EXPECT_EQ(items[2].id, NewsItem::idForLink(QStringLiteral("https://x.org/ortak")));
    EXPECT_EQ(items[2].id.size(), 16);
    EXPECT_EQ(stored(NewsService::kAtKey), QStringLiteral("2026-03-05T09:30:00.000"));
    EXPECT_EQ(news().lastRefresh(), now);

    // A second refresh with the same feeds adds nothing.
    test::SettingsFixture::advanceSeconds(600);
    refresh();
    EXPECT_EQ(news().items(), items);
}

TEST_F(NewsServiceTest, KeepsSixtyDaysAndAtMostThreeHundred)
{
    const QDateTime now = TrClock::now();
    auto storedItem = [&](const QString& title, std::optional<QDateTime> date, qint64 fetchedDaysAgo) {
        NewsItem item;
        item.link = QStringLiteral("https://z.org/") + title;
        item.id = NewsItem::idForLink(item.link);
        item.title = title;
        item.source = QStringLiteral("Kaynak");
        item.sourceId = QStringLiteral("eczacidergisi");
        item.date = date;
        item.fetchedAt = now.addDays(-fetchedDaysAgo);
        return item.toMap();
    };
    Record list = Record::array({storedItem(QStringLiteral("eski"), std::nullopt, 61),
                                 storedItem(QStringLiteral("dunku"), now.addDays(-1).toUTC(), 90),
                                 storedItem(QStringLiteral("yakin"), std::nullopt, 59)});
    settings->put(NewsService::kItemsKey, Record(list.dump()));
    search = okAnswer(rssFeed({{QStringLiteral("Taze"), QStringLiteral("https://y.org/taze"), {}}}));
    refresh();
    QStringList titles;
    for (const NewsItem& item : news().items())
        titles << item.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Taze"), QStringLiteral("dunku"), QStringLiteral("yakin")}));

    QList<FeedItem> many;
    for (int i = 1; i <= 350; ++i)
        many.append({QStringLiteral("Haber %1").arg(i), QStringLiteral("https://y.org/%1").arg(i),
                     isoUtc(now.addSecs(-60 * i))});
    search = okAnswer(rssFeed(many));
    refresh();
    const QList<NewsItem> items = news().items();
    ASSERT_EQ(items.size(), 300);
    EXPECT_EQ(items.first().title, QStringLiteral("Taze"));
    EXPECT_EQ(items.last().title, QStringLiteral("Haber 299"));
}

TEST_F(NewsServiceTest, FailingSources)
{
    magazine = statusAnswer(500);
    search = okAnswer(rssFeed({{QStringLiteral("Bir"), QStringLiteral("https://y.org/1"), {}}}));
    NewsRefreshResult result = refresh();
    ASSERT_EQ(result.errors.size(), 1);
    EXPECT_EQ(result.errors[0], qMakePair(kMagazine, QStringLiteral("Sunucu 500 döndürdü.")));
    EXPECT_EQ(news().items().size(), 1);
    EXPECT_EQ(stored(NewsService::kAtKey), QStringLiteral("2026-03-05T09:30:00.000"));

    // Both failing: nothing stored, one failure per source in source order.
    test::SettingsFixture::advanceSeconds(3600);
    const QString itemsBefore = stored(NewsService::kItemsKey);
    search = okAnswer("<!DOCTYPE html><html><body>Bakım<br></body></html>");
    result = refresh();
    ASSERT_EQ(result.errors.size(), 2);
    EXPECT_EQ(result.errors[0].first, kMagazine);
    EXPECT_EQ(result.errors[1], qMakePair(kSearch, QStringLiteral("Akış geçerli XML değil.")));
    EXPECT_EQ(stored(NewsService::kItemsKey), itemsBefore);
    EXPECT_EQ(stored(NewsService::kAtKey), QStringLiteral("2026-03-05T09:30:00.000"));
    EXPECT_TRUE(news().isStale());
}

TEST_F(NewsServiceTest, HostileFeedsFailTheirSourceAndStoreNothing)
{
    search = okAnswer(rssFeed({{QStringLiteral("Bir"), QStringLiteral("https://y.org/1"), {}}}));
    refresh();
    const QString itemsBefore = stored(NewsService::kItemsKey);
    const QString atBefore = stored(NewsService::kAtKey);
    test::SettingsFixture::advanceSeconds(3600);

    // 300 KB that would expand to gigabytes, and 4 MB of items nested in titles.
    magazine = okAnswer("<!DOCTYPE rss [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><rss><channel><item><title>"
                        + QByteArray("&e;").repeated(100000) + "</title></item></channel></rss>");
    search = okAnswer("<rss><channel>" + QByteArray("<item><link>https://a.b/</link><title>t").repeated(100000));
    const NewsRefreshResult result = refresh();
    ASSERT_EQ(result.errors.size(), 2);
    EXPECT_EQ(result.errors[0],
              qMakePair(kMagazine,
                        QStringLiteral("Akış okunamadı; kendi tanımlarını (DTD) içeren akışlar kabul edilmiyor.")));
    EXPECT_EQ(result.errors[1], qMakePair(kSearch, QStringLiteral("Akış okunamadı; iç içe öğeleri çok derin.")));
    EXPECT_EQ(stored(NewsService::kItemsKey), itemsBefore);
    EXPECT_EQ(stored(NewsService::kAtKey), atBefore);
}

TEST_F(NewsServiceTest, SourcesAndTheirSwitches)
{
    const QString ownUrl = server.url(QStringLiteral("/kendi"));
    Record switches = Record::array({Record{{"builtin", true}, {"id", "gnews-eczaci"}, {"enabled", false}},
                                     Record{{"id", "kendi"}, {"name", "Kendi Akışım"}, {"url", ownUrl.toStdString()}},
                                     Record{{"name", "Adressiz"}},
                                     Record{{"url", "https://a.b/kapali"}, {"enabled", false}}, Record(5)});
    settings->put(NewsService::kSourcesKey, Record(switches.dump()));
    const QList<NewsSource> sources = news().sources();
    ASSERT_EQ(sources.size(), 4);
    EXPECT_TRUE(sources[0].enabled && sources[0].builtin);
    EXPECT_FALSE(sources[1].enabled);
    EXPECT_EQ(sources[2].name, QStringLiteral("Kendi Akışım"));
    EXPECT_TRUE(sources[2].enabled);
    EXPECT_FALSE(sources[2].builtin);
    EXPECT_EQ(sources[3].id, QStringLiteral("null"));
    EXPECT_FALSE(sources[3].enabled);

    own = okAnswer(rssFeed({{QStringLiteral("Kendi haberim"), QStringLiteral("https://k.org/1"), {}}}));
    refresh();
    QList<QByteArray> targets;
    for (const HttpRequestSeen& r : server.requests())
        targets << r.target;
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (QList<QByteArray>{"/feed", "/kendi"}));
    ASSERT_EQ(news().items().size(), 1);
    EXPECT_EQ(news().items()[0].source, QStringLiteral("Kendi Akışım"));
    EXPECT_EQ(news().items()[0].sourceId, QStringLiteral("kendi"));

    // Text that is not a JSON list is ignored.
    for (const Record& unusable : {Record("{\"builtin\":true}"), Record("bozuk"), Record::array({5})}) {
        settings->put(NewsService::kSourcesKey, unusable);
        EXPECT_EQ(news().sources().size(), 2) << unusable.dump();
    }
}

TEST_F(NewsServiceTest, NoEnabledSourceFetchesNothing)
{
    NewsSites::setMagazineBase(QString()); // not known: off
    settings->put(
        NewsService::kSourcesKey,
        Record(Record::array({Record{{"builtin", true}, {"id", "gnews-eczaci"}, {"enabled", false}}}).dump()));
    EXPECT_FALSE(news().sources()[0].enabled);
    EXPECT_TRUE(news().sources()[0].url.isEmpty());
    const NewsRefreshResult result = refresh();
    EXPECT_TRUE(result.errors.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(settings->get(NewsService::kItemsKey).has_value());
    EXPECT_FALSE(settings->get(NewsService::kAtKey).has_value());
}

TEST_F(NewsServiceTest, UnreadableStoredItems)
{
    settings->put(NewsService::kItemsKey, Record("xyz"));
    EXPECT_TRUE(news().items().isEmpty());
    search = okAnswer(rssFeed({{QStringLiteral("Bir"), QStringLiteral("https://y.org/1"), {}}}));
    refresh();
    EXPECT_EQ(news().items().size(), 1);

    // Elements are read one by one.
    Record list = Record::array({
        Record{{"title", "Tam"},
               {"link", "https://a.b/1"},
               {"fetchedAt", "2026-03-01T10:00:00.000"},
               {"date", "2026-03-02T08:00:00.000Z"},
               {"source", "S"},
               {"sourceId", "s"},
               {"id", "abc"}},
        Record{{"title", "Kimliksiz"},
               {"link", "https://a.b/2"},
               {"fetchedAt", "2026-03-01T09:00:00.000"},
               {"date", "dün"}},
        Record("metin"),
        Record{{"title", "Zamansız"}, {"link", "https://a.b/3"}, {"fetchedAt", "bozuk"}},
        Record{{"link", "https://a.b/4"}, {"fetchedAt", "2026-03-01T09:00:00.000"}},
        Record{{"title", "Bağlantısız"}, {"fetchedAt", "2026-03-01T09:00:00.000"}},
    });
    settings->put(NewsService::kItemsKey, Record(list.dump()));
    const QList<NewsItem> items = news().items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].title, QStringLiteral("Tam"));
    EXPECT_EQ(items[0].date, QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(NewsItem::tryFrom(items[0].toMap()), items[0]);
    EXPECT_EQ(items[1].id, QStringLiteral("null"));
    EXPECT_EQ(items[1].source, QString());
    EXPECT_FALSE(items[1].date.has_value());
}

TEST_F(NewsServiceTest, StaleAfterThirtyMinutes)
{
    EXPECT_TRUE(news().isStale());
    settings->put(NewsService::kAtKey, Record("2026-03-05T09:00:00.000"));
    struct Case {
        int minutesLater;
        bool stale;
    } cases[] = {{29, false}, {30, false}, {31, true}};
    for (const Case& c : cases) {
        TrClock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 0)).addSecs(60 * c.minutesLater));
        EXPECT_EQ(news().isStale(), c.stale) << c.minutesLater;
    }
    settings->put(NewsService::kAtKey, Record("dün"));
    EXPECT_FALSE(news().lastRefresh().has_value());
    EXPECT_TRUE(news().isStale());
}
