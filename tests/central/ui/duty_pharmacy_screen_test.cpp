// The duty-pharmacy screen and the home duty panel.
#include "central/duty_pharmacy.h"
#include "central/ui/duty_pharmacy_screen.h"
#include "central/ui/home_central_panels.h"
#include "common/account_test_support.h"
#include "common/local_http_server.h"
#include "common/shell_window.h"
#include "common/themed_look.h"
#include "core/duty_sites.h"
#include "core/url_launcher.h"
#include "system/net_log.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace rudo;
using namespace rudo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds one row under the keys of the İzmir feed. The date is fixed to 14 March 2025, the day the
// fixture sets the clock to, so a list made of these rows counts as today's.
Record row(const char* name, const char* district, const char* phone = "", std::optional<double> x = {},
           std::optional<double> y = {})
{
    Record r = {{"Adi", name},
                {"Bolge", district},
                {"Adres", "Adres " + std::string(name)},
                {"Telefon", phone},
                {"Tarih", "2025-03-14T00:00:00"}};
    // The coordinate keys are left out altogether unless both values are given, which is how a
    // pharmacy without a location is made.
    if (x && y) {
        r["LokasyonX"] = *x;
        r["LokasyonY"] = *y;
    }
    return r;
}

// Runs the real screen against a local HTTP server. A test picks the rows and status, logs a
// member in if it needs one, and calls open(); the screen then fetches from the server, and the
// helpers read the result back by object name. The data members are the knobs: the server reads
// them when a request arrives, so a change shows up at the next load or refresh.
class DutyScreenTest : public AccountFixture {
protected:
    // The bases have to be set before a screen is opened: the two feeds then lead to the local
    // server, told apart by path, and map links lead to a made-up host. The fixed noon is also the
    // download time the source line shows.
    void SetUp() override
    {
        AccountFixture::SetUp();
        BoxStore::openBox(kNetLogBox);
        TrClock::setNow(QDateTime(QDate(2025, 3, 14), QTime(12, 0)));
        DutySites::setBase(DutySites::Site::izmirOpenData, server.url(u"/izmir"_s));
        DutySites::setBase(DutySites::Site::kayseriOpenData, server.url(u"/kayseri"_s));
        DutySites::setBase(DutySites::Site::webMap, u"https://harita.test"_s);
        // Stands in for the system's opener: each address is recorded, and the current value of
        // launches is the answer, so a test can turn later launches into failures.
        UrlLauncher::setAnsweringOpenerForTests([this](const QUrl& url) {
            opened << url;
            return launches;
        });
        shell = window.addShell();
    }
    // Reverse order of SetUp: the shell closes while the state of AccountFixture still exists.
    void TearDown() override
    {
        window.closeShell();
        AccountFixture::TearDown();
    }

    // Logs in a member whose profile names the given province. Call it before open(). A failing
    // ASSERT leaves this helper but not the calling test.
    void member(const QString& province)
    {
        AppUser u = addUser(u"uye@ornek.com"_s, u"parola123"_s);
        MemberProfile profile;
        profile.email = u.username;
        profile.province = province;
        u.profile = profile;
        // The profile was set on the local object, so the record is written back under its id
        // before the login.
        users->put(u.id, u.toMap());
        ASSERT_FALSE(AuthController::instance().login(u"uye@ornek.com"_s, u"parola123"_s));
    }

