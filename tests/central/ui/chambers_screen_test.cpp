// The chambers screen, the chamber news card and the home chamber panel.
#include "accounts/account_boxes.h"
#include "accounts/auth_controller.h"
#include "accounts/password_hash.h"
#include "central/chamber_news.h"
#include "central/ui/chamber_news_card.h"
#include "central/ui/chambers_screen.h"
#include "central/ui/feed_screen_support.h"
#include "central/ui/home_chamber_panel.h"
#include "core/tr_date.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>

using namespace rudo;
using rudo::test::FeedItem;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;
using rudo::test::okAnswer;
using rudo::test::rssFeed;

namespace {

// Serves both as the chamber's name in the table and as the ending of widget names such as "oda-"
// and "oda-haber-".
const QString kAnkara = QStringLiteral("Ankara Eczacı Odası");

// Replaces the chamber table with three made-up rows and serves the news of one of them from a
// local server, so no test depends on the real list.
class ChambersScreenTest : public test::FeedScreenFixture {
protected:
    void SetUp() override
    {
        FeedScreenFixture::SetUp();
        // Logging in reads these two boxes, so they must be open before logIn() is called.
        BoxStore::openBox(kUsersBox);
        BoxStore::openBox(kAccessBox);
        // One chamber to a line, fields split by "|". The gaps matter: Antalya has no e-mail or
        // official, İzmir no phone, e-mail or site. Ankara has every field, covers two provinces,
        // and its site is the local server put in for %1.
        setChamberTableForTests(
            QStringLiteral("Antalya Eczacı Odası|Antalya|0242 000 00 01||https://antalya.example/|Deneme Mah. 1|\n"
                           "Ankara Eczacı Odası|Ankara, Kırıkkale|0(312) 000 00 02|ankara@example.org|%1|Kızılay Cad. "
                           "5|Ayşe Yılmaz\n"
                           "İzmir Eczacı Odası|İzmir||||Alsancak|\n")
                .arg(server.url(QStringLiteral("/"))));
        QList<FeedItem> items;
        // Eight items, more than the five rows the news card is asked to show. Their times run
        // from 11:00 to 18:00 UTC, as item 1 gets "T11".
        for (int i = 1; i <= 8; ++i)
            items.append({QStringLiteral("Oda haberi %1").arg(i), QStringLiteral("https://ankara.example/h%1").arg(i),
                          QStringLiteral("2026-03-04T1%1:00:00Z").arg(i)});
        feed = okAnswer(rssFeed(items));
    }

    // Stores a member with the given province and logs in through the real controller. The salt is
    // made before the hash, which depends on it, and login() returns an empty optional on success.
    static void logIn(const QString& province)
    {
        AppUser u;
        u.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        u.username = QStringLiteral("eczaci");
        u.passwordSalt = generateSalt();
        u.passwordHash = hashPassword(QStringLiteral("parola123"), u.passwordSalt);
        MemberProfile profile;
        profile.province = province;
        u.profile = profile;
        BoxStore::box(kUsersBox)->put(u.id, u.toMap());
        ASSERT_FALSE(AuthController::instance().login(u.username, QStringLiteral("parola123")).has_value());
    }
    static Chamber chamberNamed(const QString& name)
    {
        // An unknown name gives a default Chamber rather than an error, so a typing slip shows up
        // only in the later checks.
        for (const Chamber& c : allChambers())
            if (c.name == name)
                return c;
        return {};
    }
    static QStringList names(const QList<Chamber>& chambers)
    {
        QStringList out;
        for (const Chamber& c : chambers)
            out << c.name;
        return out;
    }
    bool visible(const QString& name) const
    {
        QWidget* w = find(name);
        // Asks for visibility relative to the page, so it does not depend on the window itself
        // being on screen. Both a hidden and an absent widget give false.
        return w && w->isVisibleTo(shell->currentPage());
    }
    void waitForNews(ChamberNewsCard* card)
    {
        // An assertion here leaves only this helper, not the test calling it. It has to come
        // before the wait, which uses the card.
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(test::waitFor([card] { return !card->isLoading(); }, 30000));
        test::processEventsFor(10);
    }

