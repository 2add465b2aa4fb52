// The announcement tabs: cached copies, failure bands, recall marks and links.
#include "central/announcement_service.h"
#include "central/titck_page_support.h"
#include "central/ui/announcements_screen.h"
#include "central/ui/feed_screen_support.h"
#include "core/titck_site.h"
#include "drugs/recall_watcher.h"

#include <QLabel>
#include <QListView>

using namespace rudo;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;
using rudo::test::okAnswer;

namespace {

// Runs the screen against a local server. The site's base is pointed at it before a screen is
// built, so the loads that the screen starts by itself end up there.
class AnnouncementsScreenTest : public test::FeedScreenFixture {
protected:
    void SetUp() override
    {
        FeedScreenFixture::SetUp();
        TitckSite::setBase(server.url(QString()));
    }

    // A cache of the kind fetched on 1 March 2026 with these items.
    void putCache(AnnouncementKind kind, const QList<Announcement>& items)
    {
        Record list = Record::array();
        for (const Announcement& a : items)
            list.push_back(a.toMap());
        Record value = Record{{"at", "2026-03-01T08:00:00.000"}, {"items", list}};
        // The cache entry is a text that contains JSON, not a nested record, hence the dump before
        // it is wrapped.
        settings->put(AnnouncementService::cacheKey(kind), Record(value.dump()));
    }
    static Announcement item(const QString& title, const QStringList& tags = {},
                             const QString& url = QStringLiteral("https://www.titck.gov.tr/duyuru/1"))
    {
        Announcement a;
        a.url = url;
        a.title = title;
        a.tags = tags;
        return a;
    }

    AnnouncementList* settled(AnnouncementsScreen* screen, AnnouncementKind kind)
    {
        AnnouncementList* list = screen->listOf(kind);
        // Not fatal, so the list is returned even after a timeout and the caller's own checks
        // still run.
        EXPECT_TRUE(test::waitFor([&] { return !list->isLoading(); }, 30000));
        return list;
    }
    static QString textOf(AnnouncementList* list, const char* name)
    {
        // A label that is missing and one that is hidden both give "<gizli>". isVisibleTo asks
        // about the label relative to its list, so the answer is also right for a tab that is not
        // in front.
        auto* label = list->findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisibleTo(list) ? label->text() : QStringLiteral("<gizli>");
    }

    // Read anew at each request, so a test can change it between two loads. It is declared before
    // the server because members are built in order and destroyed in reverse, and the server's
    // handler uses it.
    HttpAnswer answer = test::statusAnswer(500);
    LocalHttpServer server{[this](const HttpRequestSeen&) { return answer; }};
};

} // namespace

TEST_F(AnnouncementsScreenTest, ShowsFreshPagesInThreeTabs)
{
    answer = okAnswer(test::titckPage(
        {{QStringLiteral("/duyuru/1"), QStringLiteral("Bir")}, {QStringLiteral("/duyuru/2"), QStringLiteral("İki")}}));
    auto* screen = show(new AnnouncementsScreen);
    ASSERT_EQ(screen->count(), 3);
    EXPECT_EQ(screen->tabText(0), QStringLiteral("Geri Çekme"));
    EXPECT_EQ(screen->tabText(1), QStringLiteral("Önemli"));
    EXPECT_EQ(screen->tabText(2), QStringLiteral("Tümü"));
    for (AnnouncementKind kind : kAnnouncementKinds) {
        AnnouncementList* list = settled(screen, kind);
        // The source line names only the host, without the port of the local server.
        EXPECT_EQ(textOf(list, "duyuru-kaynak"), QStringLiteral("Kaynak: 127.0.0.1 · 2 duyuru"));
        EXPECT_EQ(textOf(list, "duyuru-bant"), QStringLiteral("<gizli>"));
        EXPECT_EQ(textOf(list, "duyuru-yok"), QStringLiteral("<gizli>"));
        EXPECT_EQ(list->list()->model()->rowCount(), 2);
    }
    // The list takes the page's room.
    AnnouncementList* shown = screen->listOf(AnnouncementKind::recall);
    EXPECT_GT(shown->list()->height(), shown->height() / 2);
    // One request for each tab, all made without the user opening the other two.
    EXPECT_EQ(server.requests().size(), 3);
    // A tab keeps its list when the user moves away and back.
    AnnouncementList* recall = screen->listOf(AnnouncementKind::recall);
    screen->setCurrentIndex(2);
    screen->setCurrentIndex(0);
    EXPECT_EQ(screen->listOf(AnnouncementKind::recall), recall);
    test::saveScreenshot(&window, QStringLiteral("announcements_screen"));
}

