// The service probes against a local server.
#include "central/chamber_news.h"
#include "central/chambers.h"
#include "central/news_service.h"
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "datapacks/service_health.h"
#include "service_probe_sites.h"
#include "storage/box.h"
#include "system/net_log.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace rudo;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;
using namespace std::chrono_literals;

namespace {

// An empty body leaves `chunks` empty instead of holding one empty piece, so `answer({})` is a 200
// response with no body at all.
HttpAnswer answer(QByteArray body, int status = 200)
{
    HttpAnswer a;
    a.status = status;
    if (!body.isEmpty())
        a.chunks = {std::move(body)};
    return a;
}

// A clock that reads 0 at the start and `elapsedUs` at the end of a request.
std::function<qint64()> scriptedClock(qint64 elapsedUs)
{
    // The counter sits behind a shared pointer because std::function copies what it holds: copies
    // of the options made on the way into the probe must go on counting from the same place. One
    // clock therefore serves one request. After that, each read gives `elapsedUs`, and a second
    // request would measure 0.
    auto reads = std::make_shared<int>(0);
    return [reads, elapsedUs] { return (*reads)++ == 0 ? 0 : elapsedUs; };
}

// Without `validate` the probe has no content check, so a body as short as "x" counts as a good
// answer; an empty one does not.
ServiceProbe probeAt(const QString& url, std::function<bool(const QString&)> validate = {})
{
    return ServiceProbe{QStringLiteral("Deneme"), QStringLiteral("Test"), url, std::move(validate)};
}

ServiceResult run(const ServiceProbe& probe, ProbeOptions options = {})
{
    // Waits for the coroutine to end, so the probe and any temporary the caller passed by
    // reference outlive it. The options come by value, which lets a test change and reuse its own
    // copy between runs.
    return test::runTask(probeService(probe, std::move(options)));
}

} // namespace

// The lists below run parallel to the probes, so the order of the rows is checked as well as their
// texts. The second half sends each probe to a local server and compares the paths it asks for.
TEST(ServiceHealthTest, ProbesAreTheServicesOnTheAddressesTheirFeaturesUse)
{
    const std::vector<ServiceProbe> probes = serviceProbes();
    const QStringList names{QStringLiteral("TCMB döviz kuru"),      QStringLiteral("Yahoo Finance"),
                            QStringLiteral("Danıştay Karar Arama"), QStringLiteral("TİTCK"),
                            QStringLiteral("Eczacı Dergisi"),       QStringLiteral("Google Haberler (eczacılık)"),
                            QStringLiteral("İzmir açık veri"),      QStringLiteral("Kayseri açık veri"),
                            QStringLiteral("RUDO veri sunucusu")};
    const QStringList usedBy{QStringLiteral("Yatırımlarım · döviz ve altın fiyatı"),
                             QStringLiteral("Yatırımlarım · hisse, fon ve ons altın"),
                             QStringLiteral("Eczacı Davaları · yeni karar taraması"),
                             QStringLiteral("Geri çekme duyuruları ve kılavuz bağlantıları"),
                             QStringLiteral("Eczacılık Haberleri"),
                             QStringLiteral("Eczacılık Haberleri"),
                             QStringLiteral("Nöbetçi Eczaneler (İzmir)"),
                             QStringLiteral("Nöbetçi Eczaneler (Kayseri)"),
                             QStringLiteral("Veri Paketi güncellemesi ve uygulama duyuruları")};
    // Stops the test on a mismatch, because the loop uses the probe's index for all four lists and
    // would read past their ends.
    ASSERT_EQ(probes.size(), std::size_t(names.size()));
    // The magazine's, the two municipalities' and the data server's hosts are
    // not set up in this version.
    const std::vector<bool> setUp{true, true, true, true, false, true, false, false, false};
    // Rows 0, 1, 5 and 8 look into the body: the exchange rates, the market prices, the news
    // search and the data server. The other rows carry no content check.
    const std::vector<bool> checked{true, true, false, false, false, true, false, false, true};
    for (std::size_t i = 0; i < probes.size(); ++i) {
        EXPECT_EQ(probes[i].name, names[int(i)]);
        EXPECT_EQ(probes[i].usedBy, usedBy[int(i)]);
        EXPECT_EQ(probeIsSetUp(probes[i]), setUp[i]) << probes[i].url.toStdString();
        EXPECT_EQ(bool(probes[i].validate), checked[i]) << i;
    }
    EXPECT_EQ(probes[0].url, QStringLiteral("https://www.tcmb.gov.tr/kurlar/today.xml"));
    EXPECT_EQ(probes[2].url, QStringLiteral("https://karararama.danistay.gov.tr/"));
    EXPECT_EQ(probes[3].url, QStringLiteral("https://www.titck.gov.tr/"));
    // Put together from the feature's own path constant, so a changed search path has to reach the
    // probe too.
    EXPECT_EQ(probes[5].url, QStringLiteral("https://news.google.com") + NewsService::kNewsSearchPath);

    // Each probe follows its feature's address; the path and query stay.
    LocalHttpServer server([](const HttpRequestSeen&) { return answer("x"); });
    test::pointEveryServiceAt(server.url(QStringLiteral("/")));
    QStringList targets;
    // The rows are built again here because the vector above still holds the addresses from before
    // the switch.
    for (const ServiceProbe& p : serviceProbes()) {
        EXPECT_TRUE(probeIsSetUp(p)) << p.url.toStdString();
        // The result is ignored, since "x" is not the content the checked rows look for. Only the
        // request that reaches the server matters.
        run(p);
        // Read right after each run, so the last request belongs to this probe and the list keeps
        // the order of the rows.
        targets << QString::fromUtf8(server.requests().last().target);
    }
    EXPECT_EQ(targets, (QStringList{QStringLiteral("/kurlar/today.xml"),
                                    QStringLiteral("/v8/finance/chart/GC=F?interval=1d&range=1d"), QStringLiteral("/"),
                                    QStringLiteral("/"), QStringLiteral("/feed"), NewsService::kNewsSearchPath,
                                    QStringLiteral("/api/ibb/nobetcieczaneler"), QStringLiteral("/api/kbb/eczane"),
                                    QStringLiteral("/manifest.json")}));
}

