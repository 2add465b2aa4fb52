/*
 * Reprices holdings from fetched quotes, one at a time. Each holding is first classed by its
 * quantity, kind and symbol; one that gets a class has a quote fetched, and the repository then
 * receives price times quantity. Fetching and saving are caught separately, so a failure becomes a
 * line in the result and the loop moves on. A second function turns that result into one sentence
 * for the user.
 */
#include "finance/price_refresh.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "finance/investment_repository.h"
#include "finance/quote_service.h"
#include "system/http_fetch.h"

#include <optional>

namespace rudo {
namespace {

enum class QuoteKind { none, gold, currency, stock };

QuoteKind quoteKindOf(const Investment& i, QString* symbol)
{
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // amounts. The symbol is filled only past this point.
    if (!i.quantity || !(*i.quantity > 0))
        return QuoteKind::none;
    *symbol = i.symbol.value_or(QString()).trimmed();
    switch (i.kind) {
    case InvestmentKind::altin:
        return QuoteKind::gold;
    case InvestmentKind::doviz:
        return symbol->isEmpty() ? QuoteKind::none : QuoteKind::currency;
    case InvestmentKind::hisse:
    case InvestmentKind::fon:
        return symbol->isEmpty() ? QuoteKind::none : QuoteKind::stock;
    default:
        return QuoteKind::none;
    }
}

// The symbol is taken by value because the coroutine can suspend, and a reference might outlive
// the caller's string. QuoteKind::none must be filtered out beforehand, as it would fall through
// to the stock request.
QCoro::Task<MarketQuote> quoteFor(QuoteKind kind, QString symbol)
{
    QuoteService& service = QuoteService::instance();
    if (kind == QuoteKind::gold) {
        const MarketQuote q = co_await service.gramGold();
        co_return q;
    }
    if (kind == QuoteKind::currency) {
        const MarketQuote q = co_await service.currency(symbol);
        co_return q;
    }
    const MarketQuote q = co_await service.stock(symbol);
    co_return q;
}

} // namespace

QCoro::Task<PriceRefreshResult> refreshInvestmentPrices(std::vector<Investment> investments)
{
    PriceRefreshResult result;
    const InvestmentRepository repository;
    for (Investment& investment : investments) {
        QString symbol;
        const QuoteKind kind = quoteKindOf(investment, &symbol);
        if (kind == QuoteKind::none)
            continue;
        const QString prefix = investment.title + QStringLiteral(": ");
        // The optional stays empty when the request throws, which is how the code after the try
        // block recognises a failure.
        std::optional<MarketQuote> quote;
        QString failure;
        try {
            QCoro::Task<MarketQuote> request = quoteFor(kind, symbol);
            quote = co_await std::move(request);
        } catch (const AppError& e) {
            // QuoteException, HttpFetchException and the rest of the app's errors.
            failure = e.message();
        } catch (...) {
            // The text has to be taken inside the handler, where current_exception() still refers
            // to this error.
            failure = exceptionText(std::current_exception());
        }
        if (!quote) {
            result.failures << prefix + maskHomeDir(failure);
            continue;
        }
        try {
            // Reading the quantity unchecked relies on quoteKindOf, which gives a kind other than
            // none only for a quantity above 0. For example, 10 units at 42.5 are written as 425.
            // The counter rises only after the write has returned.
            repository.revalue(investment, quote->time, quote->price * *investment.quantity);
            ++result.updated;
        } catch (...) {
            result.failures << prefix + QStringLiteral("Kaydedilemedi: ")
                                   + maskHomeDir(exceptionText(std::current_exception()));
        }
    }
    co_return result;
}

QString priceRefreshMessage(const PriceRefreshResult& result)
{
    if (result.updated == 0 && result.failures.isEmpty())
        return QStringLiteral("Güncellenecek varlık yok: fiyat çekmek için miktar ve sembol gerekir.");
    // The second number covers failed saves as well as failed quotes: 3 updated and 1 failed reads
    // "3 varlık güncellendi, 1 tanesi alınamadı.".
    QString text = QString::number(result.updated) + QStringLiteral(" varlık güncellendi");
    if (!result.failures.isEmpty())
        text += QStringLiteral(", ") + QString::number(result.failures.size()) + QStringLiteral(" tanesi alınamadı");
    return text + QLatin1Char('.');
}

} // namespace rudo