    // Puts a new screen at the root of the shell and waits for loading to end. That does not mean
    // a list arrived: a 503 or a missing province ends here too, with shownLoad() empty. A second
    // call makes the helpers look at the new screen.
    DutyPharmacyScreen* open()
    {
        screen = new DutyPharmacyScreen;
        shell->setRoot(screen);
        window.show();
        waitFor([this] { return !screen->isLoading(); });
        return screen;
    }
    // Reads a label directly, or the noticeText label inside a notice. The two marker strings tell
    // a missing widget from one without such a label, so a test can check absence without touching
    // a null pointer.
    QString text(const QString& name) const
    {
        QWidget* w = screen->findChild<QWidget*>(name);
        if (!w)
            return u"<yok>"_s;
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->text();
        auto* inner = w->findChild<QLabel*>(u"noticeText"_s);
        return inner ? inner->text() : u"<metin yok>"_s;
    }
    // Null when the chip was not built; the tests use that to check which provinces and districts
    // are offered.
    QToolButton* chip(const QString& name) const { return screen->findChild<QToolButton*>(name); }
    // Names in the order shown, after the search and the district filter.
    QStringList names() const
    {
        QStringList out;
        for (const DutyPharmacy& p : screen->shownRows())
            out << p.name;
        return out;
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    DutyPharmacyScreen* screen = nullptr;
    QList<QUrl> opened;
    bool launches = true;
    // Three cases for the cards: Ege has a phone and coordinates, Alsancak has neither, and the
    // phone of Bornova Merkez is a word without digits.
    Record izmirRows = Record::array({row("Ege", "Konak", "0232 123 45 67", 27.14, 38.42), row("Alsancak", "Konak"),
                                      row("Bornova Merkez", "Bornova", "yok")});
    // The other feed has its own keys and writes the date as day.month.year. Its blank district
    // and phone test what is left out, and the slash in the address tests the encoding of the map
    // link.
    Record kayseriRows = Record::array({{{"name", "Erciyes"},
                                         {"district", ""},
                                         {"address", "Sivas Cd. 5/1"},
                                         {"phone", ""},
                                         {"watchDate", "14.03.2025"}}});
    int status = 200;
    // Declared last, so it is destroyed first, while the rows and the status its handler reads are
    // still alive.
    LocalHttpServer server{[this](const HttpRequestSeen& r) {
        HttpAnswer a;
        a.status = status;
        // The prefix matches the path given to the Kayseri base in SetUp; other targets get the
        // İzmir rows.
        const Record& rows = r.target.startsWith("/kayseri") ? kayseriRows : izmirRows;
        a.chunks = {QByteArray::fromStdString(rows.dump())};
        return a;
    }};
};

} // namespace

// Follows one page through its states: the first load, the district filter, the search, then a
// change of province. The profile says "izmir" in lower case with a dotted i, and it still finds
// the provider.
TEST_F(DutyScreenTest, TheProfileProvinceChoosesTheProvider)
{
    member(u"izmir"_s);
    open();
    EXPECT_EQ(screen->provider(), dutyProviders()[0]);
    EXPECT_TRUE(chip(u"province-izmir"_s)->isChecked());
    EXPECT_EQ(text(u"duty-province-label"_s), u"İl:"_s);
    EXPECT_EQ(text(u"duty-summary"_s), u"3 nöbetçi eczane · 14 Mart 2025"_s);
    EXPECT_TRUE(text(u"duty-source"_s)
                    .startsWith(u"Kaynak: İzmir Büyükşehir Belediyesi Açık Veri · indirildi 14.03.2025 12:00"_s));
    // The rows carry the date of the fixed clock, so there is nothing to warn about.
    EXPECT_EQ(screen->findChild<QWidget*>(u"duty-day-notice"_s), nullptr);
    // The server sends Ege, Alsancak, Bornova Merkez. On screen Bornova comes before Konak, and
    // inside Konak the names are in alphabetical order.
    EXPECT_EQ(names(), (QStringList{u"Bornova Merkez"_s, u"Alsancak"_s, u"Ege"_s}));
    {
        // Each look has its own block, so the first is gone before the one with the larger scale
        // begins.
        ThemedLook look(1.0);
        saveScreenshot(&window, u"duty_screen"_s);
    }
    {
        ThemedLook look(1.3);
        saveScreenshot(&window, u"duty_screen_13"_s);
    }

    // Districts: "Tüm ilçeler" and both; the chosen one again shows all.
    ASSERT_NE(chip(u"district-all"_s), nullptr);
    chip(u"district-Konak"_s)->click();
    EXPECT_EQ(names(), (QStringList{u"Alsancak"_s, u"Ege"_s}));
    EXPECT_EQ(text(u"duty-summary"_s), u"3 nöbetçi eczane · 14 Mart 2025"_s); // the whole list is counted
    chip(u"district-Konak"_s)->click();
    EXPECT_EQ(names().size(), 3);

    // Search and district survive… the search only: switching province keeps it.
    screen->findChild<QLineEdit*>(u"duty-search"_s)->setText(u"EGE"_s);
    EXPECT_EQ(names(), QStringList{u"Ege"_s});
    // With the search text still in place, both filters are active when the province changes, and
    // the fate of each can be checked.
    chip(u"district-Konak"_s)->click();
    chip(u"province-kayseri"_s)->click();
    ASSERT_TRUE(waitFor([this] { return !screen->isLoading() && screen->shownLoad(); }));
    EXPECT_EQ(screen->findChild<QLineEdit*>(u"duty-search"_s)->text(), u"EGE"_s);
    // "EGE" does not match Erciyes, so the text is cleared first. Erciyes has a blank district, so
    // seeing it then proves that the Konak filter is gone.
    screen->findChild<QLineEdit*>(u"duty-search"_s)->clear();
    EXPECT_EQ(names(), QStringList{u"Erciyes"_s}); // no district chosen any more
    EXPECT_EQ(chip(u"district-all"_s), nullptr);   // fewer than two districts: no chips
}

