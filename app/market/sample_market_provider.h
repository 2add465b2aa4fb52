#pragma once
// The built-in sample provider: 25 invented non-drug products of invented
// brands, sold by 4 invented sellers at invented prices, so that the
// marketplace can be shown before any firm is connected. Everything it serves
// is marked as a sample and no offer has a firm page.
#include "market/market_model.h"

namespace rudo {

class SampleMarketProvider : public MarketProvider {
public:
    static constexpr int kProductCount = 25;

    QString id() const override { return QStringLiteral("ornek"); }
    bool isSample() const override { return true; }
    QCoro::Task<MarketPage> search(std::optional<MarketCategory> category, int page, int pageSize,
                                   QString query) override;
    QCoro::Task<std::vector<MarketOffer>> offers(QString barcode) override;
    std::optional<QString> offerUrl(const MarketOffer&) const override { return std::nullopt; }

    // "29900000" and the id left-padded with zeros to five digits.
    static QString barcodeOf(int productId);
    // The answers, complete at once (the coroutines above return them).
    static MarketPage searchNow(std::optional<MarketCategory> category, int page, int pageSize, const QString& query);
    static std::vector<MarketOffer> offersNow(const QString& barcode);
};

} // namespace rudo