// Every feed the agenda reads has a row: the news search, the user's own feeds
// while switched on, and the chamber of the user's province. Each is tried on
// the address its feature fetches, and not at all while that is not set up.
TEST(ServiceHealthTest, EveryFeedTheAgendaReadsHasItsRow)
{
    // The settings box supplies the user's feeds and the remembered chamber feed from which the
    // rows are built; the network-log box takes the entries of the requests.
    BoxStore::init(AppPaths::documentsDir());
    BoxStore::openBox(kNetLogBox);
    BoxStore::openBox(kSettingsBox);
    // One server plays both parts: a path starting with /html gets a web page, any other path gets
    // a minimal feed.
    LocalHttpServer server([](const HttpRequestSeen& r) {
        return answer(r.target.startsWith("/html") ? "<html><body>Onay</body></html>" : "<rss><channel/></rss>");
    });
    // Returns a copy, so the row stays usable when the vector was a temporary, as in the calls
    // below that pass `serviceProbes()` directly.
    const auto rowOf = [](const std::vector<ServiceProbe>& probes, const QString& name) -> std::optional<ServiceProbe> {
        for (const ServiceProbe& p : probes)
            if (p.name == name)
                return p;
        return std::nullopt;
    };
    Record sources = Record::array();
    // This source has no "enabled" field and still gets a row: a missing field means switched on.
    // The second source is switched off explicitly and must not appear.
    sources.push_back({{"id", "u1"}, {"name", "Eczacı Gazetesi"}, {"url", server.url("/rss").toStdString()}});
    sources.push_back(
        {{"id", "u2"}, {"name", "Kapalı"}, {"url", server.url("/kapali").toStdString()}, {"enabled", false}});
    // The list is stored as JSON text inside one string record, not as a nested array.
    BoxStore::box(kSettingsBox)->put(NewsService::kSourcesKey, Record(sources.dump()));

    std::vector<ServiceProbe> probes = serviceProbes(QStringLiteral("Ankara"));
    const std::optional<ServiceProbe> own = rowOf(probes, QStringLiteral("Eczacı Gazetesi"));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->usedBy, QStringLiteral("Eczacılık Haberleri"));
    EXPECT_EQ(run(*own).status, ServiceStatus::ok);
    EXPECT_FALSE(rowOf(probes, QStringLiteral("Kapalı")));
    EXPECT_FALSE(rowOf(serviceProbes(), QStringLiteral("Ankara Eczacı Odası"))); // no province, no chamber

    // The chamber's site is not in this version's directory: said, not tried.
    const std::optional<ServiceProbe> chamber = rowOf(probes, QStringLiteral("Ankara Eczacı Odası"));
    ASSERT_TRUE(chamber);
    EXPECT_EQ(chamber->usedBy, QStringLiteral("Oda Haberleri"));
    // The row is there although it has no usable address, so the user sees that the chamber is
    // known but cannot be tried.
    EXPECT_EQ(run(*chamber).status, ServiceStatus::notSetUp);
    // A feed found before is what the news reads next.
    ChamberNewsCache found;
    found.feedUrl = server.url(QStringLiteral("/oda/feed"));
    found.fetchedAt = QDateTime::currentDateTime();
    // Stored under the key of this one chamber, again as JSON text, the way the source list is.
    BoxStore::box(kSettingsBox)
        ->put(ChamberNewsService::cacheKey(*chamberForProvince(QStringLiteral("Ankara"))),
              Record(found.toMap().dump()));
    // The rows are built anew because `chamber` was copied before the feed address was stored and
    // still has none.
    EXPECT_EQ(run(*rowOf(serviceProbes(QStringLiteral("Ankara")), QStringLiteral("Ankara Eczacı Odası"))).status,
              ServiceStatus::ok);
    EXPECT_EQ(server.requests().last().target, "/oda/feed");

    // The news search: a page that is no feed is a problem; an unset host is not tried.
    const QString search = QStringLiteral("Google Haberler (eczacılık)");
    // The search path is added behind this base, so the request target starts with /html and the
    // server answers with the page instead of the feed.
    NewsSites::setNewsSearchBase(server.url(QStringLiteral("/html")));
    const ServiceResult page = run(*rowOf(serviceProbes(), search));
    EXPECT_EQ(page.status, ServiceStatus::degraded);
    EXPECT_EQ(page.message, QStringLiteral("Yanıt geldi ama beklenen içerik yok — biçim değişmiş olabilir."));
    // The count before the last run; an unchanged count afterwards proves that the unset host
    // caused no request to this server.
    const qsizetype requests = server.requests().size();
    NewsSites::setNewsSearchBase(QStringLiteral("https://rudo.example"));
    EXPECT_EQ(run(*rowOf(serviceProbes(), search)).status, ServiceStatus::notSetUp);
    EXPECT_EQ(server.requests().size(), requests);
    BoxStore::closeAll();
}

