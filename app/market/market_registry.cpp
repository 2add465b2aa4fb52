/*
 * Asks the registered providers one after another and joins their answers into one result for the
 * screens. Each call runs through a guarded coroutine that turns an exception into an empty
 * optional, so search() and offers() skip that provider and go on. search() merges products by
 * barcode and sorts them by folded name, while offers() collects everything and hands it to
 * sortOffers(). Outbound links go back to the provider named in the offer, and clicks are appended
 * to a log in memory.
 */
#include "market/market_registry.h"

#include "core/background_tasks.h"
#include "core/safe_link.h"
#include "core/service_registry.h"
#include "core/turkish_text.h"
#include "market/sample_market_provider.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <exception>

namespace rudo {

namespace {

// The function-local static is constructed on the first call, so it does not depend on the order
// in which globals are initialised.
RegisteredService<MarketRegistry>& shared()
{
    static RegisteredService<MarketRegistry> service(QStringLiteral("MarketRegistry"));
    return service;
}

void reportFailure(const QString& providerId, const std::exception_ptr& error)
{
    qDebug().noquote() << QStringLiteral("Pazaryeri sağlayıcısı (") + providerId + QStringLiteral(") yanıt vermedi: ")
                              + exceptionLogText(error);
}

// A provider's page, or none when the provider failed (the failure goes to the
// debug output). The provider is held so that it outlives the call.
QCoro::Task<std::optional<MarketPage>> guardedSearch(std::shared_ptr<MarketProvider> provider,
                                                     std::optional<MarketCategory> category, int page, QString query)
{
    std::optional<MarketPage> result;
    std::exception_ptr error;
    try {
        // The call itself stands inside the try block too, so a provider that throws before
        // returning a task is caught as well.
        QCoro::Task<MarketPage> call = provider->search(category, page, MarketRegistry::kPageSize, query);
        MarketPage answer = co_await std::move(call);
        result = std::move(answer);
    } catch (...) {
        error = std::current_exception();
    }
    // An exception of whatever type ends here as a log line and an empty result; the caller cannot
    // tell the cause.
    if (error)
        reportFailure(provider->id(), error);
    co_return result;
}

// Works like guardedSearch(). None means the provider failed; an empty list is a valid answer from
// one that has no offers.
QCoro::Task<std::optional<std::vector<MarketOffer>>> guardedOffers(std::shared_ptr<MarketProvider> provider,
                                                                   QString barcode)
{
    std::optional<std::vector<MarketOffer>> result;
    std::exception_ptr error;
    try {
        QCoro::Task<std::vector<MarketOffer>> call = provider->offers(barcode);
        std::vector<MarketOffer> answer = co_await std::move(call);
        result = std::move(answer);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        reportFailure(provider->id(), error);
    co_return result;
}

// The product a barcode already listed keeps: its own fields, the lower of
// the two minimum prices that are set.
MarketProduct merged(const MarketProduct& a, const MarketProduct& b)
{
    MarketProduct out = a;
    if (a.minPrice && b.minPrice)
        out.minPrice = std::min(*a.minPrice, *b.minPrice);
    else if (!a.minPrice)
        out.minPrice = b.minPrice;
    return out;
}

} // namespace

MarketRegistry::MarketRegistry(std::vector<std::shared_ptr<MarketProvider>> providers)
    : m_providers(std::move(providers))
{}

MarketRegistry& MarketRegistry::instance()
{
    // The factory runs when the shared service has no registry yet, and the default one holds just
    // the sample provider.
    return shared().get([] { return new MarketRegistry({std::make_shared<SampleMarketProvider>()}); });
}

void MarketRegistry::setInstanceForTests(std::unique_ptr<MarketRegistry> registry)
{
    shared().set(std::move(registry));
}

QCoro::Task<MarketPage> MarketRegistry::search(std::optional<MarketCategory> category, int page, QString query)
{
    // A copy: the registry may go while a provider is being waited for.
    const std::vector<std::shared_ptr<MarketProvider>> providers = m_providers;
    std::vector<MarketProduct> products;
    // Maps a barcode to its place in products. Places stay valid because products only grows at
    // the end until the loop is over.
    QHash<QString, std::size_t> byBarcode;
    bool hasMore = false;
    // Providers are awaited in turn, not in parallel, so the waiting times add up, and
    // registration order decides whose fields a merged product keeps.
    for (const std::shared_ptr<MarketProvider>& provider : providers) {
        QCoro::Task<std::optional<MarketPage>> call = guardedSearch(provider, category, page, query);
        std::optional<MarketPage> answer = co_await std::move(call);
        if (!answer)
            continue;
        // Each provider gets the same page number, so one provider with a further page is enough
        // to go on. The joined page can hold more than kPageSize products, up to 40 from two
        // providers.
        hasMore = hasMore || answer->hasMore;
        for (MarketProduct& product : answer->products) {
            const auto same = byBarcode.constFind(product.barcode);
            if (same == byBarcode.cend()) {
                byBarcode.insert(product.barcode, products.size());
                products.push_back(std::move(product));
            } else {
                // The product listed first keeps its place and fields; only its minimum price can
                // change, for example from 425 to 398.
                products[*same] = merged(products[*same], product);
            }
        }
    }
    // The folded name is computed once per product and kept beside it for the sort. Moving p in
    // the same call is fine, as the name is read before the pair is constructed.
    std::vector<std::pair<QString, MarketProduct>> keyed;
    keyed.reserve(products.size());
    for (MarketProduct& p : products)
        keyed.emplace_back(foldSearch(p.name), std::move(p));
    // QString compares by UTF-16 code units.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    MarketPage out;
    out.hasMore = hasMore;
    out.products.reserve(keyed.size());
    for (auto& [key, p] : keyed)
        out.products.push_back(std::move(p));
    co_return out;
}

QCoro::Task<std::vector<MarketOffer>> MarketRegistry::offers(QString barcode)
{
    // Copied for the same reason as in search(): the loop must not touch members after a wait.
    const std::vector<std::shared_ptr<MarketProvider>> providers = m_providers;
    std::vector<MarketOffer> all;
    for (const std::shared_ptr<MarketProvider>& provider : providers) {
        QCoro::Task<std::optional<std::vector<MarketOffer>>> call = guardedOffers(provider, barcode);
        std::optional<std::vector<MarketOffer>> answer = co_await std::move(call);
        if (answer)
            all.insert(all.end(), answer->begin(), answer->end());
    }
    std::vector<MarketOffer> sorted = sortOffers(all);
    co_return sorted;
}

std::vector<MarketOffer> MarketRegistry::sortOffers(const std::vector<MarketOffer>& offers)
{
    std::vector<MarketOffer> out = offers;
    // Limited stock ranks with in-stock offers. Prices of 536, 505 (out of stock) and 519.90 come
    // out as 519.90, 536, 505. Offers equal in all three keys keep their provider order.
    std::stable_sort(out.begin(), out.end(), [](const MarketOffer& a, const MarketOffer& b) {
        const bool aIn = isMarketAvailable(a.availability);
        const bool bIn = isMarketAvailable(b.availability);
        if (aIn != bIn)
            return aIn;
        if (a.unitPrice != b.unitPrice)
            return a.unitPrice < b.unitPrice;
        return a.seller < b.seller;
    });
    return out;
}

std::optional<QUrl> MarketRegistry::outboundLink(const MarketOffer& offer) const
{
    const MarketProvider* p = provider(offer.providerId);
    if (!p)
        return std::nullopt;
    // The provider's address is passed on only if safeHttpLink() returns one; an unknown provider,
    // a missing address and a refused one all end as none.
    const std::optional<QString> link = safeHttpLink(p->offerUrl(offer));
    if (!link)
        return std::nullopt;
    return QUrl(*link);
}

void MarketRegistry::recordClick(const MarketOffer& offer)
{
    // The time is taken here, so this should be called at the moment of the click.
    m_clickLog.entries.push_back({QDateTime::currentDateTime(), offer.barcode, offer.providerId});
}

bool MarketRegistry::onlySample() const
{
    return std::all_of(m_providers.begin(), m_providers.end(), [](const auto& p) { return p->isSample(); });
}

// The pointer is borrowed from m_providers: the registry keeps ownership, so it must not be
// deleted by the caller.
MarketProvider* MarketRegistry::provider(const QString& id) const
{
    for (const auto& p : m_providers)
        if (p->id() == id)
            return p.get();
    return nullptr;
}

} // namespace rudo
