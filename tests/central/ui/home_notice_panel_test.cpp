// The home notice panel and the application-update band.
#include "central/ui/home_central_panels.h"
#include "common/print_qstring.h"
#include "common/themed_look.h"
#include "core/app_version.h"
#include "core/tr_date.h"
#include "core/url_launcher.h"
#include "datapacks/data_pack_auto_update.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_test_fixture.h"
#include "datapacks/remote_notice_service.h"

#include "pack_writer.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using Json = nlohmann::ordered_json;

// Builds a complete pack in memory: a header, then one menu record. The header counts promise
// exactly that record (one menu, no contents, drugs or codes), so a record added here needs its
// count raised as well.
QByteArray fullPack(const char* version)
{
    PackWriter w;
    w.header({{"format", "rudo-data-pack"},
              {"version", version},
              {"counts", {{"menus", 1}, {"contents", 0}, {"drugs", 0}, {"codes", 0}}}});
    w.record("m", {{"id", "m1"}, {"title", "Menü"}, {"parentId", nullptr}, {"sortOrder", 0}, {"isPublished", true}});
    return w.finish();
}

// The local server answers from manifest and pack, two byte arrays that offer() rewrites, so a
// test can change what is on offer at any point without restarting the server. Widgets go into
// window through place() and are then looked up by object name.
class HomeNoticePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openDataPackTestBoxes();
        useTestDocumentsFolder();
        BoxStore::openBox(kSettingsBox);
        // Baseline for the version comparison: an offer of v2 is a new data pack, while an offer
        // of v1 matches what is installed and leaves just the other manifest fields to act on.
        BoxStore::box(kDataPackMetaBox)->put(DataPackService::kInstalledVersionKey, "v1");
        // Fixed so that dates are predictable; the dated announcement used below falls one day
        // earlier.
        TrClock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        DataPackService::instance().setRemoteManifestUrl(server.url(u"/manifest.json"_s));
        window.resize(1000, 720);
        // A layout constructed with the window as parent installs itself there. place() fetches it
        // through window.layout(), which would be null otherwise.
        new QVBoxLayout(&window);
    }
    void TearDown() override
    {
        // A pack still being installed would keep using the boxes, so the service has to be idle
        // before they are closed.
        waitFor([] { return !DataPackService::instance().isBusy(); });
        closeDataPackTestBoxes();
    }

    // The server offers a manifest of that version and the notices fetch it.
    void offer(const char* version, qint64 bytes, Json extra = Json::object())
    {
        // Built before the manifest, because the manifest carries the hash of exactly these bytes.
        pack = fullPack(version);
        // The declared size is independent of the real length of the pack, so a test can announce
        // 3000000 bytes and still serve a tiny file.
        Json m = {{"format", "rudo-data-pack-manifest"},
                  {"version", version},
                  {"file", "p2.gz"},
                  {"bytes", bytes},
                  {"sha256", QCryptographicHash::hash(pack, QCryptographicHash::Sha256).toHex().toStdString()}};
        // Merged last, so a key in extra replaces the default of the same name.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m[it.key()] = it.value();
        manifest = QByteArray::fromStdString(m.dump());
        // The tests inspect widgets right after offer() returns, so the fetch has to be finished
        // here.
        runTask(RemoteNoticeService::refresh());
    }

    // A rebuild takes the old views out of the tree at once.
    template <typename T = QWidget>
    static T* shown(QWidget* panel, const QString& name)
    {
        // findChild() searches all levels and returns null when no child has both the name and the
        // type. It ignores visibility, so a null result means the view does not exist, not that it
        // is hidden.
        return panel->findChild<T*>(name);
    }
    // The two placeholder texts make a failed comparison readable: one says the card is missing,
    // the other that the card exists but has no text label.
    static QString cardText(QWidget* panel, const QString& name)
    {
        QWidget* card = shown(panel, name);
        if (!card)
            return u"<yok>"_s;
        auto* label = card->findChild<QLabel*>(u"cardText"_s);
        return label ? label->text() : u"<metin yok>"_s;
    }
    template <typename W>
    W* place(W* widget)
    {
        // Adding to the layout reparents the widget to window, which then owns and deletes it.
        window.layout()->addWidget(widget);
        return widget;
    }

    QWidget window;
    QByteArray manifest;
    QByteArray pack;
    // The handler reads manifest and pack through this for every request. The server is declared
    // after them, so it is destroyed first and cannot outlive the data it serves.
    LocalHttpServer server{[this](const HttpRequestSeen& r) {
        HttpAnswer a;
        if (r.target == "/manifest.json")
            a.chunks = {manifest};
        else if (r.target == "/p2.gz")
            a.chunks = {pack};
        else
            a.status = 404;
        return a;
    }};
};