// A service without an address (none, or the build's placeholder host) is not
// tried: no request, no network-log entry, no blame on the connection.
TEST(ServiceHealthTest, AServiceWithoutAnAddressIsNotTried)
{
    BoxStore::init(AppPaths::documentsDir());
    BoxStore::openBox(kNetLogBox);
    LocalHttpServer server([](const HttpRequestSeen&) { return answer("x"); });
    // The rows cover an empty address, paths without a host, and the placeholder host both bare
    // and with a subdomain in front. The server's port is known only at run time, so the last row
    // leaves its text empty and takes its address in the loop.
    const struct {
        const char* url;
        bool setUp;
    } cases[] = {
        {"", false},
        {"/feed", false},
        {"/api/kbb/eczane", false},
        {"https://rudo.example/feed", false},
        {"https://veri.rudo.example/api/ibb/nobetcieczaneler", false},
        {"", true}, // the local server
    };
    for (const auto& c : cases) {
        const QString url = c.setUp ? server.url(QStringLiteral("/feed")) : QString::fromUtf8(c.url);
        const ServiceResult r = run(probeAt(url));
        EXPECT_EQ(r.status, c.setUp ? ServiceStatus::ok : ServiceStatus::notSetUp) << c.url;
        // The status alone tells that a service is not set up; no message goes with it.
        EXPECT_TRUE(r.message.isEmpty()) << c.url;
    }
    // Six cases run and five of them are turned away before the fetch, which leaves one request
    // and one log entry. A log entry written before the address is examined would make the second
    // count six.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(NetLog::instance().all().size(), 1u);
    BoxStore::closeAll();
}

