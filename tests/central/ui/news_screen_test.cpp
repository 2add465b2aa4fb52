// The news tab: refreshing by itself, source chips, failures and opening items.
#include "central/ui/feed_screen_support.h"
#include "central/ui/news_screen.h"
#include "core/news_sites.h"
#include "core/record_fields.h"

#include <QLabel>
#include <QListView>

using namespace rudo;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;
using rudo::test::okAnswer;
using rudo::test::rssFeed;

namespace {

// Points both news sources at one local server, which tells them apart by path. The answers are
// members, so a test can alter one before it creates a screen.
class NewsScreenTest : public test::FeedScreenFixture {
protected:
    void SetUp() override
    {
        FeedScreenFixture::SetUp();
        NewsSites::setMagazineBase(server.url(QString()));
        NewsSites::setNewsSearchBase(server.url(QString()));
    }

    // Writes the last refresh time as ISO text, counted back from the application clock and not
    // the system clock.
    void storeRefreshedMinutesAgo(int minutes)
    {
        settings->put(NewsService::kAtKey, fields::text(fields::isoText(TrClock::now().addSecs(-60 * minutes))));
    }

    QStringList shownTitles(NewsScreen* screen) const
    {
        QStringList titles;
        for (const NewsItem& item : screen->shownItems())
            titles << item.title;
        return titles;
    }

    // Each source delivers one item, so a complete refresh shows two.
    HttpAnswer magazine = okAnswer(rssFeed({{QStringLiteral("Dergi haberi"), QStringLiteral("https://d.org/1"), {}}}));
    HttpAnswer search = okAnswer(
        rssFeed({{QStringLiteral("&lt;b&gt;x&lt;/b&gt; arama"), QStringLiteral("https://g.org/1"), {}}}));
    // Picks the answer when a request comes in, so a status changed by a test applies to later
    // requests. Paths starting with /feed get the magazine, everything else the search feed.
    LocalHttpServer server{
        [this](const HttpRequestSeen& r) { return r.target.startsWith("/feed") ? magazine : search; }};
};

} // namespace

TEST_F(NewsScreenTest, RefreshesByItselfOnlyWhenStale)
{
    // 29 and 31 minutes lie on either side of the age at which the screen refreshes by itself.
    storeRefreshedMinutesAgo(29);
    auto* fresh = show(new NewsScreen);
    // Gives a refresh time to start; without this the empty request list would prove nothing.
    test::processEventsFor(100);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(fresh->isLoading());
    EXPECT_EQ(find<QLabel>(QStringLiteral("news-updated"))->text(), QStringLiteral("Son güncelleme: 29 dk önce"));
    // The refresh time is recent but no items are stored, so the empty message shows without a
    // fetch.
    EXPECT_TRUE(find(QStringLiteral("news-empty"))->isVisible());

    storeRefreshedMinutesAgo(31);
    auto* stale = new NewsScreen;
    // Loading starts in the constructor. The busy state is therefore checked before the screen is
    // shown, while the refresh cannot have finished yet.
    EXPECT_TRUE(stale->isLoading());
    EXPECT_FALSE(stale->findChild<QWidget*>(QStringLiteral("news-refresh"))->isEnabled());
    show(stale);
    ASSERT_TRUE(test::waitFor([&] { return !stale->isLoading(); }, 30000));
    // One request for each of the two sources.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(find(QStringLiteral("news-refresh"))->isEnabled());
    EXPECT_EQ(find<QLabel>(QStringLiteral("news-updated"))->text(), QStringLiteral("Son güncelleme: şimdi"));
    EXPECT_EQ(stale->shownItems().size(), 2);
    EXPECT_FALSE(find(QStringLiteral("news-empty"))->isVisible());
    test::saveScreenshot(&window, QStringLiteral("news_screen"));
}

TEST_F(NewsScreenTest, SourceChipsFilterTheList)
{
    // No refresh time was stored, so the screen loads without being asked.
    auto* screen = show(new NewsScreen);
    ASSERT_TRUE(test::waitFor([&] { return !screen->isLoading(); }, 30000));
    ASSERT_EQ(shownTitles(screen).size(), 2);

    click(find(QStringLiteral("news-src-eczacidergisi")));
    EXPECT_EQ(screen->selectedSource(), QStringLiteral("eczacidergisi"));
    EXPECT_EQ(shownTitles(screen), QStringList{QStringLiteral("Dergi haberi")});
    EXPECT_TRUE(find<QToolButton>(QStringLiteral("news-src-eczacidergisi"))->isChecked());
    EXPECT_FALSE(find<QToolButton>(QStringLiteral("news-src-all"))->isChecked());
    // The selected chip again returns to all.
    click(find(QStringLiteral("news-src-eczacidergisi")));
    EXPECT_FALSE(screen->selectedSource().has_value());
    EXPECT_EQ(shownTitles(screen).size(), 2);
    EXPECT_TRUE(find<QToolButton>(QStringLiteral("news-src-all"))->isChecked());

    // A built-in switched off has no chip.
    settings->put(
        NewsService::kSourcesKey,
        Record(Record::array({Record{{"builtin", true}, {"id", "gnews-eczaci"}, {"enabled", false}}}).dump()));
    auto* switched = show(new NewsScreen);
    EXPECT_NE(find(QStringLiteral("news-src-eczacidergisi")), nullptr);
    EXPECT_EQ(find(QStringLiteral("news-src-gnews-eczaci")), nullptr);
    // Lets the second screen finish loading, so that no request is still running when the test
    // ends.
    ASSERT_TRUE(test::waitFor([&] { return !switched->isLoading(); }, 30000));
}

TEST_F(NewsScreenTest, FailuresTitlesAndOpening)
{
    // Must be set before the screen is created, because the constructor already starts the
    // requests.
    magazine.status = 503;
    auto* screen = show(new NewsScreen);
    ASSERT_TRUE(test::waitFor([&] { return !screen->isLoading(); }, 30000));
    auto* box = find<QLabel>(QStringLiteral("news-error-Eczacı Dergisi"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Eczacı Dergisi alınamadı: Sunucu 503 döndürdü."));
    // The source that answered has no error label, and its item is still listed below: one failing
    // source does not discard the other.
    EXPECT_EQ(find(QStringLiteral("news-error-Google Haberler (eczacılık)")), nullptr);

    // Mark-up in a title is text, not formatting.
    ASSERT_EQ(screen->shownItems().size(), 1);
    const QModelIndex first = screen->list()->model()->index(0, 0);
    EXPECT_EQ(first.data().toString(), QStringLiteral("<b>x</b> arama"));
    EXPECT_EQ(first.data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Google Haberler (eczacılık) · şimdi"));

    // A tap opens the link; a refused launch is reported.
    QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, screen->list()->visualRect(first).center());
    test::processEventsFor(10);
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0], QUrl(QStringLiteral("https://g.org/1")));
    // A successful launch stays silent.
    EXPECT_EQ(snackText(), QString());
    // From here the launcher reports failure. The row is opened directly this time, as the click
    // path was covered above.
    launchAnswer = false;
    screen->openRow(0);
    EXPECT_EQ(snackText(), QStringLiteral("Bağlantı açılamadı."));
    test::saveScreenshot(&window, QStringLiteral("news_screen_error"));
}