// A province without a provider leaves the page usable: both chips are offered but unchecked,
// refresh is disabled, and the e-Devlet button still works.
TEST_F(DutyScreenTest, WithoutASupportedProvinceTheNoticeAndTheGatewayShow)
{
    member(u"Ankara"_s);
    open();
    EXPECT_EQ(screen->provider(), nullptr);
    EXPECT_TRUE(text(u"duty-province-notice"_s).startsWith(u"Ankara için otomatik nöbetçi eczane verisi henüz yok."_s));
    EXPECT_EQ(text(u"duty-province-label"_s), u"Desteklenen iller:"_s);
    EXPECT_FALSE(chip(u"province-izmir"_s)->isChecked());
    EXPECT_FALSE(chip(u"province-kayseri"_s)->isChecked());
    EXPECT_FALSE(screen->findChild<QToolButton*>(u"duty-refresh"_s)->isEnabled());
    // Without a provider the page must not contact a feed.
    EXPECT_TRUE(server.requests().isEmpty());

    // The opener reads this at the click, so the address is still recorded but the launch counts
    // as failed, which brings up the snack bar.
    launches = false;
    screen->findChild<QPushButton*>(u"duty-edevlet"_s)->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://www.turkiye.gov.tr/saglik-titck-nobetci-eczane-sorgulama"_s)});
    EXPECT_EQ(SnackBarHost::of(screen)->currentText(), u"Bağlantı açılamadı."_s);
}

TEST_F(DutyScreenTest, NobodyLoggedInSeesTheProfileNoticeAndNoHomePanel)
{
    open();
    EXPECT_EQ(text(u"duty-province-notice"_s), u"Üyelik profilinizde il yok. Aşağıdan bir il seçin."_s);
    HomeDutyPanel panel;
    EXPECT_TRUE(panel.isHidden());
}