TEST(ServiceHealthTest, ContentChecks)
{
    // Both the USD entry and a ForexSelling element are needed; the next two lines each leave one
    // of them out. The sample is cut off before its closing tag, so the check must not insist on a
    // complete XML document.
    EXPECT_TRUE(hasCurrency(QStringLiteral("<Currency Kod=\"USD\"><ForexSelling>32,1</ForexSelling>")));
    EXPECT_FALSE(hasCurrency(QStringLiteral("<Currency Kod=\"USD\"><BanknoteSelling>")));
    EXPECT_FALSE(hasCurrency(QStringLiteral("<ForexSelling>")));
    EXPECT_TRUE(hasMarketPrice(QStringLiteral("{\"meta\":{\"regularMarketPrice\":2300.5}}")));
    EXPECT_FALSE(hasMarketPrice(QStringLiteral("{\"chart\":{\"error\":null}}")));
    // The three root elements in use for web feeds: RSS, Atom and RDF. An XML declaration may come
    // first but is not required.
    for (const char* feed : {"<?xml version=\"1.0\"?><rss version=\"2.0\">",
                             "<feed xmlns=\"http://www.w3.org/2005/Atom\">", "<rdf:RDF xmlns:rdf=\"x\">"})
        EXPECT_TRUE(isWebFeed(QString::fromUtf8(feed))) << feed;
    // A site can answer a feed address with an ordinary web page and a success status, so only the
    // body tells the two apart.
    EXPECT_FALSE(isWebFeed(QStringLiteral("<!doctype html><html><body>Devam etmeden önce</body></html>")));
    EXPECT_TRUE(isDataPackManifest(QStringLiteral(
        "{\"format\":\"rudo-data-pack-manifest\",\"version\":\"1\",\"file\":\"p.zip\",\"sha256\":\"ab\"}")));
    // Valid JSON with another format name and text that is no JSON at all both give false; neither
    // may throw.
    EXPECT_FALSE(isDataPackManifest(QStringLiteral("{\"format\":\"baska\"}")));
    EXPECT_FALSE(isDataPackManifest(QStringLiteral("<html>")));
}

// The scripted clock supplies the duration, so the border is tested to the millisecond without
// waiting. 5,000,000 µs still counts as ok and 5,001,000 µs is slow.
TEST(ServiceHealthTest, FiveSecondsIsOkOneMillisecondMoreIsSlow)
{
    LocalHttpServer server([](const HttpRequestSeen&) { return answer("<rss/>"); });
    const ServiceProbe probe = probeAt(server.url(QStringLiteral("/feed/")));
    ProbeOptions options;
    options.clockUs = scriptedClock(5'000'000);
    ServiceResult r = run(probe, options);
    EXPECT_EQ(r.status, ServiceStatus::ok);
    EXPECT_EQ(r.elapsed, 5'000'000us);
    EXPECT_TRUE(r.message.isEmpty());

    // A new clock is needed: the first one has already given its 0, so it would now return
    // 5,000,000 at both ends and measure no time.
    options.clockUs = scriptedClock(5'001'000);
    r = run(probe, options);
    EXPECT_EQ(r.status, ServiceStatus::degraded);
    EXPECT_EQ(r.message, QStringLiteral("Yanıt verdi ama yavaş."));

    // Unexpected content outweighs slowness.
    options.clockUs = scriptedClock(9'000'000);
    // Nine seconds alone would give the slow message. The `<rss/>` body holds no market price, and
    // of the two findings the content one is reported.
    r = run(probeAt(server.url(QStringLiteral("/feed/")), hasMarketPrice), options);
    EXPECT_EQ(r.message, QStringLiteral("Yanıt geldi ama beklenen içerik yok — biçim değişmiş olabilir."));
}