Json announcements()
{
    // The first entry has a level and a date; the second carries just id, title and text, to cover
    // a notice without a date.
    return Json::array({{{"id", "uyari"},
                         {"title", "Bakım"},
                         {"text", "Sunucu bakımda."},
                         {"level", "warning"},
                         {"date", "2026-03-09"}},
                        {{"id", "bilgi"}, {"title", "Yenilik"}, {"text", "Yeni notlar eklendi."}}});
}

} // namespace

TEST_F(HomeNoticePanelTest, ShowsTheOfferTheReminderAndClosableNotices)
{
    offer("v2", 1000, {{"announcements", announcements()}});
    HomeStaleReminder::instance().setProvider([](QWidget* parent) {
        auto* card = new QLabel(u"Eczane verileriniz eski."_s, parent);
        card->setObjectName(u"stale-card"_s);
        return card;
    });
    // The two panels differ in their first argument: with true the panel shows the pack offer and
    // the reminder, with false it leaves both out. Announcements appear in either.
    auto* home = place(new HomeNoticePanel(true, 0));
    auto* agenda = place(new HomeNoticePanel(false, 8));
    window.show();

    EXPECT_EQ(cardText(home, u"notice-update"_s), u"Yeni veri paketi var (sürüm v2)."_s);
    EXPECT_NE(shown(home, u"stale-card"_s), nullptr);
    QWidget* warning = shown(home, u"notice-uyari"_s);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->findChild<QLabel*>(u"noticeDate"_s)->text(), u"09.03.2026"_s);
    EXPECT_EQ(shown(home, u"notice-bilgi"_s)->findChild<QLabel*>(u"noticeDate"_s), nullptr);
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, u"home_notice_panel"_s);
    }

    // Without the data-pack offer neither the update card nor the reminder.
    EXPECT_EQ(shown(agenda, u"notice-update"_s), nullptr);
    EXPECT_EQ(shown(agenda, u"stale-card"_s), nullptr);
    EXPECT_NE(shown(agenda, u"notice-bilgi"_s), nullptr);

    // Searched inside the card, since the close buttons of all notices share one object name.
    auto* close = shown<QToolButton>(warning, u"notice-close"_s);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), u"Kapat"_s);
    close->click();
    EXPECT_EQ(shown(home, u"notice-uyari"_s), nullptr);
    // Closing the notice in one panel removes it from the other too, so the dismissal is shared
    // and not kept per panel.
    EXPECT_EQ(shown(agenda, u"notice-uyari"_s), nullptr);

    // With the warning already closed, this was the agenda panel's last card. The home panel still
    // has the offer and the reminder, so it stays.
    shown(agenda, u"notice-bilgi"_s)->findChild<QToolButton*>(u"notice-close"_s)->click();
    EXPECT_FALSE(agenda->isVisibleTo(&window)); // nothing left: no space
    EXPECT_TRUE(home->isVisibleTo(&window));
}

