// The service-health screen against a local server standing in for every service.
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "datapacks/ui/service_health_screen.h"
#include "service_probe_sites.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;

namespace {

using test::applyTheme;

// Tests address services by index into this list, and the order matches the order in which the
// screen probes them. Moving an entry therefore breaks the index checks, for example index 2 being
// the card that waits and {4, 6, 7, 8} being the ones without an address.
const QStringList kNames{QStringLiteral("TCMB döviz kuru"),      QStringLiteral("Yahoo Finance"),
                         QStringLiteral("Danıştay Karar Arama"), QStringLiteral("TİTCK"),
                         QStringLiteral("Eczacı Dergisi"),       QStringLiteral("Google Haberler (eczacılık)"),
                         QStringLiteral("İzmir açık veri"),      QStringLiteral("Kayseri açık veri"),
                         QStringLiteral("RUDO veri sunucusu")};
const int kCount = int(kNames.size());

// Answers each service as it should answer; the paths in `failing` get a 500,
// `slowPath` arrives in two pieces `pauseMs` apart.
class FakeServices {
public:
    FakeServices()
        : server([this](const HttpRequestSeen& r) {
              // Notes how many results the screen held when this request arrived. If probes ran in
              // parallel, the same count would show up twice in the list.
              if (screen)
                  resultsAtRequest << screen->resultCount();
              // Cuts the query off, so "/rss/search?q=x" is compared as "/rss/search". Without a
              // '?' indexOf gives -1 and the whole target is kept.
              const QByteArray path = r.target.left(r.target.indexOf('?') < 0 ? r.target.size()
                                                                              : r.target.indexOf('?'));
              HttpAnswer a;
              // Checked before everything else, so a path that is both failing and slow gets its
              // 500 at once, without a pause.
              if (failing.contains(path)) {
                  a.status = 500;
                  a.chunks = {"hata"};
                  return a;
              }
              if (path == "/kurlar/today.xml")
                  a.chunks = {"<Currency Kod=\"USD\"><ForexSelling>32,1</ForexSelling></Currency>"};
              else if (path.startsWith("/v8/"))
                  a.chunks = {"{\"meta\":{\"regularMarketPrice\":2300.5}}"};
              else if (path == "/rss/search")
                  a.chunks = {"<rss version=\"2.0\"><channel></channel></rss>"};
              else if (path == "/manifest.json")
                  a.chunks = {"{\"format\":\"rudo-data-pack-manifest\",\"version\":\"1\",\"file\":\"p.zip\","
                              "\"sha256\":\"ab\"}"};
              else
                  a.chunks = {"tamam"};
              // The body goes out first and a single space follows after the pause. The answer
              // stays incomplete for that long, while the trailing blank leaves the JSON and XML
              // bodies well formed.
              if (path == slowPath) {
                  a.chunks = {a.chunks.front(), QByteArray(" ")};
                  a.pauseMs = pauseMs;
              }
              return a;
          })
    {
        // Runs once per test, because each test gets a new fixture and with it a new FakeServices.
        // Addresses that one test clears are therefore set again for the next.
        test::pointEveryServiceAt(server.url(QString()));
    }

    QList<QByteArray> failing;
    QByteArray slowPath;
    int pauseMs = 0;
    // Not owned, and null until open() or a test sets it. The server's handler reads through it on
    // each request, so it must be cleared before a screen is deleted while requests can still
    // arrive.
    ServiceHealthScreen* screen = nullptr;
    QList<int> resultsAtRequest;
    // Declared last on purpose: members are built in this order and destroyed in reverse, so the
    // fields that the handler reads exist before the server starts and outlive it.
    LocalHttpServer server;
};

class ServiceHealthScreenTest : public ::testing::Test {
protected:
    void SetUp() override { applyTheme(1.0); }
    void TearDown() override
    {
        // The window goes first, so the return to scale 1.0 after a test with larger text does not
        // have to restyle widgets that are about to be destroyed.
        shell.reset();
        applyTheme(1.0);
    }

    // Shows the screen inside an app shell and lets events run briefly so that it is laid out. It
    // starts no check; a test sets the failing and slow paths and then starts one itself.
    ServiceHealthScreen* open(QSize size = QSize(1000, 720))
    {
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        auto* screen = new ServiceHealthScreen;
        shell->setRoot(screen);
        shell->show();
        test::processEventsFor(10);
        services.screen = screen;
        return screen;
    }

