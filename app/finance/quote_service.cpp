/*
 * Turns web answers into market quotes. Chart and bulletin requests share one checked GET; a chart
 * answer is parsed on arrival, while the bulletin is parsed through runHeavy and kept in the
 * instance, so currency lookups close together share one download. Gram gold combines the two
 * sources, a chart quote and the dollar rate. The cached bulletin is the only state the instance
 * holds.
 */
#include "finance/quote_service.h"

#include "core/run_heavy.h"
#include "core/service_hosts.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "system/http_fetch.h"

#include <QUrl>

namespace rudo {
namespace {

RegisteredService<QuoteService>& holder()
{
    // A function-local static is built on first use, so it does not depend on the initialisation
    // order of globals in other files.
    static RegisteredService<QuoteService> h(QStringLiteral("QuoteService"));
    return h;
}

// The symbol as the chart service knows it; empty when blank.
QString chartSymbol(const QString& symbol)
{
    // QString::toUpper() ignores the locale, so "i" becomes "I" and not the Turkish dotted
    // capital. " thyao " gives "THYAO.IS", while "GC=F" stays as it is.
    QString s = symbol.trimmed().toUpper();
    if (!s.isEmpty() && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('=')))
        s += QStringLiteral(".IS");
    return s;
}

// The rates and date of a bulletin's text.
TcmbBulletin parseBulletin(QString document)
{
    TcmbBulletin bulletin;
    bulletin.rates = parseTcmbRates(document);
    bulletin.bulletin = parseTcmbDate(document);
    return bulletin;
}

} // namespace

QuoteService& QuoteService::instance()
{
    return holder().get([] { return new QuoteService; });
}

QString QuoteService::chartAddress(const QString& symbol)
{
    // The symbol is normalised here, so callers pass it raw; an already normalised one comes out
    // the same. Encoding turns "GC=F" into "GC%3DF" and keeps a slash or question mark in a symbol
    // from changing the path or query.
    return ServiceHosts::base(ServiceHost::yahooFinance) + QStringLiteral("/v8/finance/chart/")
           + QString::fromLatin1(QUrl::toPercentEncoding(chartSymbol(symbol)))
           + QStringLiteral("?interval=1d&range=1d");
}

QString QuoteService::bulletinAddress()
{
    return ServiceHosts::base(ServiceHost::tcmb) + QStringLiteral("/kurlar/today.xml");
}

QCoro::Task<QString> QuoteService::get(QString address)
{
    // Plain http only to the loopback host (tests); refused before any request.
    // parseHttpUri's own https message names data packs, so the check is made here.
    const QUrl checked = parseHttpUri(address);
    if (checked.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 && !isLoopbackHost(checked.host()))
        throw HttpFetchException(QStringLiteral("Fiyat servisinin adresi https olmalı."));
    HttpGetOptions options;
    options.timeout = std::chrono::seconds(20);
    // The request uses the parsed URL that passed the check above, not the original string.
    const QString text = co_await httpGetText(checked.toString(QUrl::FullyEncoded), options);
    co_return text;
}

QCoro::Task<MarketQuote> QuoteService::stock(QString symbol)
{
    // Tested on the normalised form, so a symbol of spaces is refused before an address without a
    // symbol is built.
    if (chartSymbol(symbol).isEmpty())
        throw QuoteException(QStringLiteral("Sembol boş."));
    const QString address = chartAddress(symbol);
    const QString body = co_await get(address);
    const QDateTime now = TrClock::now();
    co_return parseChartQuote(body, now);
}

QCoro::Task<TcmbBulletin> QuoteService::tcmbRates()
{
    const QDateTime now = TrClock::now();
    // Both tests are needed: after the clock is set back, the age is negative and would pass the
    // first one. A bulletin fetched at 10:00 serves until just before 10:30.
    if (m_cache && m_cache->fetchedAt.secsTo(now) < kCacheSeconds && m_cache->fetchedAt <= now) {
        const TcmbBulletin cached = m_cache->bulletin;
        co_return cached;
    }
    const QString address = bulletinAddress();
    QString document = co_await get(address);
    // Off the GUI thread: the downloaded text can be large or hostile.
    auto parsing = runHeavy(&parseBulletin, std::move(document), true);
    TcmbBulletin fresh = co_await std::move(parsing);
    // Throwing before the assignment keeps a bulletin without rates out of the cache.
    if (fresh.rates.empty())
        throw QuoteException(QStringLiteral("TCMB bülteni okunamadı (biçim değişmiş olabilir)."));
    // The time is read again, so the 30 minutes start after the download and parsing, not before
    // them.
    m_cache = CacheEntry{TrClock::now(), fresh};
    co_return fresh;
}

QCoro::Task<MarketQuote> QuoteService::currency(QString code)
{
    const TcmbBulletin bulletin = co_await tcmbRates();
    // The code is upper-cased but not trimmed here; refreshInvestmentPrices passes it already
    // trimmed.
    const auto it = bulletin.rates.find(code.toUpper());
    if (it == bulletin.rates.end())
        throw QuoteException(QStringLiteral("TCMB bülteninde \"") + code + QStringLiteral("\" kuru yok."));
    const QDateTime time = bulletin.bulletin.value_or(TrClock::now());
    co_return MarketQuote{it->second, time};
}

QCoro::Task<MarketQuote> QuoteService::gramGold()
{
    const QString goldSymbol = QStringLiteral("GC=F");
    const MarketQuote ounce = co_await stock(goldSymbol);
    const QString dollar = QStringLiteral("USD");
    const MarketQuote usd = co_await currency(dollar);
    // The negated form refuses NaN as well as zero and negative prices.
    if (!(ounce.price > 0) || !(usd.price > 0))
        throw QuoteException(QStringLiteral("Altın fiyatı için ons fiyatı ve dolar kuru gerekir."));
    // For example, an ounce at 3110.34768 dollars is 100 dollars a gram, and at 40 lira to the
    // dollar the result is 4000 lira.
    co_return MarketQuote{ounce.price * usd.price / kGramsPerTroyOunce, ounce.time};
}

} // namespace rudo
