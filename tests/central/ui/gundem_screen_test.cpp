// The agenda page: which tabs a visitor and a member see, the chamber tab, the
// notices above the tabs and tab contents that keep their state
// (the ways in from the home grid and the tool search: tests/shell).
#include "accounts/account_boxes.h"
#include "accounts/auth_controller.h"
#include "accounts/password_hash.h"
#include "accounts/user_access.h"
#include "central/chambers.h"
#include "central/news_service.h"
#include "central/ui/announcements_screen.h"
#include "central/ui/chamber_news_card.h"
#include "central/ui/chambers_screen.h"
#include "central/ui/feed_screen_support.h"
#include "central/ui/gundem_screen.h"
#include "central/ui/news_screen.h"
#include "common/themed_look.h"
#include "core/news_sites.h"
#include "core/service_registry.h"
#include "core/titck_site.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_test_fixture.h"
#include "datapacks/remote_notice_service.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QUuid>

#include <cstdlib>
#include <nlohmann/json.hpp>

using namespace rudo;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;

namespace {

// Shows the agenda page in a real window while every outside address set up here leads to a local
// server, which serves the current manifest and answers 404 to the rest. What a test sees is
// decided by state prepared before the page is built: the access switches, the logged-in member
// with or without a province, and the offered notices. setSwitches, logIn and offerNotices prepare
// that state, and show then puts a new GundemScreen at the root of the shell. Notices may also
// change while the page is open, and the page has to follow.
class GundemScreenTest : public test::FeedScreenFixture {
protected:
    void SetUp() override
    {
        FeedScreenFixture::SetUp();
        test::openDataPackTestBoxes();
        BoxStore::openBox(kUsersBox);
        BoxStore::openBox(kAccessBox);
        // Records "v1" as installed, so that the "v2" of offerNotices counts as a newer pack.
        BoxStore::box(kDataPackMetaBox)->put(DataPackService::kInstalledVersionKey, "v1");
        DataPackService::instance().setRemoteManifestUrl(server.url(QStringLiteral("/manifest.json")));
        TitckSite::setBase(server.url(QString()));
        NewsSites::setMagazineBase(server.url(QString()));
        NewsSites::setNewsSearchBase(server.url(QString()));
        // The first row covers two provinces, so a member from Kırıkkale belongs to the Ankara
        // chamber; the İzmir row is there as one that must not be picked. The news address of the
        // first row points to the local server.
        setChamberTableForTests(QStringLiteral("Ankara Eczacı Odası|Ankara, Kırıkkale|0312 000 00 02||%1|Kızılay|\n"
                                               "İzmir Eczacı Odası|İzmir||||Alsancak|\n")
                                    .arg(server.url(QStringLiteral("/"))));
    }
    void TearDown() override
    {
        // The base closes the shell first, so the pages are gone before the services are reset.
        FeedScreenFixture::TearDown();
        ServiceRegistry::resetForTests();
    }

    // Creates a new account at each call, with a name taken from its random id so that two logins
    // in one test do not collide. An empty province leaves the profile unset altogether.
    static void logIn(const QString& province)
    {
        AppUser u;
        u.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        u.username = QStringLiteral("eczaci_") + u.id.left(8);
        u.passwordSalt = generateSalt();
        u.passwordHash = hashPassword(QStringLiteral("parola123"), u.passwordSalt);
        if (!province.isEmpty()) {
            MemberProfile profile;
            profile.province = province;
            u.profile = profile;
        }
        BoxStore::box(kUsersBox)->put(u.id, u.toMap());
        // login returns a value when it fails, so an empty result means success. The user must
        // already be in the box, for login is given nothing but the name and the password.
        ASSERT_FALSE(AuthController::instance().login(u.username, QStringLiteral("parola123")).has_value());
    }
    static void setSwitches(bool announcements, bool chambers, bool news)
    {
        const auto box = BoxStore::box(kAccessBox);
        box->put(UserAccess::featureKey(AppFeature::announcements), announcements);
        box->put(UserAccess::featureKey(AppFeature::chambers), chambers);
        box->put(UserAccess::featureKey(AppFeature::news), news);
    }
    // Gives an empty list when the page has no tab bar, as happens when all sections are closed.
    static QStringList tabLabels(GundemScreen* screen)
    {
        QStringList out;
        if (QTabBar* bar = screen->tabBar())
            for (int i = 0; i < bar->count(); ++i)
                out << bar->tabText(i);
        return out;
    }
    // The server offers a manifest with these announcements and a newer pack.
    void offerNotices(const nlohmann::json& announcements)
    {
        manifest = QByteArray::fromStdString(nlohmann::json{
            {"format", "rudo-data-pack-manifest"},
            {"version", "v2"},
            {"file", "p2.gz"},
            {"bytes", 1000},
            {"sha256", std::string(64, '0')},
            {"announcements", announcements}}.dump());
        // The new manifest must be in place before the refresh asks for it.
        test::runTask(RemoteNoticeService::refresh());
    }