    static QString status(ServiceHealthScreen* s, int i) { return s->statusText(kNames[i]); }

    FakeServices services;
    std::unique_ptr<AppShell> shell;
};

} // namespace

TEST_F(ServiceHealthScreenTest, ChecksTheServicesOneAfterAnother)
{
    // The third and the fourth service are both requested at "/", so each of them is held for 150
    // ms. The first of these pauses gives the test time to look at a half-finished run.
    services.slowPath = "/";
    services.pauseMs = 150;
    ServiceHealthScreen* screen = open();
    QPushButton* button = screen->checkButton();
    EXPECT_EQ(button->objectName(), QStringLiteral("servis-kontrol"));
    EXPECT_EQ(button->text(), QStringLiteral("Servisleri denetle"));
    EXPECT_FALSE(screen->summaryLabel()->isVisible());
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(status(screen, i), QStringLiteral("denetlenmedi"));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("service_health_idle")));

    QTest::mouseClick(button, Qt::LeftButton);
    // No events have been processed since the click, so the running state, the disabled button and
    // the waiting texts must all be set before the first answer can come in.
    EXPECT_TRUE(screen->isRunning());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("Denetleniyor… (0/9)"));
    EXPECT_EQ(status(screen, 0), QStringLiteral("bekliyor"));

    // Two results in: the third card waits on its slow answer.
    ASSERT_TRUE(test::waitFor([&] { return screen->resultCount() == 2; }));
    EXPECT_EQ(button->text(), QStringLiteral("Denetleniyor… (2/9)"));
    // The measured time differs from run to run, so the status is matched as a pattern with any
    // whole number of milliseconds.
    const QRegularExpression done(QStringLiteral("^çalışıyor · \\d+ ms$"));
    EXPECT_TRUE(done.match(status(screen, 0)).hasMatch()) << status(screen, 0).toStdString();
    EXPECT_TRUE(done.match(status(screen, 1)).hasMatch());
    for (int i = 2; i < kCount; ++i)
        EXPECT_EQ(status(screen, i), QStringLiteral("bekliyor"));
    // The status stands beside the name in the card.
    const QLabel* title = screen->findChildren<QLabel*>(QStringLiteral("servis-baslik")).front();
    EXPECT_TRUE(title->text().startsWith(QStringLiteral("TCMB döviz kuru&nbsp;&nbsp; ")));
    EXPECT_TRUE(title->text().contains(QStringLiteral("color: #388e3c;\">çalışıyor&nbsp;·&nbsp;")));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("service_health_running"), 10));

    // Pressing again while running changes nothing.
    screen->check();
    QTest::mouseClick(button, Qt::LeftButton);
    // A restart would have dropped the stored results to 0, as a new check does, so 2 shows that
    // the running check was left alone.
    EXPECT_EQ(screen->resultCount(), 2);

    ASSERT_TRUE(test::waitFor([&] { return !screen->isRunning(); }));
    // Exactly nine requests also proves that the two extra attempts to start did not queue a
    // second round.
    ASSERT_EQ(services.server.requests().size(), kCount);
    // Each request went out only after the previous result was stored.
    EXPECT_EQ(services.resultsAtRequest, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_TRUE(done.match(status(screen, i)).hasMatch()) << status(screen, i).toStdString();
        EXPECT_FALSE(screen->messageLabel(kNames[i])->isVisible());
    }
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("Servisleri denetle"));
    ASSERT_TRUE(screen->lastCheck().has_value());
    EXPECT_TRUE(screen->summaryLabel()->isVisible());
    EXPECT_EQ(screen->summaryLabel()->text(), QStringLiteral("9 servisin hepsi çalışıyor."));
    EXPECT_EQ(screen->summaryLabel()->palette().color(QPalette::WindowText), QColor(0x38, 0x8E, 0x3C));
}