    // Declared before the server, whose handler reads it on each request, so it is still alive
    // while the server is.
    HttpAnswer feed;
    // Only /feed/ has content and every other path gets a 404, so news can come from nowhere but
    // that address.
    LocalHttpServer server{
        [this](const HttpRequestSeen& r) { return r.target == "/feed/" ? feed : test::statusAnswer(404); }};
};

} // namespace

TEST_F(ChambersScreenTest, TheOwnChamberStandsOnTopWhileTheQueryIsEmpty)
{
    // Kırıkkale is the second province in Ankara's row, and it is written in capitals here: the
    // own chamber is found through any of its provinces, whatever the case.
    logIn(QStringLiteral("KIRIKKALE"));
    auto* screen = show(new ChambersScreen);
    EXPECT_TRUE(visible(QStringLiteral("oda-kendi")));
    ASSERT_NE(screen->ownNewsCard(), nullptr);
    EXPECT_EQ(screen->ownNewsCard()->objectName(), QStringLiteral("oda-haber-") + kAnkara);
    waitForNews(screen->ownNewsCard());
    // The section on top does not take the chamber out of the list below, so all three rows
    // remain.
    EXPECT_EQ(names(screen->shownChambers()).size(), 3); // the own one again in its place

    QLineEdit* search = screen->searchField();
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Oda ya da il adı (ör. Bayburt)"));
    // A query hides the own section even though a chamber is logged in for, and a lower-case word
    // finds the capitalised name.
    search->setText(QStringLiteral("antalya"));
    EXPECT_FALSE(visible(QStringLiteral("oda-kendi")));
    EXPECT_EQ(names(screen->shownChambers()), QStringList{QStringLiteral("Antalya Eczacı Odası")});
    EXPECT_FALSE(visible(QStringLiteral("oda-bos")));
    // No match leaves the list empty and shows the note; clearing the field brings back both the
    // list and the own section.
    search->setText(QStringLiteral("xyz"));
    EXPECT_TRUE(visible(QStringLiteral("oda-bos")));
    EXPECT_TRUE(screen->shownChambers().isEmpty());
    search->clear();
    EXPECT_TRUE(visible(QStringLiteral("oda-kendi")));
    EXPECT_EQ(screen->shownChambers().size(), 3);
    test::saveScreenshot(&window, QStringLiteral("chambers_screen"));

    // Logged out: no own chamber, the whole list.
    AuthController::instance().logout();
    test::processEventsFor(10);
    EXPECT_FALSE(visible(QStringLiteral("oda-kendi-bolum")));
    EXPECT_EQ(screen->shownChambers().size(), 3);
}