    QByteArray manifest = "{}";
    // The handler reads manifest at each request, so a later offer needs no new server. manifest
    // is declared first, so it exists before the server starts and outlives it.
    LocalHttpServer server{[this](const HttpRequestSeen& r) {
        HttpAnswer a;
        if (r.target == "/manifest.json")
            a.chunks = {manifest};
        else
            a.status = 404;
        return a;
    }};
};

} // namespace

TEST_F(GundemScreenTest, TabsFollowTheSwitchesForAVisitorAndAreAllThereForAMember)
{
    setSwitches(false, false, true);
    EXPECT_EQ(visibleGundemTabs(false), QList<GundemTab>{GundemTab::haberler});
    // Asks for a tab that is switched off; the page must fall back to one that is open instead of
    // failing.
    auto* screen = show(new GundemScreen(GundemTab::duyurular));
    EXPECT_EQ(tabLabels(screen), QStringList{QStringLiteral("Eczacılık haberleri")});
    EXPECT_EQ(screen->currentTab(), GundemTab::haberler);
    EXPECT_NE(qobject_cast<NewsScreen*>(screen->content(GundemTab::haberler)), nullptr);

    setSwitches(false, false, false);
    screen = show(new GundemScreen(GundemTab::haberler));
    EXPECT_EQ(screen->tabBar(), nullptr);
    EXPECT_EQ(find<QLabel>(QStringLiteral("gundem-kapali"))->text(),
              QStringLiteral("Gündem bölümleri bu hesaba kapalı."));
    EXPECT_TRUE(screen->findChildren<QTabBar*>().isEmpty());
    {
        test::ThemedLook look(1.0);
        test::saveScreenshot(&window, QStringLiteral("gundem_closed"));
    }

    // All three switches are still off from the step before, so the three tabs that follow come
    // from the login alone.
    logIn(QString());
    screen = show(new GundemScreen(GundemTab::oda));
    EXPECT_EQ(tabLabels(screen), (QStringList{QStringLiteral("Duyurular"), QStringLiteral("Oda haberleri"),
                                              QStringLiteral("Eczacılık haberleri")}));
    EXPECT_EQ(screen->currentTab(), GundemTab::oda);
    auto* announcements = qobject_cast<AnnouncementsScreen*>(screen->content(GundemTab::duyurular));
    ASSERT_NE(announcements, nullptr);

    // The announcements' own tabs look like the agenda's and stand centred under them.
    screen->selectTab(GundemTab::duyurular);
    QTabBar* inner = announcements->tabBar();
    const auto centre = [screen](QWidget* w) { return w->mapTo(screen, w->rect().center()).x(); };
    // Waits for the layout to settle without checking the result; if it does not, the comparison
    // below fails and prints both positions.
    test::waitFor([&] { return inner->isVisible() && std::abs(centre(inner) - centre(screen->tabBar())) <= 4; });
    EXPECT_EQ(inner->styleSheet(), screen->tabBar()->styleSheet());
    EXPECT_NEAR(centre(inner), centre(screen->tabBar()), 4);
}

TEST_F(GundemScreenTest, TheChamberTabNeedsAProvinceAndOpensTheGuide)
{
    logIn(QString());
    auto* screen = show(new GundemScreen(GundemTab::oda));
    auto* tab = qobject_cast<GundemChamberTab*>(screen->content(GundemTab::oda));
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(find(QStringLiteral("gundem-oda-yok"))->isVisibleTo(tab));
    EXPECT_EQ(tab->newsCard(), nullptr);
    ASSERT_TRUE(find(QStringLiteral("gundem-oda-rehber"))->isVisibleTo(tab));

    AuthController::instance().logout();
    // Kırıkkale is the second province in the Ankara row, so this also covers a chamber whose name
    // differs from the member's province.
    logIn(QStringLiteral("Kırıkkale"));
    screen = show(new GundemScreen(GundemTab::oda));
    // The page was replaced, so tab must be fetched again before it is used.
    tab = qobject_cast<GundemChamberTab*>(screen->content(GundemTab::oda));
    ASSERT_NE(tab->newsCard(), nullptr);
    EXPECT_EQ(tab->newsCard()->chamber().name, QStringLiteral("Ankara Eczacı Odası"));
    EXPECT_TRUE(tab->newsCard()->isVisibleTo(tab));
    EXPECT_FALSE(find(QStringLiteral("gundem-oda-yok"))->isVisibleTo(tab));
    {
        test::ThemedLook look(1.0);
        test::saveScreenshot(&window, QStringLiteral("gundem_oda"));
    }
    {
        window.resize(480, 720);
        test::ThemedLook look(1.3);
        test::processEventsFor(30);
        test::saveScreenshot(&window, QStringLiteral("gundem_oda_narrow_1.3x"));
        window.resize(900, 760);
    }

    click(find<QPushButton>(QStringLiteral("gundem-oda-rehber")));
    EXPECT_TRUE(test::waitFor([&] { return qobject_cast<ChambersScreen*>(shell->currentPage()) != nullptr; }));
}

