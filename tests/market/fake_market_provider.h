/*
 * Stands in for a provider so that a test decides what a registry receives and when. Each search
 * or offers call is logged first, then either throws directly or starts a coroutine that fails,
 * waits, or returns the preset data. A held search parks a completer in a queue, and the test
 * answers it through release() or takeHeld(). The two functions at the end build products and
 * offers with the fields the tests care about.
 */
#pragma once
// A market provider whose answers the test sets: a fixed page and offer list,
// optionally held back until the test releases them, a failure (thrown at once
// or from inside the call) and an offer address.
#include "core/app_errors.h"
#include "core/completer.h"
#include "market/market_model.h"

#include <deque>
#include <memory>
#include <stdexcept>

namespace rudo::test {

class FakeMarketProvider : public MarketProvider {
public:
    // thrownAtOnce leaves the call itself before a task exists; thrownInside throws in the
    // coroutine, so the error surfaces when the task is awaited. A caller has to handle both
    // places.
    enum class Failure { none, thrownAtOnce, thrownInside };

    QString providerId = QStringLiteral("sahte");
    bool sample = false;
    MarketPage page;
    std::vector<MarketOffer> offerList;
    std::optional<QString> url;
    Failure failure = Failure::none;
    // Held: each search waits until release() hands out the next answer.
    bool hold = false;

    struct Call {
        std::optional<MarketCategory> category;
        int page = 0;
        int pageSize = 0;
        QString query;
    };
    std::vector<Call> searches;
    std::vector<QString> offerCalls;

    QString id() const override { return providerId; }
    bool isSample() const override { return sample; }

    QCoro::Task<MarketPage> search(std::optional<MarketCategory> category, int pageNo, int pageSize,
                                   QString query) override
    {
        // Logged before the failure check, so calls that fail are recorded too.
        searches.push_back({category, pageNo, pageSize, query});
        if (failure == Failure::thrownAtOnce)
            throw std::runtime_error("bağlantı koptu");
        return answer(failure == Failure::thrownInside);
    }

    QCoro::Task<std::vector<MarketOffer>> offers(QString barcode) override
    {
        offerCalls.push_back(barcode);
        if (failure == Failure::thrownAtOnce)
            throw std::runtime_error("bağlantı koptu");
        return offerAnswer(failure == Failure::thrownInside);
    }

    std::optional<QString> offerUrl(const MarketOffer&) const override { return url; }

    // Answers the oldest held search with the given page.
    void release(const MarketPage& answer)
    {
        if (m_waiting.empty())
            return;
        Completer<MarketPage> c = m_waiting.front();
        // Taken off the queue before it is completed, so code that runs because of the answer sees
        // the queue already without it.
        m_waiting.pop_front();
        c.complete(answer);
    }
    // Answers the held searches in the given order (0 = oldest held).
    Completer<MarketPage> takeHeld(std::size_t index)
    {
        // Only removes the completer; the caller completes the returned copy, which shares its
        // state with the one the search awaits. An index past the end makes at() throw.
        Completer<MarketPage> c = m_waiting.at(index);
        m_waiting.erase(m_waiting.begin() + long(index));
        return c;
    }
    std::size_t heldCount() const { return m_waiting.size(); }

    // Held offers calls all wait on this one completer, unlike searches, which get one each.
    Completer<std::vector<MarketOffer>> heldOffers;
    bool holdOffers = false;

private:
    QCoro::Task<MarketPage> answer(bool fail)
    {
        // Failure is checked before hold, so a failing search never enters the queue.
        if (fail)
            throw AppError(QStringLiteral("sunucu 500 döndürdü"));
        if (hold) {
            Completer<MarketPage> c;
            m_waiting.push_back(c);
            MarketPage held = co_await c.future();
            co_return held;
        }
        MarketPage out = page;
        co_return out;
    }
    QCoro::Task<std::vector<MarketOffer>> offerAnswer(bool fail)
    {
        if (fail)
            throw AppError(QStringLiteral("sunucu 500 döndürdü"));
        if (holdOffers) {
            std::vector<MarketOffer> held = co_await heldOffers.future();
            co_return held;
        }
        std::vector<MarketOffer> out = offerList;
        co_return out;
    }

    std::deque<Completer<MarketPage>> m_waiting;
};

inline MarketProduct product(const QString& barcode, const QString& name, std::optional<double> minPrice = {})
{
    MarketProduct p;
    p.barcode = barcode;
    p.name = name;
    p.minPrice = minPrice;
    return p;
}

// The barcode is fixed, so a test that depends on it sets it afterwards. The default provider id
// equals the one a new FakeMarketProvider has.
inline MarketOffer offer(const QString& seller, double price, MarketAvailability availability,
                         const QString& providerId = QStringLiteral("sahte"))
{
    MarketOffer o;
    o.providerId = providerId;
    o.barcode = QStringLiteral("1");
    o.seller = seller;
    o.unitPrice = price;
    o.availability = availability;
    return o;
}

} // namespace rudo::test
