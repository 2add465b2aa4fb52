// Finding a chamber's feed on its site and keeping its news.
#include "central/chamber_news.h"
#include "central/feed_test_support.h"
#include "common/test_support.h"
#include "core/record_fields.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::FeedItem;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;
using rudo::test::okAnswer;
using rudo::test::rssFeed;

namespace {

// The day is 1 + i % 4, so it stays one digit behind the fixed 0: item 1 is dated 2 March, item 3
// the 4th and item 4 the 1st. The dates therefore do not rise or fall with the item number, which
// lets a test tell feed order from date order.
QList<FeedItem> entries(int count)
{
    QList<FeedItem> items;
    for (int i = 1; i <= count; ++i)
        items.append({QStringLiteral("Oda duyurusu %1").arg(i), QStringLiteral("https://oda.example/%1").arg(i),
                      QStringLiteral("2026-03-0%1T08:00:00Z").arg(1 + i % 4)});
    return items;
}

class ChamberNewsTest : public test::SettingsFixture {
protected:
    // The name is fixed while the website varies, so chambers built here share one cache record
    // even when their addresses differ.
    Chamber chamber(const QString& website) const
    {
        Chamber c;
        c.name = QStringLiteral("Deneme Eczacı Odası");
        c.provinces = {QStringLiteral("Deneme")};
        c.website = website;
        return c;
    }
    Chamber site() const { return chamber(server.url(QStringLiteral("/"))); }

    static ChamberNewsCache load(const Chamber& c, bool force = false)
    {
        return test::runTask(ChamberNewsService::instance().load(c, force));
    }
    // Paths in the order the server received them, which lets a test check both which addresses
    // were tried and in what sequence.
    QList<QByteArray> targets() const
    {
        QList<QByteArray> out;
        for (const HttpRequestSeen& r : server.requests())
            out << r.target;
        return out;
    }
    // The key is spelled out instead of taken from cacheKey(), so a change to the key format shows
    // up as a failure. A record that gives no text yields "<yok>".
    QString storedText() const
    {
        return fields::asText(settings->get(QStringLiteral("chamberNews:Deneme Eczacı Odası")).value_or(Record()))
            .value_or(QStringLiteral("<yok>"));
    }

    // Path → answer; any other path is a 404 page.
    QHash<QByteArray, HttpAnswer> pages;
    // The lambda looks pages up when a request arrives, so a test may add pages after the server
    // has started. pages is declared before the server and so outlives it.
    LocalHttpServer server{[this](const HttpRequestSeen& r) {
        return pages.value(r.target, test::statusAnswer(404, "<html><body>Bulunamadı</body></html>"));
    }};
};

} // namespace

TEST_F(ChamberNewsTest, FindsTheFeedAndRemembersIt)
{
    pages.insert("/rss.xml", okAnswer(rssFeed(entries(35))));
    const ChamberNewsCache first = load(site()); // the site is written with a trailing "/"
    // The search stops at the first address that gives a feed: two 404 answers, then the hit.
    // /feed.xml and /atom.xml are not asked for.
    EXPECT_EQ(targets(), (QList<QByteArray>{"/feed/", "/rss", "/rss.xml"}));
    for (const NetLogEntry& e : NetLog::instance().all())
        EXPECT_EQ(e.job, QStringLiteral("oda haberleri"));
    EXPECT_EQ(first.feedUrl, server.url(QStringLiteral("/rss.xml")));
    // The test clock moves only through advanceSeconds(), so exact equality holds here.
    EXPECT_EQ(first.fetchedAt, TrClock::now());
    EXPECT_FALSE(first.error.has_value());
    // The feed has 35 items and the list is cut to 20.
    ASSERT_EQ(first.entries.size(), 20);
    // Item 1 leads although item 3 carries a later date, so the feed's own order is kept.
    EXPECT_EQ(first.entries[0].title, QStringLiteral("Oda duyurusu 1"));
    EXPECT_EQ(first.entries[0].date, QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));

    // Stored as the JSON text of the map, and read back the same.
    const Record stored = Record::parse(storedText().toStdString());
    // The download time is written without a zone, while an entry's date below ends in Z for UTC.
    EXPECT_EQ(stored["fetchedAt"], "2026-03-05T09:30:00.000");
    EXPECT_TRUE(stored["error"].is_null());
    EXPECT_EQ(stored["entries"][0]["date"], "2026-03-02T08:00:00.000Z");
    EXPECT_EQ(ChamberNewsService::instance().cached(site()), first);

    // Fresh for 6 hours; then the remembered address is tried first.
    advanceSeconds(6 * 3600 - 1);
    EXPECT_EQ(load(site()), first);
    EXPECT_EQ(server.requests().size(), 3);
    advanceSeconds(1);
    const ChamberNewsCache second = load(site());
    // mid(3) skips the three requests of the first search. The remembered address answers, so no
    // standard path is tried again.
    EXPECT_EQ(targets().mid(3), QList<QByteArray>{"/rss.xml"});
    EXPECT_EQ(second.fetchedAt, TrClock::now());
}