// The Kayseri card has neither phone nor coordinates and the Ege card has both, so the two
// together cover both forms of each action.
TEST_F(DutyScreenTest, CardActions)
{
    member(u"Kayseri"_s);
    open();
    QWidget* card = screen->findChild<QWidget*>(u"pharmacy-0"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QPushButton*>(u"duty-call"_s), nullptr); // no phone
    card->findChild<QPushButton*>(u"duty-copy"_s)->click();
    // The blank district and phone add no empty lines to the copied text.
    EXPECT_EQ(QApplication::clipboard()->text(), u"Erciyes\nSivas Cd. 5/1"_s);
    EXPECT_EQ(SnackBarHost::of(screen)->currentText(), u"Eczane bilgisi kopyalandı."_s);
    card->findChild<QPushButton*>(u"duty-directions"_s)->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].host(), u"harita.test"_s);
    EXPECT_EQ(opened[0].path(), u"/maps/search/"_s);
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(u"api"_s), u"1"_s);
    // Without coordinates the search text is name, address and province. Decoding it fully makes
    // the comparison independent of how the spaces were encoded.
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(u"query"_s, QUrl::FullyDecoded), u"Erciyes Sivas Cd. 5/1 Kayseri"_s);
    EXPECT_FALSE(opened[0].toEncoded().contains(' '));
    EXPECT_TRUE(opened[0].toEncoded().contains("%2F")); // the address is encoded, not a path

    chip(u"province-izmir"_s)->click();
    // Waiting for any list would not do, as the Kayseri one may still be shown; the provider id
    // tells them apart.
    ASSERT_TRUE(
        waitFor([this] { return screen->shownLoad() && screen->shownLoad()->dutyList.providerId == u"izmir"_s; }));
    // Cards are numbered in shown order: Bornova Merkez is 0, Alsancak 1, Ege 2.
    QWidget* ege = screen->findChild<QWidget*>(u"pharmacy-2"_s);
    ASSERT_NE(ege, nullptr);
    auto* call = ege->findChild<QPushButton*>(u"duty-call"_s);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->text(), u"0232 123 45 67"_s);
    call->click();
    // The button keeps the spaces of the feed, while the tel address holds just the digits.
    EXPECT_EQ(opened.last(), QUrl(u"tel:02321234567"_s));
    ege->findChild<QPushButton*>(u"duty-directions"_s)->click();
    // Coordinates take the place of the address, with LokasyonY (38.42) before LokasyonX (27.14).
    EXPECT_EQ(QUrlQuery(opened.last()).queryItemValue(u"query"_s, QUrl::FullyDecoded), u"38.42,27.14"_s);
    // "yok" holds no digit: no call button.
    EXPECT_EQ(screen->findChild<QWidget*>(u"pharmacy-0"_s)->findChild<QPushButton*>(u"duty-call"_s), nullptr);
}

// The feed stays down for the whole test. The first load finds nothing stored and shows the error;
// after a list is put into the settings, the same failure falls back to it.
TEST_F(DutyScreenTest, ADownFeedShowsTheStoredListWithItsNoticesOrTheError)
{
    member(u"İzmir"_s);
    status = 503;
    open();
    EXPECT_TRUE(text(u"duty-error"_s).startsWith(u"Liste alınamadı: "_s));
    EXPECT_FALSE(screen->shownLoad());

    DutyList old;
    old.providerId = u"izmir"_s;
    old.province = u"İzmir"_s;
    old.date = QDate(2025, 3, 11);
    old.fetchedAt = QDateTime(QDate(2025, 3, 11), QTime(8, 5));
    old.items = {DutyPharmacy{u"Eski"_s, {}, {}, {}, {}, {}, {}, {}}};
    // The key ends in the provider id, and the value is the list as JSON text, the form in which
    // the screen finds its stored list.
    settings->put(u"duty:izmir"_s, old.toMap().dump());
    screen->findChild<QToolButton*>(u"duty-refresh"_s)->click();
    // Loading had already ended with the error, so the wait is for a list to appear.
    ASSERT_TRUE(waitFor([this] { return screen->shownLoad().has_value(); }));
    EXPECT_EQ(screen->findChild<QWidget*>(u"duty-error"_s), nullptr);
    // The beginning and the end are compared but not the text in the brackets between them, which
    // depends on the failure.
    const QString oldNotice = text(u"duty-old-list"_s);
    EXPECT_TRUE(oldNotice.startsWith(u"Güncel liste alınamadı ("_s)) << oldNotice.toStdString();
    EXPECT_TRUE(oldNotice.endsWith(u"). 11.03.2025 08:05 tarihinde indirilen liste gösteriliyor."_s));
    // A second notice with its own cause: the list is for 11 March while the clock says 14 March.
    // The one above is about the download.
    EXPECT_EQ(text(u"duty-day-notice"_s),
              u"Bu liste 11 Mart 2025 tarihlidir; bugünün nöbet listesi henüz yayımlanmamış olabilir. Gitmeden "
              u"eczaneyi arayarak doğrulayın."_s);
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, u"duty_screen_old_list"_s);
    }
}

