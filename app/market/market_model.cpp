/*
 * Gives the marketplace enums their fixed list, their Turkish labels for display and the plain
 * names of the category values. Each function is a pure lookup without state that changes.
 */
#include "market/market_model.h"

namespace rudo {

const std::array<MarketCategory, 6>& allMarketCategories()
{
    // Built once and returned by reference for the life of the program. A new category needs the
    // size raised here and in the header; with too few entries the rest would be filled with the
    // zero value, dermocosmetic.
    static const std::array<MarketCategory, 6> all = {
        MarketCategory::dermocosmetic, MarketCategory::supplement,   MarketCategory::medicalSupply,
        MarketCategory::motherBaby,    MarketCategory::personalCare, MarketCategory::other,
    };
    return all;
}

QString marketCategoryLabel(MarketCategory category)
{
    switch (category) {
    case MarketCategory::dermocosmetic:
        return QStringLiteral("Dermokozmetik");
    case MarketCategory::supplement:
        return QStringLiteral("Gıda takviyesi");
    case MarketCategory::medicalSupply:
        return QStringLiteral("Medikal malzeme");
    case MarketCategory::motherBaby:
        return QStringLiteral("Anne-bebek");
    case MarketCategory::personalCare:
        return QStringLiteral("Kişisel bakım");
    case MarketCategory::other:
        // Leaves the switch for the shared return below, which also answers for a value outside
        // the enum.
        break;
    }
    return QStringLiteral("Diğer");
}

QString marketCategoryName(MarketCategory category)
{
    switch (category) {
    case MarketCategory::dermocosmetic:
        return QStringLiteral("dermocosmetic");
    case MarketCategory::supplement:
        return QStringLiteral("supplement");
    case MarketCategory::medicalSupply:
        return QStringLiteral("medicalSupply");
    case MarketCategory::motherBaby:
        return QStringLiteral("motherBaby");
    case MarketCategory::personalCare:
        return QStringLiteral("personalCare");
    case MarketCategory::other:
        break;
    }
    return QStringLiteral("other");
}

QString marketAvailabilityLabel(MarketAvailability availability)
{
    switch (availability) {
    case MarketAvailability::inStock:
        return QStringLiteral("Stokta");
    case MarketAvailability::limited:
        return QStringLiteral("Sınırlı stok");
    // As above, a value outside the enum is labelled like outOfStock.
    case MarketAvailability::outOfStock:
        break;
    }
    return QStringLiteral("Stokta yok");
}

} // namespace rudo