TEST(ServiceHealthTest, UnexpectedContentIsDegraded)
{
    LocalHttpServer server([](const HttpRequestSeen& r) {
        if (r.target == "/bos")
            return answer({});
        if (r.target == "/tam")
            return answer("<Tarih_Date><Currency Kod=\"USD\"><ForexSelling>32,1</ForexSelling></Currency>");
        // Served for any other path, /eksik included. It differs from the good answer in the price
        // element alone, so the body arrives with status 200 and contains USD but fails
        // `hasCurrency`.
        return answer("<Tarih_Date><Currency Kod=\"USD\"><BanknoteSelling>32,1</BanknoteSelling></Currency>");
    });
    const QString unexpected = QStringLiteral("Yanıt geldi ama beklenen içerik yok — biçim değişmiş olabilir.");
    ServiceResult r = run(probeAt(server.url(QStringLiteral("/eksik")), hasCurrency));
    EXPECT_EQ(r.status, ServiceStatus::degraded);
    EXPECT_EQ(r.message, unexpected);

    r = run(probeAt(server.url(QStringLiteral("/tam")), hasCurrency));
    EXPECT_EQ(r.status, ServiceStatus::ok);

    r = run(probeAt(server.url(QStringLiteral("/bos")))); // no check: an empty body
    EXPECT_EQ(r.status, ServiceStatus::degraded);
    EXPECT_EQ(r.message, unexpected);
}

// Goes through three ways to fail: an error status, no answer within the limit, and a refused
// connection. Each has its own message, and all of them must end as down rather than degraded.
TEST(ServiceHealthTest, FailuresAreDownWithTheFetchMessage)
{
    BoxStore::init(AppPaths::documentsDir());
    BoxStore::openBox(kNetLogBox);
    LocalHttpServer server([](const HttpRequestSeen& r) {
        if (r.target == "/sessiz") {
            HttpAnswer a;
            // No answer follows, so only the probe's own limit can end this request.
            a.silent = true;
            return a;
        }
        // The body is not empty, so the status code has to decide here, not the content.
        return answer("hata", 500);
    });
    ServiceResult r = run(probeAt(server.url(QStringLiteral("/500"))));
    EXPECT_EQ(r.status, ServiceStatus::down);
    EXPECT_EQ(r.message, QStringLiteral("Sunucu 500 döndürdü."));

    ProbeOptions options;
    // A short limit keeps the test quick; the elapsed time checked below must reach at least these
    // 200 ms.
    options.limit = 200ms;
    r = run(probeAt(server.url(QStringLiteral("/sessiz"))), options);
    EXPECT_EQ(r.status, ServiceStatus::down);
    EXPECT_EQ(r.message, QStringLiteral("Sunucu zamanında yanıt vermedi."));
    EXPECT_GE(r.elapsed, 200ms); // measured up to the failure

    // A closed port: bound but never listening, so no other test can take it
    // meanwhile and every connection is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zero-initialised, so the port is 0 and bind lets the system choose a free one. getsockname
    // then writes the chosen port back into the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The port is stored in network byte order and has to be turned round before it goes into the
    // address. The socket stays open until the probe has ended, which keeps the port reserved.
    const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(ntohs(address.sin_port));
    r = run(probeAt(closed));
    ::close(fd);
    EXPECT_EQ(r.status, ServiceStatus::down);
    EXPECT_EQ(r.message, QStringLiteral("İnternet bağlantısı yok ya da sunucuya ulaşılamıyor."));

    // Every probe went through the fetch helper and left its log entry.
    const std::vector<NetLogEntry> log = NetLog::instance().all();
    // One entry for each of the three runs, the refused connection included, although no server
    // ever saw that one.
    ASSERT_EQ(log.size(), 3u);
    for (const NetLogEntry& e : log) {
        EXPECT_EQ(e.job, QStringLiteral("dış kaynak"));
        EXPECT_TRUE(e.error.has_value());
    }
    BoxStore::closeAll();
}