TEST_F(DutyScreenTest, TheHomePanelSummarisesTheList)
{
    // With five pharmacies two names and an ellipsis show, with two both names and no ellipsis,
    // and with none just the count.
    const struct {
        int count;
        QString summary;
    } cases[] = {
        {5, u"5 eczane · E0, E1…"_s},
        {2, u"2 eczane · E0, E1"_s},
        {0, u"0 eczane"_s},
    };
    member(u"izmir"_s);
    for (const auto& c : cases) {
        izmirRows = Record::array();
        for (int i = 0; i < c.count; ++i)
            izmirRows.push_back(row(QStringLiteral("E%1").arg(i).toUtf8().constData(), "Konak"));
        // Without this, the list stored in the round before could be shown in place of the new
        // rows.
        settings->remove(u"duty:izmir"_s);
        HomeDutyPanel panel;
        // A parentless widget starts out hidden in Qt, so this holds only if the panel has shown
        // itself.
        EXPECT_FALSE(panel.isHidden());
        // No events have been processed since the panel was built, so the answer cannot have
        // arrived yet.
        EXPECT_EQ(panel.summaryText(), u"Yükleniyor…"_s);
        ASSERT_TRUE(waitFor([&] { return panel.summaryText() != u"Yükleniyor…"_s; })) << c.count;
        EXPECT_EQ(panel.summaryText(), c.summary);
    }

    // A first load failing without a stored list keeps "Yükleniyor…".
    settings->remove(u"duty:izmir"_s);
    status = 503;
    // The rounds above made requests too, so the wait below looks for one more than this number.
    const qsizetype before = server.requests().size();
    HomeDutyPanel panel;
    ASSERT_TRUE(waitFor([&] { return server.requests().size() > before; }));
    // The server seeing the request does not mean the panel has handled the 503. The extra time
    // lets the answer arrive, so that an unchanged text means something.
    processEventsFor(50);
    EXPECT_EQ(panel.summaryText(), u"Yükleniyor…"_s);

    // The layout gives this panel to the window, and hiding the shell leaves the panel alone in
    // the picture.
    window.layout()->addWidget(new HomeDutyPanel);
    shell->hide();
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, u"home_duty_panel"_s);
    }
}

// Only İzmir loses its base here. Kayseri keeps the local server, which the change of province
// further down needs.
TEST_F(DutyScreenTest, AProvinceWhoseSourceIsNotSetUpSaysSoAndPointsElsewhere)
{
    // The build's state: no open-data host is known for either province.
    DutySites::setBase(DutySites::Site::izmirOpenData, {});
    member(u"İzmir"_s);
    open();
    // The provider is still chosen, unlike for Ankara; that it cannot be asked is reported
    // separately by isSourceNotSetUp().
    EXPECT_EQ(screen->provider(), dutyProviders()[0]);
    EXPECT_TRUE(screen->isSourceNotSetUp());
    EXPECT_EQ(text(u"duty-source-unset"_s),
              u"İzmir nöbetçi eczane listesinin kaynağı bu sürümde ayarlanmamış. Nöbetçi eczaneleri e-Devlet'te "
              u"sorgulayabilir ya da il eczacı odasının web sitesine bakabilirsiniz."_s);
    EXPECT_EQ(screen->findChild<QWidget*>(u"duty-error"_s), nullptr); // no technical text
    // The footer names no municipal service that this version does not ask.
    const QString unsetFooter = u"Nöbetçi eczane listesinin kaynağı bu sürümde ayarlanmamış; liste buradan alınamaz. "
                                u"Nöbetçi eczaneleri e-Devlet'te sorgulayabilir ya da il eczacı odasının web sitesine "
                                u"bakabilirsiniz. Bu ekran tıbbi tavsiye vermez."_s;
    EXPECT_EQ(text(u"duty-footer"_s), unsetFooter);
    EXPECT_TRUE(server.requests().isEmpty());
    screen->findChild<QPushButton*>(u"duty-edevlet"_s)->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://www.turkiye.gov.tr/saglik-titck-nobetci-eczane-sorgulama"_s)});
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, u"duty_screen_source_unset"_s);
    }

    // A province with a source loads as before; back to İzmir, the notice again.
    chip(u"province-kayseri"_s)->click();
    ASSERT_TRUE(waitFor([this] { return !screen->isLoading() && screen->shownLoad(); }));
    EXPECT_FALSE(screen->isSourceNotSetUp());
    EXPECT_EQ(screen->findChild<QWidget*>(u"duty-source-unset"_s), nullptr);
    EXPECT_TRUE(text(u"duty-footer"_s).startsWith(u"Liste, belediyenin açık veri hizmetinden alınır"_s));
    chip(u"province-izmir"_s)->click();
    ASSERT_TRUE(waitFor([this] { return !screen->isLoading(); }));
    EXPECT_TRUE(screen->isSourceNotSetUp());
    EXPECT_EQ(text(u"duty-footer"_s), unsetFooter);

    // The home panel has nothing to show rather than "Yükleniyor…" for ever.
    HomeDutyPanel panel;
    // The panel may be visible at first and hide a little later, hence the wait.
    ASSERT_TRUE(waitFor([&] { return panel.isHidden(); }));
    EXPECT_TRUE(panel.summaryText().isEmpty());
}

