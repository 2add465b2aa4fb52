#pragma once
// The marketplace's records: non-drug products, the offers firms make for
// them, one page of a search, and the providers that serve both. Nothing of
// the marketplace is stored; every record comes from a provider.
#include <QCoro/QCoroTask>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace rudo {

enum class MarketCategory { dermocosmetic, supplement, medicalSupply, motherBaby, personalCare, other };

// Every category in declaration order (the order of the category chips).
const std::array<MarketCategory, 6>& allMarketCategories();
// "Dermokozmetik", "Gıda takviyesi", ...
QString marketCategoryLabel(MarketCategory category);
// The value's name: "dermocosmetic", "medicalSupply", ...
QString marketCategoryName(MarketCategory category);

enum class MarketAvailability { inStock, limited, outOfStock };

// "Stokta", "Sınırlı stok", "Stokta yok".
QString marketAvailabilityLabel(MarketAvailability availability);
// Only outOfStock counts as unavailable; limited stock is sold like in-stock.
inline bool isMarketAvailable(MarketAvailability availability)
{
    return availability != MarketAvailability::outOfStock;
}

struct MarketProduct {
    QString barcode; // the product's identity across providers
    QString name;
    QString brand; // may be empty
    MarketCategory category = MarketCategory::other;
    QString pack; // "50 ml", may be empty
    // The lowest unit price among the offers in stock (none when there is none).
    std::optional<double> minPrice;
    bool isSample = false;
};

struct MarketOffer {
    QString providerId;
    QString barcode;
    QString seller;
    double unitPrice = 0;
    MarketAvailability availability = MarketAvailability::inStock;
    int minQty = 1; // 1: no minimum
    QString deliveryNote;
};

struct MarketPage {
    std::vector<MarketProduct> products;
    bool hasMore = false;
};

// A source of products and offers. Arguments are taken by value: the calls are
// coroutines that may outlive the caller's temporaries.
class MarketProvider {
public:
    virtual ~MarketProvider() = default;

    virtual QString id() const = 0;
    virtual bool isSample() const = 0;
    // One page of the products of a category (none: all) matching the query.
    virtual QCoro::Task<MarketPage> search(std::optional<MarketCategory> category, int page, int pageSize,
                                           QString query) = 0;
    // The provider's offers for the barcode; empty when it does not know it.
    virtual QCoro::Task<std::vector<MarketOffer>> offers(QString barcode) = 0;
    // The offer's page on the firm's site, or none.
    virtual std::optional<QString> offerUrl(const MarketOffer& offer) const = 0;
};

} // namespace rudo
