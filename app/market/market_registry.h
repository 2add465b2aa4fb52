#pragma once
// The one way the marketplace screens reach its data: the registered
// providers, asked one after another, their search pages merged by barcode and
// their offers put in offer order. A provider that fails is skipped with a line
// on the debug output, so the screens never see an error from here. Outbound
// clicks are logged in memory only.
#include "market/market_model.h"

#include <QDateTime>
#include <QUrl>

#include <memory>

namespace rudo {

struct MarketClick {
    QDateTime at; // local time of the click
    QString barcode;
    QString providerId;
};

// Appended to, never read, trimmed or stored: it ends with the program.
struct MemoryMarketClickLog {
    std::vector<MarketClick> entries;
};

class MarketRegistry {
public:
    static constexpr int kPageSize = 20;

    explicit MarketRegistry(std::vector<std::shared_ptr<MarketProvider>> providers);

    // The shared registry with the built-in sample provider, made on first use.
    static MarketRegistry& instance();
    // Puts a registry of the test's providers in place of the shared one; the
    // ServiceRegistry's reset drops it again.
    static void setInstanceForTests(std::unique_ptr<MarketRegistry> registry);

    const std::vector<std::shared_ptr<MarketProvider>>& providers() const { return m_providers; }
    MemoryMarketClickLog& clickLog() { return m_clickLog; }
    const MemoryMarketClickLog& clickLog() const { return m_clickLog; }
    // Marks the traffic this program sends to firms; nothing reads it yet.
    static QString sourceTag() { return QStringLiteral("rudo"); }

    // Every provider's page `page` of 20, merged by barcode (the first
    // provider's fields, the lower minimum price) and sorted by folded name.
    QCoro::Task<MarketPage> search(std::optional<MarketCategory> category, int page, QString query);
    // Every provider's offers for the barcode, in offer order.
    QCoro::Task<std::vector<MarketOffer>> offers(QString barcode);
    // In stock before out of stock, then cheaper first, then by seller name
    // (code units). A new list.
    static std::vector<MarketOffer> sortOffers(const std::vector<MarketOffer>& offers);

    // The offer's page on its firm's site when the provider gives an http(s)
    // address with a host; none otherwise.
    std::optional<QUrl> outboundLink(const MarketOffer& offer) const;
    void recordClick(const MarketOffer& offer);
    // True when every provider serves sample data (also with none at all).
    bool onlySample() const;
    // The first provider with that id, or nullptr.
    MarketProvider* provider(const QString& id) const;

private:
    std::vector<std::shared_ptr<MarketProvider>> m_providers;
    MemoryMarketClickLog m_clickLog;
};

} // namespace rudo
