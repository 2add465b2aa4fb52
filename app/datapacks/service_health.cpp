#include "datapacks/service_health.h"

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
         at(ServiceHost::danistay, "/"),
         {}},
        {QStringLiteral("TİTCK"),
         QStringLiteral("Geri çekme duyuruları ve kılavuz bağlantıları"),
         at(ServiceHost::titck, "/"),
         {}},
        {QStringLiteral("Eczacı Dergisi"),
         QStringLiteral("Eczacılık Haberleri"),
         at(ServiceHost::eczaciDergisi, "/feed/"),
         {}},
        {QStringLiteral("İzmir açık veri"),
         QStringLiteral("Nöbetçi Eczaneler (İzmir)"),
         at(ServiceHost::izmirAcikVeri, "/api/ibb/nobetcieczaneler"),
         {}},
        {QStringLiteral("Kayseri açık veri"),
         QStringLiteral("Nöbetçi Eczaneler (Kayseri)"),
         at(ServiceHost::kayseriAcikVeri, "/api/3/action/package_list"),
         {}},
    };
}

QCoro::Task<ServiceResult> probeService(ServiceProbe probe, ProbeOptions options)
{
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