TEST_F(GundemScreenTest, NoticesStandAboveTheTabsWithoutThePackOfferAndScrollInTheirArea)
{
    offerNotices(nlohmann::json::array({{{"id", "bakim"}, {"title", "Bakım"}, {"text", "Sunucu bakımda."}}}));
    // Makes sure that a newer pack really is on offer; without it the missing "notice-update"
    // below would prove nothing.
    ASSERT_TRUE(RemoteNoticeService::instance().availableVersion().has_value());
    auto* screen = show(new GundemScreen(GundemTab::haberler));
    EXPECT_NE(find(QStringLiteral("notice-bakim")), nullptr);
    EXPECT_EQ(find(QStringLiteral("notice-update")), nullptr);
    auto* area = find<QScrollArea>(QStringLiteral("gundem-notices"));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isVisibleTo(screen));
    // The content's top is mapped into the screen's coordinates because its y counts from its own
    // parent.
    EXPECT_LT(area->geometry().bottom(), screen->content(GundemTab::haberler)->mapTo(screen, QPoint(0, 0)).y());

    QString longText;
    // 40 times 23 characters makes 920 per notice, and three such notices need more height than
    // the 200 the area may take.
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("Uzun bir duyuru metni. ");
    nlohmann::json many = nlohmann::json::array();
    for (int i = 0; i < 3; ++i)
        many.push_back({{"id", QStringLiteral("n%1").arg(i).toStdString()},
                        {"title", "Duyuru"},
                        {"text", longText.toStdString()}});
    // The page is already open, so its area must take up the new notices without being rebuilt.
    offerNotices(many);
    ASSERT_TRUE(test::waitFor([&] { return area->verticalScrollBar()->maximum() > 0; }, 10000));
    EXPECT_LE(area->height(), 200);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    {
        test::ThemedLook look(1.0);
        test::saveScreenshot(&window, QStringLiteral("gundem_notices"));
    }

    // Every notice closed: the area takes no space.
    for (int i = 0; i < 3; ++i)
        RemoteNoticeService::instance().dismiss(QStringLiteral("n%1").arg(i));
    EXPECT_TRUE(test::waitFor([&] { return !area->isVisibleTo(screen); }, 10000));
}

TEST_F(GundemScreenTest, TabsKeepTheirStateAcrossSwitches)
{
    // A member has all three tabs, which the indexes below depend on: 0 is Duyurular and 2 is
    // Eczacılık haberleri.
    logIn(QString());
    auto* screen = show(new GundemScreen(GundemTab::haberler));
    auto* news = qobject_cast<NewsScreen*>(screen->content(GundemTab::haberler));
    ASSERT_NE(news, nullptr);
    ASSERT_FALSE(NewsService::instance().sources().isEmpty());
    news->tapSource(NewsService::instance().sources().first().id);
    const auto chosen = news->selectedSource();
    // Without a chosen source the last comparison would hold for two empty values and prove
    // nothing.
    ASSERT_TRUE(chosen.has_value());
    screen->tabBar()->setCurrentIndex(0);
    EXPECT_EQ(screen->currentTab(), GundemTab::duyurular);
    // The way back is a real click, while the way there was set in code, so both kinds of switch
    // are covered.
    QTest::mouseClick(screen->tabBar(), Qt::LeftButton, {}, screen->tabBar()->tabRect(2).center());
    EXPECT_EQ(screen->currentTab(), GundemTab::haberler);
    // The same pointer shows that the tab's content was kept and not built again with its choice
    // restored.
    EXPECT_EQ(screen->content(GundemTab::haberler), news);
    EXPECT_EQ(news->selectedSource(), chosen);
}