// Three pages in one test. The first two have no member, so the sources alone decide which chips
// exist; the third adds a member's own province.
TEST_F(DutyScreenTest, OnlyAProvinceWithASourceIsCalledSupported)
{
    // One source set: Kayseri alone is offered as supported.
    DutySites::setBase(DutySites::Site::izmirOpenData, {});
    open();
    EXPECT_EQ(text(u"duty-province-label"_s), u"Desteklenen iller:"_s);
    EXPECT_NE(chip(u"province-kayseri"_s), nullptr);
    EXPECT_EQ(chip(u"province-izmir"_s), nullptr);
    EXPECT_EQ(text(u"duty-province-notice"_s), u"Üyelik profilinizde il yok. Aşağıdan bir il seçin."_s);

    // No source at all: no province is offered, the page says what it can do.
    DutySites::setBase(DutySites::Site::kayseriOpenData, {});
    // The open page is not relied on to notice the changed base; a new one is built and the
    // helpers now look at it.
    open();
    EXPECT_EQ(text(u"duty-province-label"_s), u"<yok>"_s);
    EXPECT_EQ(chip(u"province-izmir"_s), nullptr);
    EXPECT_EQ(chip(u"province-kayseri"_s), nullptr);
    EXPECT_EQ(text(u"duty-province-notice"_s),
              u"Nöbetçi eczane listelerinin kaynağı bu sürümde ayarlanmamış; hiçbir ilin listesi buradan alınamaz. "
              u"Nöbetçi eczaneleri e-Devlet'te sorgulayabilir ya da il eczacı odasının web sitesine bakabilirsiniz."_s);
    // With no source there is no service to describe, so just the medical notice remains.
    EXPECT_EQ(text(u"duty-footer"_s), u"Bu ekran tıbbi tavsiye vermez."_s);
    EXPECT_NE(screen->findChild<QPushButton*>(u"duty-edevlet"_s), nullptr);
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, u"duty_screen_no_source"_s);
    }

    // A member of a province without a source sees that province only.
    member(u"İzmir"_s);
    open();
    EXPECT_EQ(text(u"duty-province-label"_s), u"İl:"_s);
    ASSERT_NE(chip(u"province-izmir"_s), nullptr);
    EXPECT_TRUE(chip(u"province-izmir"_s)->isChecked());
    EXPECT_EQ(chip(u"province-kayseri"_s), nullptr);
    EXPECT_TRUE(screen->isSourceNotSetUp());
    // Covers all three pages. On the first one Kayseri could have been asked, but no province was
    // selected.
    EXPECT_TRUE(server.requests().isEmpty());
}
