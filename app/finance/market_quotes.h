#pragma once
// Market quotes and the parsers of the two public answers they come from: the
// stock-chart JSON service and the central bank's daily exchange-rate bulletin.
// Pure functions; the requests are QuoteService's.
#include "core/app_errors.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>

namespace rudo {

// A price and the moment it refers to: a share or fund price as the chart
// service gives it, currency rates and the gram-gold price in lira.
struct MarketQuote {
    double price = 0;
    QDateTime time;
};

// A quote that could not be had; its Turkish message is shown as it stands.
class QuoteException : public AppError {
public:
    using AppError::AppError;
};

// The price of a chart answer: chart.result[0].meta.regularMarketPrice (it
// must be above 0), dated by regularMarketTime (seconds since the epoch,
// fractions cut off), or `now` without one. Throws QuoteException:
// "Fiyat servisi beklenmeyen yanıt verdi." (not a JSON object), "Fiyat
// alınamadı: <error>" (a non-null chart.error, even beside a result), "Fiyat
// bulunamadı (sembol yanlış olabilir)." (no result or an empty one), "Fiyat
// yanıtı okunamadı (biçim değişmiş olabilir)." (no meta object, or a member of
// an unexpected type), "Geçerli bir fiyat gelmedi." (no price, one that is no
// number or not above 0).
MarketQuote parseChartQuote(const QString& body, const QDateTime& now);

// The bulletin's rates, read as text: each <Currency … Kod="XXX"> block up to
// its closing tag gives ForexSelling / Unit (a missing or unreadable unit
// counts 1; commas read as points); blocks without a readable selling rate, or
// with a rate or unit not above 0, are left out; a later block of a code
// replaces an earlier one. Code → lira for one unit.
std::map<QString, double> parseTcmbRates(const QString& document);
// The first Tarih="DD.MM.YYYY" attribute as local midnight; none without one.
std::optional<QDateTime> parseTcmbDate(const QString& document);

} // namespace rudo