TEST_F(AnnouncementsScreenTest, FailureBands)
{
    // Two kinds get a cached copy and the third none, so one failing server shows both forms of
    // the band.
    putCache(AnnouncementKind::recall, {item(QStringLiteral("Önbellekteki"))});
    putCache(AnnouncementKind::important, {item(QStringLiteral("Önemli önbellek"))});
    answer = test::statusAnswer(500);
    auto* screen = show(new AnnouncementsScreen);

    // The cached copy is shown at once, before the load ends.
    AnnouncementList* recall = screen->listOf(AnnouncementKind::recall);
    // Checked without waiting: the row can only come from the cache, since the server has nothing
    // but errors to give.
    EXPECT_EQ(recall->list()->model()->rowCount(), 1);

    recall = settled(screen, AnnouncementKind::recall);
    // The date in the band is the day the cached copy was fetched, here the 2026-03-01 written by
    // putCache.
    EXPECT_EQ(textOf(recall, "duyuru-bant"),
              QStringLiteral("İnternete bağlanılamadı; 01.03.2026 tarihli kayıt gösteriliyor."));
    EXPECT_EQ(textOf(recall, "duyuru-kaynak"), QStringLiteral("<gizli>"));
    EXPECT_EQ(recall->list()->model()->index(0, 0).data().toString(), QStringLiteral("Önbellekteki"));

    AnnouncementList* all = settled(screen, AnnouncementKind::all);
    EXPECT_EQ(textOf(all, "duyuru-bant"), QStringLiteral("Duyurular alınamadı: Sunucu 500 döndürdü."));
    EXPECT_EQ(textOf(all, "duyuru-kaynak"), QStringLiteral("<gizli>"));
    // A failed load must not look like an empty list, so the text for "no announcements" stays
    // hidden too.
    EXPECT_EQ(textOf(all, "duyuru-yok"), QStringLiteral("<gizli>"));
    // Alone on the page, the band is as high as its text, not as the page.
    screen->setCurrentIndex(2);
    // Lets the layout settle after the change of tab; the sizes below would otherwise be those
    // from before it.
    test::processEventsFor(20);
    auto* band = all->findChild<QLabel*>(QStringLiteral("duyuru-bant"));
    ASSERT_NE(band, nullptr);
    // The height the text needs at the band's present width, with one pixel to spare.
    EXPECT_LE(band->height(), band->heightForWidth(band->width()) + 1);
    EXPECT_LT(band->height(), all->height() / 3);
    EXPECT_LT(band->y(), all->height() / 3);
    test::saveScreenshot(&window, QStringLiteral("announcements_screen_error"));
    screen->setCurrentIndex(0);

    // A page reached without cards is not a connection problem.
    answer = okAnswer("<html><body><p>Bakımdayız</p></body></html>");
    // The first load has to be over before startLoad, so that the second one surely meets the
    // changed answer.
    AnnouncementList* important = settled(screen, AnnouncementKind::important);
    important->startLoad();
    ASSERT_TRUE(test::waitFor([&] { return !important->isLoading(); }, 30000));
    EXPECT_EQ(textOf(important, "duyuru-bant"),
              QStringLiteral("Duyurular okunamadı; 01.03.2026 tarihli kayıt gösteriliyor."));
    // The page was reached, but as it had no cards the cached row is kept and not replaced by an
    // empty list.
    EXPECT_EQ(important->list()->model()->rowCount(), 1);
    test::saveScreenshot(&window, QStringLiteral("announcements_screen_cached"));
}

