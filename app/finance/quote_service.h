#pragma once
// Public market prices for the investments: a share or fund price from the
// stock-chart service, currency rates from the central bank's daily bulletin
// and a gram-gold price from the two. The one instance for the run keeps the
// last bulletin for 30 minutes; failures are never cached. Every request goes
// through the fetch helper (20 s limit, its size cap and network log) to the
// base addresses of ServiceHosts; only https is used, plain http only for the
// loopback host (tests).
#include "finance/market_quotes.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <map>
#include <optional>

namespace rudo {

// The bulletin: its date (none when the document has none) and code → lira.
struct TcmbBulletin {
    std::optional<QDateTime> bulletin;
    std::map<QString, double> rates;
};

class QuoteService {
public:
    static constexpr int kCacheSeconds = 30 * 60;
    static constexpr double kGramsPerTroyOunce = 31.1034768;

    static QuoteService& instance();

    // The last price of a chart symbol: trimmed and upper-cased, ".IS" added
    // when it holds neither "." nor "=" (a bare ticker is an Istanbul listing).
    // "Sembol boş." for a blank symbol, without a request.
    QCoro::Task<MarketQuote> stock(QString symbol);
    // One unit of the currency in lira, dated by the bulletin (now without a
    // date). 'TCMB bülteninde "<code as given>" kuru yok.' when it is not listed.
    QCoro::Task<MarketQuote> currency(QString code);
    // One gram of gold in lira: the ounce price of "GC=F" times the dollar rate,
    // divided by 31.1034768; dated by the gold quote. The requests run one
    // after the other, and a failing first ends it.
    QCoro::Task<MarketQuote> gramGold();
    // The bulletin, from the cache when fetched less than 30 minutes ago.
    // "TCMB bülteni okunamadı (biçim değişmiş olabilir)." when it lists no rate.
    QCoro::Task<TcmbBulletin> tcmbRates();

    // The chart request's address for a symbol as the caller passed it.
    static QString chartAddress(const QString& symbol);
    static QString bulletinAddress();

private:
    // GET as text through the fetch helper, https only (HttpFetchException).
    static QCoro::Task<QString> get(QString address);

    struct CacheEntry {
        QDateTime fetchedAt;
        TcmbBulletin bulletin;
    };
    std::optional<CacheEntry> m_cache;
};

} // namespace rudo
