#include "datapacks/service_health.h"

#include "central/duty_pharmacy.h"
#include "core/court_sites.h"
#include "core/news_sites.h"
#include "core/service_hosts.h"
#include "core/titck_site.h"

#include <QElapsedTimer>

namespace rudo {

namespace {

const QString kSlow = QStringLiteral("Yanıt verdi ama yavaş.");
const QString kUnexpected = QStringLiteral("Yanıt geldi ama beklenen içerik yok — biçim değişmiş olabilir.");

} // namespace

bool hasCurrency(const QString& text)
{
    return text.contains(QLatin1String("<Currency")) && text.contains(QLatin1String("ForexSelling"));
}

bool hasMarketPrice(const QString& text) { return text.contains(QLatin1String("regularMarketPrice")); }

std::vector<ServiceProbe> serviceProbes()
{
    const auto at = [](ServiceHost host, const char* path) { return ServiceHosts::base(host) + QLatin1String(path); };
    return {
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
        {QStringLiteral("Eczacı Dergisi"),
         QStringLiteral("Eczacılık Haberleri"),
         NewsSites::magazineBase() + QStringLiteral("/feed"),
         {}},
        {QStringLiteral("İzmir açık veri"),
         QStringLiteral("Nöbetçi Eczaneler (İzmir)"),
         IzmirDutyProvider().endpoint(),
         {}},
        {QStringLiteral("Kayseri açık veri"),
         QStringLiteral("Nöbetçi Eczaneler (Kayseri)"),
         KayseriDutyProvider().endpoint(),
         {}},
    };
}

bool probeIsSetUp(const ServiceProbe& probe) { return !isSourceAddressUnset(probe.url); }

QCoro::Task<ServiceResult> probeService(ServiceProbe probe, ProbeOptions options)
{
    if (!probeIsSetUp(probe))
        co_return ServiceResult{ServiceStatus::notSetUp, {}, {}};
    QElapsedTimer timer;
    timer.start();
    const auto nowUs = [&] { return options.clockUs ? options.clockUs() : timer.nsecsElapsed() / 1000; };
    const qint64 start = nowUs();
    HttpGetOptions get;
    get.timeout = options.limit;
    ServiceResult result;
    try {
        const QString body = co_await httpGetText(probe.url, get);
        result.elapsed = std::chrono::microseconds(nowUs() - start);
        const bool expected = probe.validate ? probe.validate(body) : !body.isEmpty();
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