TEST_F(ChamberNewsTest, AHostileFeedIsPassedOver)
{
    // The entity holds 4000 characters and is used 100000 times, so full expansion would give 400
    // million characters. The load has to give up on this page and go on to the next path.
    pages.insert("/feed/", okAnswer("<!DOCTYPE rss [<!ENTITY e \"" + QByteArray(4000, 'x')
                                    + "\">]><rss><channel><item><title>" + QByteArray("&e;").repeated(100000)
                                    + "</title><link>https://a.b/</link></item></channel></rss>"));
    // The items are never closed, so each one opens inside the last and the nesting reaches 100000
    // levels.
    pages.insert("/rss",
                 okAnswer("<rss><channel>" + QByteArray("<item><link>https://a.b/</link><title>t").repeated(100000)));
    pages.insert("/rss.xml", okAnswer(rssFeed(entries(2))));
    const ChamberNewsCache found = load(site());
    EXPECT_EQ(found.feedUrl, server.url(QStringLiteral("/rss.xml")));
    EXPECT_EQ(found.entries.size(), 2);
}

TEST_F(ChamberNewsTest, ASiteWithoutFeedIsSearchedAgainAfterThreeDays)
{
    // The unclosed br makes this page malformed as XML, whereas the page at /rss parses but has no
    // entries. Both must count as "no feed here".
    pages.insert("/feed/", okAnswer("<!DOCTYPE html><html><body>Ana sayfa<br></body></html>"));
    pages.insert("/rss", okAnswer("<html><body><p>Boş</p></body></html>")); // well-formed, no entries
    // The address has no trailing slash here, yet the paths come out the same as for site().
    const ChamberNewsCache missing = load(chamber(server.url(QString())));
    EXPECT_EQ(targets(), (QList<QByteArray>{"/feed/", "/rss", "/rss.xml", "/feed.xml", "/atom.xml"}));
    EXPECT_FALSE(missing.feedUrl.has_value());
    EXPECT_TRUE(missing.entries.isEmpty());
    EXPECT_EQ(missing.error, QStringLiteral("Bu odanın sitesinde standart bir haber akışı bulunamadı."));
    // Read back through site(), whose address differs by the slash, so the record is found by
    // something other than the website text.
    EXPECT_EQ(ChamberNewsService::instance().cached(site()), missing);

    // A missing feed is remembered for 72 × 3600 = 259200 seconds instead of 6 hours. One second
    // earlier the count is still the 5 of the first search.
    advanceSeconds(72 * 3600 - 1);
    load(site());
    EXPECT_EQ(server.requests().size(), 5);
    load(site(), true); // the refresh button searches at once
    EXPECT_EQ(server.requests().size(), 10);
    // The forced search renewed the stored time, so a full 72 hours must pass again before the
    // next five requests.
    advanceSeconds(72 * 3600);
    load(site());
    EXPECT_EQ(server.requests().size(), 15);
}

TEST_F(ChamberNewsTest, AFailedSearchKeepsTheEntriesShown)
{
    ChamberNewsCache old;
    old.feedUrl = server.url(QStringLiteral("/eski.xml"));
    // One day is past the 6 hours allowed for a found feed, so the load goes to the network.
    old.fetchedAt = TrClock::now().addDays(-1);
    old.entries = {FeedEntry{QStringLiteral("Eski haber"), QStringLiteral("https://oda.example/eski"), {}, {}}};
    settings->put(ChamberNewsService::cacheKey(site()), Record(old.toMap().dump()));
    const ChamberNewsCache result = load(site());
    EXPECT_EQ(targets().first(), "/eski.xml");
    // One request for the remembered address plus five for the standard paths, all answered with
    // 404.
    EXPECT_EQ(server.requests().size(), 6);
    // The dead address is dropped but the old entries stay, so the reader still has news beside
    // the error.
    EXPECT_FALSE(result.feedUrl.has_value());
    EXPECT_EQ(result.entries, old.entries);
    EXPECT_EQ(result.error, ChamberNewsService::kNoFeed);
}