TEST_F(HomeNoticePanelTest, TheBusyCardStandsInWhileThePackInstalls)
{
    offer("v2", 3000000);
    auto* panel = place(new HomeNoticePanel(true, 0));
    window.show();
    ASSERT_NE(shown(panel, u"notice-update"_s), nullptr);

    // One entry per change signal: whether the busy card exists, then whether the offer exists.
    std::vector<std::pair<bool, bool>> busyAndOffer;
    // Qt calls slots in connection order, so this one runs after any slot the panel connected in
    // its constructor and sees the cards already rebuilt.
    QObject::connect(&DataPackAutoUpdate::instance(), &DataPackAutoUpdate::changed, panel, [&] {
        busyAndOffer.emplace_back(shown(panel, u"notice-busy"_s) != nullptr,
                                  shown(panel, u"notice-update"_s) != nullptr);
    });
    runTask(DataPackAutoUpdate::instance().run());
    // Asserted because both entries are indexed below: the first is the start of the installation,
    // the second its end.
    ASSERT_EQ(busyAndOffer.size(), 2u);
    EXPECT_EQ(busyAndOffer[0], std::make_pair(true, false));
    // Installed: the offer is gone.
    EXPECT_EQ(DataPackService::instance().installedVersion(), u"v2"_s);
    EXPECT_EQ(busyAndOffer[1], std::make_pair(false, false));
    EXPECT_FALSE(panel->isVisibleTo(&window));
}

TEST_F(HomeNoticePanelTest, ALargeDownloadOnAMeteredConnectionAsksFirst)
{
    setProbedConnection(ConnectionKind::metered);
    offer("v2", 3000000);
    auto* panel = place(new HomeNoticePanel(true, 0));
    runTask(DataPackAutoUpdate::instance().run());
    // The size counts in units of 1024 × 1024 bytes with a decimal comma: 3000000 / 1048576 is
    // 2.86, shown as 2,9.
    EXPECT_EQ(cardText(panel, u"notice-ask"_s),
              u"Yeni veri paketi var (2,9 MB). Mobil veri kullanıyorsunuz; şimdi indirilsin mi?"_s);
    // Postponing removes the question but not the offer, so the pack can still be fetched later.
    shown<QPushButton>(panel, u"notice-later"_s)->click();
    EXPECT_EQ(shown(panel, u"notice-ask"_s), nullptr);
    EXPECT_NE(shown(panel, u"notice-update"_s), nullptr);
}

TEST_F(HomeNoticePanelTest, TheUpdateBandFollowsTheCachedVersions)
{
    QList<QUrl> opened;
    UrlLauncher::setOpenerForTests([&](const QUrl& url) { opened << url; });
    auto* band = place(new AppUpdateBand);
    window.show();
    EXPECT_FALSE(band->isVisibleTo(&window));

    // The ftp address must not produce an open button; the https address further down does.
    offer("v1", 1000, {{"minAppVersion", "99.0.0"}, {"appUrl", "ftp://x"}});
    EXPECT_EQ(cardText(band, u"app-update-required"_s),
              u"Bu sürüm ("_s + appVersion()
                  + u") artık desteklenmiyor. Veriler ve düzeltmeler için uygulamayı güncelleyin."_s);
    EXPECT_EQ(shown(band, u"app-update-open"_s), nullptr);

    // Each offer replaces the whole manifest. This one has no minAppVersion, so the "required"
    // card gives way to the "new version" card.
    offer("v1", 1000, {{"appVersion", "1.99.0"}, {"appUrl", "https://ornek.test/indir"}});
    EXPECT_EQ(cardText(band, u"app-update-new"_s),
              u"Yeni sürüm yayında: 1.99.0. Sizdeki sürüm "_s + appVersion() + u"."_s);
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, u"app_update_band"_s);
    }
    shown<QPushButton>(band, u"app-update-open"_s)->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://ornek.test/indir"_s)});

    // With neither version field in the manifest the band hides again, so nothing lingers from the
    // earlier offers.
    offer("v1", 1000);
    EXPECT_FALSE(band->isVisibleTo(&window));
}