TEST_F(AnnouncementsScreenTest, OpeningResetsTheUnreadRecallsBeforeTheLoadEnds)
{
    // Stored before the screen is built, because opening the screen is what clears it.
    settings->put(QStringLiteral("recall:unread"), Record(3));
    answer = HttpAnswer{};
    answer.silent = true; // the page never comes
    auto* screen = show(new AnnouncementsScreen);
    // Shows that the load is still running, which gives the next check its meaning: the count went
    // to 0 without waiting for an answer.
    EXPECT_TRUE(screen->listOf(AnnouncementKind::recall)->isLoading());
    EXPECT_EQ(RecallWatcher::instance().unreadCount(), 0);
    EXPECT_EQ(textOf(screen->listOf(AnnouncementKind::recall), "duyuru-yok"), QStringLiteral("<gizli>"));
}

TEST_F(AnnouncementsScreenTest, CardsAndTheirLinks)
{
    // The title speaks of a recall but the only tag is "Duyuru", so this card must not be marked
    // as one.
    Announcement dated = item(QStringLiteral("Ürün geri çekme kararı"), {QStringLiteral("Duyuru")});
    dated.date = QDateTime(QDate(2026, 2, 27), QTime(0, 0));
    dated.summary = QStringLiteral("Özet");
    // The server keeps its default answer of 500, so the load fails and these four rows stay in
    // place with their order known.
    putCache(AnnouncementKind::recall,
             {dated, item(QStringLiteral("Blokaj"), {QStringLiteral("Beşeri"), QStringLiteral("blokaj")}),
              item(QStringLiteral("Etiketli"), {QStringLiteral("Geri Çekme")}),
              item(QStringLiteral("Betik"), {}, QStringLiteral("javascript:alert(1)"))});
    auto* screen = show(new AnnouncementsScreen);
    AnnouncementList* recall = settled(screen, AnnouncementKind::recall);
    const QAbstractItemModel* model = recall->list()->model();
    ASSERT_EQ(model->rowCount(), 4);
    auto data = [&](int row, int role) { return model->index(row, 0).data(role); };
    // These numbers repeat the roles of the list's model and have to change together with it.
    const int dateRole = Qt::UserRole + 1;
    const int recallRole = Qt::UserRole + 2;
    const int tagsRole = Qt::UserRole + 4;
    EXPECT_EQ(data(0, dateRole).toString(), QStringLiteral("27.02.2026"));
    EXPECT_FALSE(data(0, recallRole).toBool()); // the title alone does not count
    EXPECT_EQ(data(1, dateRole).toString(), QString());
    // The tag "blokaj" marks a recall although it is in lower case and comes second.
    EXPECT_TRUE(data(1, recallRole).toBool());
    EXPECT_EQ(data(1, tagsRole).toString(), QStringLiteral("Beşeri · blokaj"));
    EXPECT_TRUE(data(2, recallRole).toBool());

    // Row 3 has the javascript link: it is turned down with a message before anything is launched.
    recall->openRow(3);
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_EQ(snackText(), QStringLiteral("Bağlantı geçerli bir http(s) adresi değil."));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the list
    // itself.
    QTest::mouseClick(recall->list()->viewport(), Qt::LeftButton, {},
                      recall->list()->visualRect(model->index(0, 0)).center());
    // Exactly one launch, so the refused row has added nothing.
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0], QUrl(QStringLiteral("https://www.titck.gov.tr/duyuru/1")));
    // From here on the launcher reports failure, which must reach the user as a different message
    // from that for an invalid link.
    launchAnswer = false;
    recall->openRow(1);
    EXPECT_EQ(snackText(), QStringLiteral("Bağlantı açılamadı."));
    test::saveScreenshot(&window, QStringLiteral("announcements_screen_cards"));
}