TEST_F(ChambersScreenTest, CardsOfferOnlyTheirFieldsAndCopyThem)
{
    auto* screen = show(new ChambersScreen);
    // Nobody is logged in, so there is no own section, and the names looked up below can only be
    // those of the list's cards.
    EXPECT_FALSE(visible(QStringLiteral("oda-kendi-bolum")));
    QWidget* antalya = find(QStringLiteral("oda-Antalya Eczacı Odası"));
    QWidget* ankara = find(QStringLiteral("oda-") + kAnkara);
    ASSERT_NE(antalya, nullptr);
    ASSERT_NE(ankara, nullptr);
    // An empty table field produces no widget at all, which is why these checks look for null
    // instead of a hidden button.
    EXPECT_NE(antalya->findChild<QWidget*>(QStringLiteral("oda-tel")), nullptr);
    EXPECT_EQ(antalya->findChild<QWidget*>(QStringLiteral("oda-eposta")), nullptr);
    EXPECT_NE(antalya->findChild<QWidget*>(QStringLiteral("oda-web")), nullptr);
    EXPECT_EQ(antalya->findChild<QWidget*>(QStringLiteral("oda-yetkili")), nullptr);
    QWidget* izmir = find(QStringLiteral("oda-İzmir Eczacı Odası"));
    EXPECT_EQ(izmir->findChild<QWidget*>(QStringLiteral("oda-tel")), nullptr);
    EXPECT_EQ(izmir->findChild<QWidget*>(QStringLiteral("oda-web")), nullptr);

    click(antalya->findChild<QWidget*>(QStringLiteral("oda-kopyala")));
    // The copied text has one line for each filled field and skips empty ones. The province is not
    // among them.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Antalya Eczacı Odası\n0242 000 00 01\nhttps://antalya.example/\nDeneme Mah. 1"));
    EXPECT_EQ(snackText(), QStringLiteral("Oda bilgileri kopyalandı"));
    // Name, phone, e-mail, site, address and official: all six are filled for Ankara.
    EXPECT_EQ(ChambersScreen::copyText(chamberNamed(kAnkara)).split(u'\n').size(), 6);
    EXPECT_EQ(ChambersScreen::copyText(chamberNamed(QStringLiteral("İzmir Eczacı Odası"))),
              QStringLiteral("İzmir Eczacı Odası\nAlsancak"));

    // The number is written "0(312) 000 00 02" in the table; the launched link keeps just its
    // digits, tel:03120000002.
    click(ankara->findChild<QWidget*>(QStringLiteral("oda-tel")));
    click(ankara->findChild<QWidget*>(QStringLiteral("oda-eposta")));
    click(antalya->findChild<QWidget*>(QStringLiteral("oda-web")));
    EXPECT_EQ(launched,
              (QList<QUrl>{QUrl(QStringLiteral("tel:03120000002")), QUrl(QStringLiteral("mailto:ankara@example.org")),
                           QUrl(QStringLiteral("https://antalya.example/"))}));
    // The launcher now refuses, so the same click must end in a message instead of passing
    // silently.
    launchAnswer = false;
    click(ankara->findChild<QWidget*>(QStringLiteral("oda-tel")));
    EXPECT_EQ(snackText(), QStringLiteral("Bağlantı açılamadı."));
    test::saveScreenshot(&window, QStringLiteral("chambers_screen_list"));
    Q_UNUSED(screen);
}

TEST_F(ChambersScreenTest, TheNewsCard)
{
    QStringList opened;
    // Loading from the start: checked before any event is handled, since a
    // local answer can arrive within the first turns of the event loop.
    auto* card = new ChamberNewsCard(
        chamberNamed(kAnkara), [&](const QString& link) { opened << link; }, 5);
    // While the first load runs, neither the refresh button nor the note about absent news may
    // show.
    EXPECT_TRUE(card->isLoading());
    EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("oda-haber-yenile"))->isVisibleTo(card));
    EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("oda-haber-yok"))->isVisibleTo(card));
    show(card);
    waitForNews(card);
    EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("oda-haber-yenile"))->isVisibleTo(card));
    ASSERT_TRUE(card->shownCache().has_value());
    // The limit of 5 applies to the rows drawn, not to what is stored: all eight entries stay in
    // the cache.
    EXPECT_EQ(card->shownCache()->entries.size(), 8);
    int rows = 0;
    // Every item is looked up by its link and the ones that got a row are counted, 5 of 8.
    for (int i = 1; i <= 8; ++i)
        rows += card->findChild<QWidget*>(QStringLiteral("oda-haber-https://ankara.example/h%1").arg(i)) ? 1 : 0;
    EXPECT_EQ(rows, 5);
    auto* date = card->findChild<QLabel*>(QStringLiteral("oda-haber-tarih"));
    ASSERT_NE(date, nullptr);
    // The expected text goes through local time as well, so the check holds in whatever time zone
    // the test runs.
    EXPECT_EQ(date->text(), formatDateTimeShort(QDateTime(QDate(2026, 3, 4), QTime(11, 0), Qt::UTC).toLocalTime()));
    click(card->findChild<QWidget*>(QStringLiteral("oda-haber-https://ankara.example/h2")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://ankara.example/h2")});
    // The site button uses the same callback as the rows, so the address arrives in `opened` and
    // not in the launcher.
    click(card->findChild<QWidget*>(QStringLiteral("oda-sitesi-ac")));
    EXPECT_EQ(opened.last(), server.url(QStringLiteral("/")));
    test::saveScreenshot(&window, QStringLiteral("chamber_news_card"));

    // The refresh button searches again; the entries stay meanwhile.
    QTest::mouseClick(card->findChild<QWidget*>(QStringLiteral("oda-haber-yenile")), Qt::LeftButton);
    EXPECT_TRUE(card->isLoading());
    EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("oda-haber-https://ankara.example/h1")), nullptr);
    waitForNews(card);
    // One request for the first load and one for the refresh: each goes straight to the feed.
    EXPECT_EQ(server.requests().size(), 2);

    // Another chamber: its own news, here a site without feed.
    card->setChamber(chamberNamed(QStringLiteral("İzmir Eczacı Odası")));
    waitForNews(card);
    auto* note = card->findChild<QLabel*>(QStringLiteral("oda-haber-yok"));
    EXPECT_TRUE(note->isVisibleTo(card));
    EXPECT_EQ(note->text(), QStringLiteral("Bu odanın sitesinde standart bir haber akışı bulunamadı."));
    EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("oda-haber-https://ankara.example/h1")), nullptr);
    EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("oda-sitesi-ac"))->isVisibleTo(card));
}