TEST_F(ServiceHealthScreenTest, ProblemsAreCountedAndExplained)
{
    services.failing = {"/"}; // the Council of State and the medicines agency
    // This is the Kayseri service, index 7. The pause slows both checks of this test, but only the
    // second one is examined while it waits.
    services.slowPath = "/api/kbb/eczane";
    services.pauseMs = 300;
    ServiceHealthScreen* screen = open();
    test::runTask(screen->check());
    EXPECT_EQ(screen->summaryLabel()->text(), QStringLiteral("9 servisten 2 tanesinde sorun var."));
    EXPECT_EQ(screen->summaryLabel()->palette().color(QPalette::WindowText), AppTheme::current().scheme.error);
    // An HTTP 500 counts as unreachable, not merely as troubled: the status text, the message and
    // ServiceStatus::down have to agree on that.
    EXPECT_TRUE(status(screen, 2).startsWith(QStringLiteral("ulaşılamıyor · ")));
    EXPECT_TRUE(screen->messageLabel(kNames[2])->isVisible());
    EXPECT_EQ(screen->messageLabel(kNames[2])->text(), QStringLiteral("Sunucu 500 döndürdü."));
    EXPECT_EQ(screen->resultFor(kNames[3])->status, ServiceStatus::down);
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("service_health_done")));

    // A new check starts from no results; the summary counts what is in so far.
    services.failing.clear();
    // Starts the second check by click instead of running it to its end, so that the cleared state
    // can be seen before any event is processed.
    QTest::mouseClick(screen->checkButton(), Qt::LeftButton);
    EXPECT_EQ(screen->resultCount(), 0);
    EXPECT_EQ(status(screen, 2), QStringLiteral("bekliyor"));
    // Kayseri's slow answer holds the check with seven results in.
    ASSERT_TRUE(test::waitFor([&] { return screen->resultCount() == 7; }));
    // Indexes 0 to 6 are in, Kayseri is waiting and the data server has not been asked, so the
    // sentence speaks of 7 services and not of 9.
    EXPECT_EQ(screen->summaryLabel()->text(), QStringLiteral("7 servisin hepsi çalışıyor."));
    ASSERT_TRUE(test::waitFor([&] { return !screen->isRunning(); }));
    EXPECT_EQ(screen->summaryLabel()->text(), QStringLiteral("9 servisin hepsi çalışıyor."));
}