TEST_F(ChamberNewsTest, AnUnreadableCacheIsSearchedAtOnce)
{
    pages.insert("/feed/", okAnswer(rssFeed(entries(2))));
    // Three kinds of damage in one record: a time that cannot be read, an entry without a link and
    // an entry that is not a map.
    const Record unreadable{{"feedUrl", server.url(QStringLiteral("/feed/")).toStdString()},
                            {"fetchedAt", "dün"},
                            {"entries", Record::array({Record{{"title", "Başlıksız bağlantı"}}, Record(5)})}};
    settings->put(ChamberNewsService::cacheKey(site()), Record(unreadable.dump()));
    const auto cached = ChamberNewsService::instance().cached(site());
    ASSERT_TRUE(cached.has_value());
    // An unreadable time becomes the epoch, which is older than any limit and so forces the search
    // below.
    EXPECT_EQ(cached->fetchedAt, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    // The entry without a link is kept with an empty one; the number 5 is dropped.
    ASSERT_EQ(cached->entries.size(), 1);
    EXPECT_EQ(cached->entries[0].link, QString());
    load(site());
    EXPECT_EQ(server.requests().size(), 1);

    // Text that is not JSON, JSON text that holds a list instead of a map, and a record that is
    // not text at all each count as no cache.
    for (const Record& bad : {Record("metin"), Record(Record::array().dump()), Record(5)}) {
        settings->put(ChamberNewsService::cacheKey(site()), bad);
        EXPECT_FALSE(ChamberNewsService::instance().cached(site()).has_value()) << bad.dump();
    }
}

TEST_F(ChamberNewsTest, AnOutageKeepsTheFoundFeed)
{
    const test::ClosedPort off;
    const Chamber down = chamber(off.url(QString()));
    ChamberNewsCache found;
    found.feedUrl = off.url(QStringLiteral("/rss.xml"));
    // Seven hours is past the 6-hour limit, so the load does try the closed port.
    found.fetchedAt = TrClock::now().addSecs(-7 * 3600);
    found.entries = {FeedEntry{QStringLiteral("Haber"), QStringLiteral("https://oda.example/1"), {}, {}}};
    const QString text = QString::fromStdString(found.toMap().dump());
    settings->put(ChamberNewsService::cacheKey(down), fields::text(text));

    // The old cache comes back whole, with its old time and no error. It is therefore still stale,
    // and the next load tries again.
    EXPECT_EQ(load(down), found);
    EXPECT_EQ(fields::asText(*settings->get(ChamberNewsService::cacheKey(down))), text);

    // Without a previous cache the error is shown but not remembered.
    settings->remove(ChamberNewsService::cacheKey(down));
    const ChamberNewsCache missing = load(down);
    EXPECT_EQ(missing.error, ChamberNewsService::kNoFeed);
    // Storing this would hold back the search for three days because of a broken connection. Only
    // a site that answered without a feed is remembered that way.
    EXPECT_FALSE(settings->get(ChamberNewsService::cacheKey(down)).has_value());
}

TEST_F(ChamberNewsTest, OnlyAWebSiteIsSearched)
{
    // Surrounding spaces and both trailing slashes are removed before the paths are added.
    EXPECT_EQ(
        ChamberNewsService::candidates(chamber(QStringLiteral(" https://oda.example// ")), std::nullopt),
        (QStringList{QStringLiteral("https://oda.example/feed/"), QStringLiteral("https://oda.example/rss"),
                     QStringLiteral("https://oda.example/rss.xml"), QStringLiteral("https://oda.example/feed.xml"),
                     QStringLiteral("https://oda.example/atom.xml")}));
    // An address without a scheme gives no candidates either, as "oda.example" shows.
    for (const char* bad : {"", "javascript:alert(1)", "mailto:oda@example.org", "oda.example"})
        EXPECT_TRUE(ChamberNewsService::candidates(chamber(QString::fromUtf8(bad)), std::nullopt).isEmpty()) << bad;
    // A remembered feed address is a candidate on its own, even when the chamber has no website.
    EXPECT_EQ(ChamberNewsService::candidates(chamber(QString()), QStringLiteral("https://a.b/rss")),
              QStringList{QStringLiteral("https://a.b/rss")});

    // Without a site nothing is fetched; the missing feed is stored.
    const ChamberNewsCache missing = load(chamber(QString()));
    EXPECT_EQ(missing.error, ChamberNewsService::kNoFeed);
    EXPECT_TRUE(NetLog::instance().all().empty());
    EXPECT_TRUE(ChamberNewsService::instance().cached(chamber(QString())).has_value());
}