TEST_F(ChambersScreenTest, TheHomePanel)
{
    // Nobody logged in, then no stored news: no space.
    auto* home = new QWidget;
    auto* layout = new QVBoxLayout(home);
    auto* panel = new HomeChamberPanel(home);
    layout->addWidget(panel);
    layout->addStretch(1);
    show(home);
    EXPECT_FALSE(panel->isShown());
    EXPECT_FALSE(panel->isVisible());
    // A known chamber is not enough: without stored news the panel still takes no space.
    logIn(QStringLiteral("Ankara"));
    EXPECT_FALSE(panel->isShown());
    EXPECT_TRUE(server.requests().isEmpty()); // nothing is fetched here

    // Stores a news cache under the service's own key, as JSON text, in place of a fetch.
    // refresh() then makes the panel read it.
    ChamberNewsCache news;
    news.fetchedAt = TrClock::now();
    news.entries = {
        FeedEntry{QStringLiteral("Kongre kayıtları başladı"), QStringLiteral("https://ankara.example/k"), {}, {}}};
    settings->put(ChamberNewsService::cacheKey(chamberNamed(kAnkara)), Record(news.toMap().dump()));
    panel->refresh();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Kongre kayıtları başladı"));
    QWidget* tile = find(QStringLiteral("home-chamber"));
    ASSERT_NE(tile, nullptr);
    test::saveScreenshot(&window, QStringLiteral("home_chamber_panel"));

    // A long press opens the news; a tap the chambers screen.
    QTest::mousePress(tile, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !launched.isEmpty(); }, 5000));
    QTest::mouseRelease(tile, Qt::LeftButton);
    EXPECT_EQ(launched, QList<QUrl>{QUrl(QStringLiteral("https://ankara.example/k"))});
    EXPECT_EQ(shell->depth(), 1);
    // A short click pushes the chambers screen, which raises the depth to 2.
    QTest::mouseClick(tile, Qt::LeftButton);
    test::processEventsFor(10);
    EXPECT_EQ(shell->depth(), 2);
    EXPECT_NE(qobject_cast<ChambersScreen*>(shell->currentPage()), nullptr);
    // The pushed screen starts loading the own chamber's news. Waiting for the end keeps that load
    // from running on into the logout below.
    ASSERT_TRUE(test::waitFor(
        [&] {
            auto* screen = qobject_cast<ChambersScreen*>(shell->currentPage());
            return screen && screen->ownNewsCard() && !screen->ownNewsCard()->isLoading();
        },
        30000));

    AuthController::instance().logout();
    test::processEventsFor(10);
    // The panel lies beneath the chambers screen by now, so isShown() is asked for its own state;
    // isVisible() would be false for a covered page anyway.
    EXPECT_FALSE(panel->isShown());
}