// As shipped, the magazine's, the two municipalities' and the data server's
// addresses are not set up: their cards say so before and after a check, they
// are never requested and they count neither as working nor as a problem.
TEST_F(ServiceHealthScreenTest, ServicesWithoutAnAddressAreNotTried)
{
    // The fixture has already pointed all the services at the local server; these calls take four
    // of the addresses away again. They come before open() because the cards must show the missing
    // address before any check.
    NewsSites::setMagazineBase(QString());
    DutySites::setBase(DutySites::Site::izmirOpenData, QString());
    DutySites::setBase(DutySites::Site::kayseriOpenData, QString());
    DataSite::setBuiltInManifestUrl(QString());
    const QList<int> unset{4, 6, 7, 8};
    ServiceHealthScreen* screen = open();
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(status(screen, i),
                  unset.contains(i) ? QStringLiteral("bu sürümde ayarlanmamış") : QStringLiteral("denetlenmedi"))
            << i;

    test::runTask(screen->check());
    QStringList targets;
    // Keeps the part before '?', so the expected list does not depend on query parameters.
    for (const auto& r : services.server.requests())
        targets << QString::fromUtf8(r.target).section(QLatin1Char('?'), 0, 0);
    // Five requests for nine services, still in list order. The two "/" entries are indexes 2 and
    // 3.
    EXPECT_EQ(targets, (QStringList{QStringLiteral("/kurlar/today.xml"), QStringLiteral("/v8/finance/chart/GC=F"),
                                    QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/rss/search")}));
    for (int i : unset) {
        EXPECT_EQ(status(screen, i), QStringLiteral("bu sürümde ayarlanmamış")) << i;
        // A service that is not tried still gets a stored result, so resultFor must return one
        // here, with its own status instead of down.
        EXPECT_EQ(screen->resultFor(kNames[i])->status, ServiceStatus::notSetUp);
        EXPECT_FALSE(screen->messageLabel(kNames[i])->isVisible());
    }
    // 9 services less 4 without an address leaves 5 tried. The sentence stays green, since a
    // missing address is no problem.
    EXPECT_EQ(screen->summaryLabel()->text(),
              QStringLiteral("5 servisin hepsi çalışıyor. 4 servisin adresi bu sürümde ayarlanmamış; denenmedi."));
    EXPECT_EQ(screen->summaryLabel()->palette().color(QPalette::WindowText), QColor(0x38, 0x8E, 0x3C));

    // A problem among the services tried is counted among them alone.
    services.failing = {"/"};
    test::runTask(screen->check());
    EXPECT_EQ(
        screen->summaryLabel()->text(),
        QStringLiteral("5 servisten 2 tanesinde sorun var. 4 servisin adresi bu sürümde ayarlanmamış; denenmedi."));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("service_health_not_set_up")));
}

// Does not use open(), because the screen has to be deleted by the test itself while a probe is
// still waiting for its answer.
TEST_F(ServiceHealthScreenTest, ClosingStopsAfterTheProbeInFlight)
{
    services.slowPath = "/v8/finance/chart/GC=F";
    services.pauseMs = 300;
    auto* screen = new ServiceHealthScreen;
    services.screen = screen;
    screen->show();
    QTest::mouseClick(screen->checkButton(), Qt::LeftButton);
    // The second request has arrived and its answer is held for 300 ms, so the screen is deleted
    // in the middle of that probe.
    ASSERT_TRUE(test::waitFor([&] { return services.server.requests().size() == 2; }));
    services.screen = nullptr;
    delete screen;
    // Twice the pause: the held answer has time to finish, and a third request would have time to
    // arrive if the chain went on without the screen.
    test::processEventsFor(600);
    EXPECT_EQ(services.server.requests().size(), 2);
}

TEST_F(ServiceHealthScreenTest, NarrowWindowAtLargerTextClipsNothing)
{
    // Only the magazine, index 4, is requested at this path, so one card shows the long failure
    // text while the others show the slow one.
    services.failing = {"/feed"};
    applyTheme(1.3);
    ServiceHealthScreen* screen = open(QSize(360, 720));
    // Every answer takes the full limit on the probes' clock: the longest status texts.
    ProbeOptions options;
    auto reads = std::make_shared<int>(0);
    // Even reads give 0 and odd reads 15,000,000 µs, so a probe that reads the clock at its start
    // and its end measures 15000 ms. This relies on two reads per probe; an extra read would shift
    // the pairs. The counter is shared so that copies of the function keep one sequence.
    options.clockUs = [reads] { return (*reads)++ % 2 == 0 ? 0 : qint64(15'000'000); };
    screen->setProbeOptions(options);
    test::runTask(screen->check());
    EXPECT_EQ(status(screen, 4), QStringLiteral("ulaşılamıyor · 15000 ms"));
    // The server answered correctly, yet 15000 ms is too slow to count as working; only the
    // duration separates this card from a healthy one.
    EXPECT_EQ(status(screen, 0), QStringLiteral("sorunlu · 15000 ms"));
    EXPECT_EQ(screen->messageLabel(kNames[0])->text(), QStringLiteral("Yanıt verdi ama yavaş."));
    QWidget* viewport = screen->findChild<QScrollArea*>()->viewport();
    // Compares the widget's right edge in viewport coordinates: one that starts at x = 20 and is
    // 330 wide ends at 350 and fits a viewport of 350, but not one of 349.
    const auto fits = [&](QWidget* w) { return w->mapTo(viewport, QPoint(w->width(), 0)).x() <= viewport->width(); };
    // Once the cards are laid out for the new texts.
    test::waitFor([&] {
        for (QWidget* card : screen->findChildren<QWidget*>(QStringLiteral("servis-kart")))
            if (!fits(card))
                return false;
        for (QLabel* label : screen->findChildren<QLabel*>())
            if (label->isVisible() && label->wordWrap() && !label->text().isEmpty() && viewport->isAncestorOf(label)
                && label->heightForWidth(label->width()) > label->height())
                return false;
        return true;
    });
    for (QWidget* card : screen->findChildren<QWidget*>(QStringLiteral("servis-kart")))
        EXPECT_TRUE(fits(card)) << card->property("service").toString().toStdString();
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        // Labels outside the scroll area are skipped, since the viewport's width says nothing
        // about them.
        if (!label->isVisible() || label->text().isEmpty() || !viewport->isAncestorOf(label))
            continue;
        // A wrapping label is clipped when it needs more height than it has at its present width,
        // a single-line label when its text needs more width, so each kind gets its own measure.
        if (label->wordWrap())
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
        else
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        EXPECT_TRUE(fits(label)) << label->text().toStdString();
    }
    QPushButton* button = screen->checkButton();
    EXPECT_LE(button->sizeHint().width(), button->width());
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("service_health_narrow")));
}
