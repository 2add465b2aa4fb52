/*
 * Builds the list of outside addresses the application reads from and tries one of them at a time.
 * serviceProbes() pairs an address with a label and, where there is one, a test of the answer's
 * text. probeService() takes such a pair, leaves it alone when no address is set up, and otherwise
 * turns the body, the time taken or the exception into one ServiceResult. The tests look for
 * marker words or run the manifest parser, which separates a changed format from an unreachable
 * service. Probes share no state, so they can run in any order.
 */
#include "datapacks/service_health.h"

#include "central/chamber_news.h"
#include "central/chambers.h"
#include "central/duty_pharmacy.h"
#include "central/news_service.h"
#include "core/court_sites.h"
#include "core/data_site.h"
#include "core/news_sites.h"
#include "core/safe_link.h"
#include "core/service_hosts.h"
#include "core/titck_site.h"
#include "datapacks/data_pack_core.h"

#include <QElapsedTimer>

#include <algorithm>

namespace rudo {

namespace {

const QString kSlow = QStringLiteral("Yanıt verdi ama yavaş.");
const QString kUnexpected = QStringLiteral("Yanıt geldi ama beklenen içerik yok — biçim değişmiş olabilir.");
const QString kMagazine = QStringLiteral("Eczacı Dergisi");
const QString kNewsUsedBy = QStringLiteral("Eczacılık Haberleri");

// The name, made unique among the probes so far (the screen keeps results by name).
QString freeName(const std::vector<ServiceProbe>& probes, const QString& name)
{
    // The names are searched again for every candidate, so a number already in use is passed over:
    // with "A" and "A (2)" in the list, another "A" becomes "A (3)". An unused name comes back
    // unchanged.
    const auto taken = [&](const QString& n) {
        return std::any_of(probes.begin(), probes.end(), [&](const ServiceProbe& p) { return p.name == n; });
    };
    QString free = name;
    for (int n = 2; taken(free); ++n)
        free = name + QStringLiteral(" (%1)").arg(n);
    return free;
}

// The chamber's news: the feed found last time, else its site (the news
// search tries the conventional feed paths below it); no address without a
// site in the directory.
ServiceProbe chamberProbe(const Chamber& chamber)
{
    const QString usedBy = QStringLiteral("Oda Haberleri");
    // A known feed must answer as a feed, while the plain site has no test and passes with any
    // non-empty page. A website that safeHttpLink() does not accept leaves the address empty,
    // which probeService() reports as not set up.
    const std::optional<ChamberNewsCache> cache = ChamberNewsService::instance().cached(chamber);
    if (cache && cache->feedUrl)
        return {chamber.name, usedBy, *cache->feedUrl, isWebFeed};
    return {chamber.name, usedBy, safeHttpLink(chamber.website).value_or(QString()), {}};
}

} // namespace

bool hasCurrency(const QString& text)
{
    // Both markers are required, in this exact case. The tag is matched without its closing
    // bracket, so attributes may follow the name.
    return text.contains(QLatin1String("<Currency")) && text.contains(QLatin1String("ForexSelling"));
}

bool hasMarketPrice(const QString& text) { return text.contains(QLatin1String("regularMarketPrice")); }

bool isWebFeed(const QString& text)
{
    // One root element is enough: RSS 2.0, Atom, or the RDF root used by RSS 1.0.
    return text.contains(QLatin1String("<rss")) || text.contains(QLatin1String("<feed"))
           || text.contains(QLatin1String("<rdf:RDF"));
}

bool isDataPackManifest(const QString& text)
{
    // Only whether the parser throws counts; the parsed manifest is dropped. An exception leaving
    // this function would reach the handlers in probeService() and show a server that did answer
    // as down instead of degraded.
    try {
        DataPackManifest::parse(text);
        return true;
    } catch (...) {
        return false;
    }
}

std::vector<ServiceProbe> serviceProbes(const std::optional<QString>& province)
{
    const auto at = [](ServiceHost host, const char* path) { return ServiceHosts::base(host) + QLatin1String(path); };
    // These fixed entries keep their labels; feeds and the chamber added below are numbered when
    // they clash. The magazine is already here, so the feed loop leaves out the built-in source of
    // that name, but a user's own feed with the same name stays.
    std::vector<ServiceProbe> probes{
        {QStringLiteral("TCMB döviz kuru"), QStringLiteral("Yatırımlarım · döviz ve altın fiyatı"),
         at(ServiceHost::tcmb, "/kurlar/today.xml"), hasCurrency},
        {QStringLiteral("Yahoo Finance"), QStringLiteral("Yatırımlarım · hisse, fon ve ons altın"),
         at(ServiceHost::yahooFinance, "/v8/finance/chart/GC=F?interval=1d&range=1d"), hasMarketPrice},
        {QStringLiteral("Danıştay Karar Arama"),
         QStringLiteral("Eczacı Davaları · yeni karar taraması"),
         CourtSites::decisionSearch() + QStringLiteral("/"),
         {}},
        {QStringLiteral("TİTCK"),
         QStringLiteral("Geri çekme duyuruları ve kılavuz bağlantıları"),
         TitckSite::base() + QStringLiteral("/"),
         {}},
        // The news feed's own address: none while the magazine's host is not set.
        {kMagazine, kNewsUsedBy, NewsSites::magazineBase() + QStringLiteral("/feed"), {}},
    };
    // The other feeds the news list reads, each on the address it fetches.
    for (const NewsSource& source : NewsService::instance().sources())
        if (source.enabled && !(source.builtin && source.name == kMagazine))
            probes.push_back({freeName(probes, source.name), kNewsUsedBy, source.url, isWebFeed});
    if (const std::optional<Chamber> chamber = chamberForProvince(province)) {
        ServiceProbe probe = chamberProbe(*chamber);
        probe.name = freeName(probes, probe.name);
        probes.push_back(std::move(probe));
    }
    // The provider is created just to ask for its address. Without a test, any non-empty answer
    // passes.
    probes.push_back({QStringLiteral("İzmir açık veri"),
                      QStringLiteral("Nöbetçi Eczaneler (İzmir)"),
                      IzmirDutyProvider().endpoint(),
                      {}});
    probes.push_back({QStringLiteral("Kayseri açık veri"),
                      QStringLiteral("Nöbetçi Eczaneler (Kayseri)"),
                      KayseriDutyProvider().endpoint(),
                      {}});
    // The manifest the data-pack screen checks; its notices feed the home page's bands.
    probes.push_back({QStringLiteral("RUDO veri sunucusu"),
                      QStringLiteral("Veri Paketi güncellemesi ve uygulama duyuruları"), DataSite::builtInManifestUrl(),
                      isDataPackManifest});
    return probes;
}

bool probeIsSetUp(const ServiceProbe& probe) { return !isSourceAddressUnset(probe.url); }

// Both arguments are taken by value because the coroutine still uses them after the await, when
// the caller's objects may be gone.
QCoro::Task<ServiceResult> probeService(ServiceProbe probe, ProbeOptions options)
{
    if (!probeIsSetUp(probe))
        co_return ServiceResult{ServiceStatus::notSetUp, {}, {}};
    QElapsedTimer timer;
    timer.start();
    // One clock serves both readings, so their difference is meaningful; nanoseconds are divided
    // by 1000 to match the microseconds of clockUs.
    const auto nowUs = [&] { return options.clockUs ? options.clockUs() : timer.nsecsElapsed() / 1000; };
    const qint64 start = nowUs();
    HttpGetOptions get;
    get.timeout = options.limit;
    ServiceResult result;
    try {
        const QString body = co_await httpGetText(probe.url, get);
        // Read before the test runs, so the time spent parsing a large body does not make the
        // service look slow.
        result.elapsed = std::chrono::microseconds(nowUs() - start);
        const bool expected = probe.validate ? probe.validate(body) : !body.isEmpty();
        // Wrong content outranks slowness: an unexpected answer after 6 seconds gets the content
        // message. Exactly 5,000,000 microseconds is still ok, 5,000,001 is degraded.
        if (!expected) {
            result.status = ServiceStatus::degraded;
            result.message = kUnexpected;
        } else if (result.elapsed > ProbeOptions::kSlowAfter) {
            result.status = ServiceStatus::degraded;
            result.message = kSlow;
        } else {
            result.status = ServiceStatus::ok;
        }
    } catch (const AppError& e) {
        result.elapsed = std::chrono::microseconds(nowUs() - start);
        result.status = ServiceStatus::down;
        result.message = e.message();
    } catch (const std::exception& e) {
        result.elapsed = std::chrono::microseconds(nowUs() - start);
        result.status = ServiceStatus::down;
        result.message = QString::fromUtf8(e.what());
    }
    co_return result;
}

} // namespace rudo
