#include "datapacks/service_health.h"

#include "core/service_registry.h"

#include <QElapsedTimer>
#include <array>

namespace rudo {

namespace {

constexpr std::size_t kHostCount = 7;

std::size_t indexOf(ServiceHost host) { return static_cast<std::size_t>(host); }

std::array<QString, kHostCount>& overrides()
{
    static std::array<QString, kHostCount> values;
    return values;
}

const QString kSlow = QStringLiteral("Yanıt verdi ama yavaş.");
const QString kUnexpected = QStringLiteral("Yanıt geldi ama beklenen içerik yok — biçim değişmiş olabilir.");

} // namespace

QString ServiceHosts::defaultBase(ServiceHost host)
{
    switch (host) {
    case ServiceHost::tcmb:
        return QStringLiteral("https://www.tcmb.gov.tr");
    case ServiceHost::yahooFinance:
        return QStringLiteral("https://query1.finance.yahoo.com");
    case ServiceHost::danistay:
        return QStringLiteral("https://karararama.danistay.gov.tr");
    case ServiceHost::titck:
        return QStringLiteral("https://www.titck.gov.tr");
    case ServiceHost::eczaciDergisi:
        return QStringLiteral("https://www.eczacidergisi.com");
    case ServiceHost::izmirAcikVeri:
        return QStringLiteral("https://openapi.izmir.bel.tr");
    case ServiceHost::kayseriAcikVeri:
        return QStringLiteral("https://acikveri.kayseri.bel.tr");
    }
    return {};
}

QString ServiceHosts::base(ServiceHost host)
{
    QString b = overrides()[indexOf(host)];
    if (b.isEmpty())
        b = defaultBase(host);
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

void ServiceHosts::setBase(ServiceHost host, const QString& base)
{
    ServiceRegistry::add(QStringLiteral("ServiceHosts"), [] { overrides().fill(QString()); });
    overrides()[indexOf(host)] = base.trimmed();
}

bool _hasCurrency(const QString& text)
{
    return text.contains(QLatin1String("<Currency")) && text.contains(QLatin1String("ForexSelling"));
}

bool _hasMarketPrice(const QString& text) { return text.contains(QLatin1String("regularMarketPrice")); }

std::vector<ServiceProbe> serviceProbes()
{
    const auto at = [](ServiceHost host, const char* path) { return ServiceHosts::base(host) + QLatin1String(path); };
    return {
        {QStringLiteral("TCMB döviz kuru"), QStringLiteral("Yatırımlarım · döviz ve altın fiyatı"),
         at(ServiceHost::tcmb, "/kurlar/today.xml"), _hasCurrency},
        {QStringLiteral("Yahoo Finance"), QStringLiteral("Yatırımlarım · hisse, fon ve ons altın"),
         at(ServiceHost::yahooFinance, "/v8/finance/chart/GC=F?interval=1d&range=1d"), _hasMarketPrice},
        {QStringLiteral("Danıştay Karar Arama"), QStringLiteral("Eczacı Davaları · yeni karar taraması"),
         at(ServiceHost::danistay, "/"), {}},
        {QStringLiteral("TİTCK"), QStringLiteral("Geri çekme duyuruları ve kılavuz bağlantıları"),
         at(ServiceHost::titck, "/"), {}},
        {QStringLiteral("Eczacı Dergisi"), QStringLiteral("Eczacılık Haberleri"), at(ServiceHost::eczaciDergisi, "/feed/"),
         {}},
        {QStringLiteral("İzmir açık veri"), QStringLiteral("Nöbetçi Eczaneler (İzmir)"),
         at(ServiceHost::izmirAcikVeri, "/api/ibb/nobetcieczaneler"), {}},
        {QStringLiteral("Kayseri açık veri"), QStringLiteral("Nöbetçi Eczaneler (Kayseri)"),
         at(ServiceHost::kayseriAcikVeri, "/api/3/action/package_list"), {}},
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
