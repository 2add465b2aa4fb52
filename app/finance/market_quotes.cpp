/*
 * Turns two kinds of downloaded text into prices: a JSON chart answer into one quote, and an
 * exchange-rate bulletin into a table of rates and a date. The chart parser checks each level
 * before it reads the next and throws a QuoteException at the first thing that does not fit. The
 * bulletin parsers work by pattern matching and do not throw such errors: an unusable block is
 * skipped, and an unusable date gives an empty result.
 */
#include "finance/market_quotes.h"

#include "core/record.h"

#include <QRegularExpression>

#include <cmath>

namespace rudo {
namespace {

const QString kFormatChanged = QStringLiteral("Fiyat yanıtı okunamadı (biçim değişmiş olabilir).");

// The text form of an error member: a text as it stands, anything else as JSON.
QString errorText(const Record& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// The first element matched whose content is digits, dots and commas (white
// space around it allowed), read with commas as points.
std::optional<double> bulletinNumber(const QString& block, const QRegularExpression& element)
{
    const QRegularExpressionMatch m = element.match(block);
    if (!m.hasMatch())
        return std::nullopt;
    QString text = m.captured(1);
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

MarketQuote parseChartQuote(const QString& body, const QDateTime& now)
{
    // With exceptions switched off, malformed text gives a discarded value, which is not an
    // object, so it ends in the same error as valid JSON of another shape.
    const Record root = Record::parse(body.toStdString(), nullptr, false);
    if (!root.is_object())
        throw QuoteException(QStringLiteral("Fiyat servisi beklenmeyen yanıt verdi."));
    const auto chart = root.find("chart");
    const bool chartIsObject = chart != root.end() && chart->is_object();
    if (chartIsObject) {
        const auto error = chart->find("error");
        if (error != chart->end() && !error->is_null())
            throw QuoteException(QStringLiteral("Fiyat alınamadı: ") + errorText(*error));
    }
    const Record* result = nullptr;
    if (chartIsObject) {
        const auto it = chart->find("result");
        if (it != chart->end())
            result = &*it;
    }
    if (!result || !result->is_array() || result->empty())
        throw QuoteException(QStringLiteral("Fiyat bulunamadı (sembol yanlış olabilir)."));
    const Record& first = result->front();
    if (!first.is_object())
        throw QuoteException(kFormatChanged);
    const auto meta = first.find("meta");
    if (meta == first.end() || !meta->is_object())
        throw QuoteException(kFormatChanged);
    const auto price = meta->find("regularMarketPrice");
    // The type test comes before the read, since get would throw a JSON error instead of a
    // QuoteException for a text.
    if (price == meta->end() || !price->is_number() || !(price->get<double>() > 0))
        throw QuoteException(QStringLiteral("Geçerli bir fiyat gelmedi."));
    MarketQuote quote{price->get<double>(), now};
    const auto time = meta->find("regularMarketTime");
    if (time != meta->end() && !time->is_null()) {
        if (!time->is_number())
            throw QuoteException(kFormatChanged);
        // The range is checked on the double because converting one that does not fit into qint64
        // is undefined behaviour.
        const double seconds = std::trunc(time->get<double>());
        // Beyond what a date can hold: a broken answer.
        if (!std::isfinite(seconds) || std::abs(seconds) > 1e13)
            throw QuoteException(kFormatChanged);
        quote.time = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds)).toLocalTime();
    }
    return quote;
}

std::map<QString, double> parseTcmbRates(const QString& document)
{
    // The dot has to match line breaks, as a block spans several lines, and the lazy body stops at
    // the first closing tag so that one match cannot swallow the next currency.
    static const QRegularExpression block(
        QStringLiteral("<Currency\\b[^>]*?\\bKod=\"([A-Z]{3})\"[^>]*>(.*?)</Currency\\s*>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression unit(QStringLiteral("<Unit>\\s*([0-9.,]+)\\s*</Unit>"));
    static const QRegularExpression selling(QStringLiteral("<ForexSelling>\\s*([0-9.,]+)\\s*</ForexSelling>"));
    std::map<QString, double> rates;
    auto it = block.globalMatch(document);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString body = m.captured(2);
        const std::optional<double> rate = bulletinNumber(body, selling);
        if (!rate)
            continue;
        // A currency quoted at 25 lira for a unit of 100 is stored as 0.25. The division needs
        // perUnit above 0, which the next test ensures.
        const double perUnit = bulletinNumber(body, unit).value_or(1.0);
        if (*rate > 0 && perUnit > 0)
            rates[m.captured(1)] = *rate / perUnit;
    }
    return rates;
}

std::optional<QDateTime> parseTcmbDate(const QString& document)
{
    static const QRegularExpression tarih(QStringLiteral("\\bTarih=\"(\\d{2})\\.(\\d{2})\\.(\\d{4})\""));
    const QRegularExpressionMatch m = tarih.match(document);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the digit count, so a date such as 31.02.2025 gets this far and is
    // turned down by isValid.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date.startOfDay();
}

} // namespace rudo
