/*
 * Serves a fixed table of invented products and offers through the MarketProvider interface. The
 * coroutines search() and offers() only wrap searchNow() and offersNow(), which walk the table
 * directly and build fresh records on each call. Barcodes are not stored but derived from the
 * product id by barcodeOf(), and both the search text and the offer lookup rely on that same
 * derivation. The tables are constant, so calls share no state that changes.
 */
#include "market/sample_market_provider.h"

#include "core/turkish_text.h"

#include <algorithm>
#include <iterator>

namespace rudo {

namespace {

using Cat = MarketCategory;
// Short names for the availability values, to keep the rows of the product table narrow.
constexpr auto s = MarketAvailability::inStock;
constexpr auto l = MarketAvailability::limited;
constexpr auto o = MarketAvailability::outOfStock;

// Plain UTF-8 literals, converted with QString::fromUtf8() when an offer is built.
struct Seller {
    const char* name;
    const char* delivery;
};

// Invented sellers; the letters of the product table index them.
const Seller kSellers[] = {
    {"Örnek Satıcı A", "Ertesi iş günü kargo"},
    {"Örnek Satıcı B", "2–3 iş günü; 1.000 TL üzeri kargo ücretsiz"},
    {"Örnek Satıcı C", "Aynı gün kargo (14.00'e kadar)"},
    {"Örnek Satıcı D", "3–5 iş günü"},
};
// The order must follow kSellers, because the value is used directly as an index into it: C is 2
// and picks the third seller.
enum SellerIndex { A, B, C, D };

struct SampleOffer {
    // Places a table row does not fill keep this default, which is how given() recognises them.
    int seller = -1; // -1: no offer in this place
    double price = 0;
    MarketAvailability availability = s;
    int minQty = 1;
};

struct SampleProduct {
    int id;
    const char* name;
    const char* brandLetter;
    Cat category;
    const char* pack;
    // Room for four offers; a product with fewer leaves the rest at their defaults. A fifth in the
    // table would not compile.
    SampleOffer offers[4];

    // The offers given, in table order.
    std::vector<SampleOffer> given() const
    {
        std::vector<SampleOffer> out;
        for (const SampleOffer& offer : offers)
            if (offer.seller >= 0)
                out.push_back(offer);
        return out;
    }
};

// Invented products and prices, for showing the screens only.
const SampleProduct kProducts[] = {
    {1,
     "Nemlendirici Yüz Kremi",
     "A",
     Cat::dermocosmetic,
     "50 ml",
     {{A, 412.50, s, 3}, {B, 398.00, s, 6}, {C, 425.00, l, 1}}},
    {2,
     "Güneş Koruyucu Krem SPF 50",
     "A",
     Cat::dermocosmetic,
     "50 ml",
     {{A, 536.00, s, 3}, {C, 519.90, s, 6}, {D, 505.00, o, 12}, {B, 548.00, s, 1}}},
    {3, "Yüz Temizleme Jeli", "B", Cat::dermocosmetic, "200 ml", {{B, 287.00, s, 6}, {C, 294.50, s, 3}}},
    {4, "Onarıcı Bariyer Kremi", "B", Cat::dermocosmetic, "40 ml", {{A, 351.25, l, 2}}},
    {5,
     "Kepek Karşıtı Şampuan",
     "C",
     Cat::dermocosmetic,
     "300 ml",
     {{A, 264.00, s, 6}, {D, 249.00, s, 12}, {B, 271.80, s, 3}}},
    {6, "Dudak Bakım Kremi", "C", Cat::dermocosmetic, "4,8 g", {{C, 96.40, s, 12}, {D, 92.00, s, 24}}},
    {7,
     "Multivitamin Tablet",
     "D",
     Cat::supplement,
     "30 tablet",
     {{A, 318.00, s, 3}, {B, 305.50, s, 6}, {C, 322.00, s, 1}, {D, 299.00, l, 12}}},
    {8, "D3 Vitamini Damla", "D", Cat::supplement, "20 ml", {{B, 142.75, s, 6}, {C, 149.00, s, 3}}},
    {9,
     "Omega-3 Balık Yağı Kapsül",
     "E",
     Cat::supplement,
     "60 kapsül",
     {{A, 468.00, s, 3}, {D, 441.00, s, 6}, {C, 455.90, o, 3}}},
    {10, "Magnezyum Tablet", "E", Cat::supplement, "60 tablet", {{A, 276.30, s, 3}, {B, 268.00, l, 6}}},
    {11, "Probiyotik Kapsül", "F", Cat::supplement, "30 kapsül", {{C, 389.00, s, 2}}},
    {12,
     "C Vitamini Efervesan Tablet",
     "F",
     Cat::supplement,
     "20 tablet",
     {{A, 118.50, s, 6}, {B, 112.00, s, 12}, {D, 109.90, s, 24}}},
    {13,
     "Dijital Tansiyon Aleti (koldan)",
     "G",
     Cat::medicalSupply,
     "1 adet",
     {{A, 1890.00, s, 1}, {C, 1845.00, l, 1}, {D, 1799.00, o, 2}}},
    {14, "Temassız Ateş Ölçer", "G", Cat::medicalSupply, "1 adet", {{B, 1240.00, s, 1}, {C, 1265.50, s, 1}}},
    {15,
     "Kan Şekeri Ölçüm Çubuğu",
     "H",
     Cat::medicalSupply,
     "50 adet",
     {{A, 386.00, s, 5}, {B, 379.00, s, 10}, {D, 371.25, s, 20}}},
    {16, "Steril Gazlı Bez 10×10 cm", "H", Cat::medicalSupply, "25 adet", {{C, 64.00, s, 20}, {D, 58.50, s, 50}}},
    {17,
     "Elastik Bandaj 10 cm × 5 m",
     "H",
     Cat::medicalSupply,
     "1 adet",
     {{A, 47.80, s, 12}, {C, 49.90, l, 6}, {D, 45.00, s, 24}, {B, 51.00, s, 6}}},
    {18, "Bebek Bezi 4 Numara", "J", Cat::motherBaby, "30 adet", {{A, 334.00, s, 4}, {B, 327.50, s, 8}}},
    {19, "Pişik Kremi", "J", Cat::motherBaby, "100 g", {{B, 186.00, s, 6}, {C, 191.40, s, 3}, {D, 179.90, l, 12}}},
    {20, "Biberon (cam)", "K", Cat::motherBaby, "240 ml", {{C, 298.00, s, 2}}},
    {21, "Göğüs Pedi", "K", Cat::motherBaby, "60 adet", {{A, 212.00, s, 3}, {D, 204.00, o, 6}}},
    {22,
     "Diş Macunu (florürlü)",
     "L",
     Cat::personalCare,
     "75 ml",
     {{A, 124.00, s, 12}, {B, 119.50, s, 24}, {C, 127.00, s, 6}}},
    {23, "Ağız Bakım Suyu", "L", Cat::personalCare, "500 ml", {{B, 208.00, s, 6}, {D, 199.00, s, 12}}},
    {24, "El Kremi", "M", Cat::personalCare, "75 ml", {{A, 138.90, l, 6}}},
    {25, "Kulak Tıkacı (silikon)", "M", Cat::other, "6 adet", {{C, 86.00, s, 10}, {D, 82.50, s, 20}}},
};
// Adding or removing a table row without changing kProductCount in the header stops the build
// here.
static_assert(std::size(kProducts) == SampleMarketProvider::kProductCount);

QString brandOf(const SampleProduct& p) { return QStringLiteral("Örnek Marka ") + QString::fromUtf8(p.brandLetter); }

MarketProduct productOf(const SampleProduct& p)
{
    MarketProduct out;
    out.barcode = SampleMarketProvider::barcodeOf(p.id);
    out.name = QString::fromUtf8(p.name);
    out.brand = brandOf(p);
    out.category = p.category;
    out.pack = QString::fromUtf8(p.pack);
    out.isSample = true;
    // Offers out of stock do not count towards the minimum. Product 2 has 505.00 out of stock, so
    // its minimum is 519.90; product 7 takes 299.00, as limited stock counts. If nothing is
    // available the price stays unset.
    for (const SampleOffer& offer : p.given())
        if (isMarketAvailable(offer.availability) && (!out.minPrice || offer.price < *out.minPrice))
            out.minPrice = offer.price;
    return out;
}

} // namespace

QString SampleMarketProvider::barcodeOf(int productId)
{
    // The id is padded with zeros to five digits, so 7 becomes "2990000000007", 13 digits in all.
    // Padding never shortens, so an id above 99999 would give a longer text.
    return QStringLiteral("29900000") + QStringLiteral("%1").arg(productId, 5, 10, QLatin1Char('0'));
}

MarketPage SampleMarketProvider::searchNow(std::optional<MarketCategory> category, int page, int pageSize,
                                           const QString& query)
{
    // The query is folded the same way as the product text below; otherwise case and Turkish
    // letters could keep them from matching.
    QStringList words = foldSearch(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<const SampleProduct*> hits;
    for (const SampleProduct& p : kProducts) {
        if (category && p.category != *category)
            continue;
        // The brand is folded too, so that "marka" finds "Örnek Marka A".
        const QString text = foldSearch(QString::fromUtf8(p.name) + QLatin1Char(' ') + brandOf(p) + QLatin1Char(' ')
                                        + barcodeOf(p.id));
        // Every word has to occur somewhere in the text, in whatever order. A query without words
        // matches every product of the category.
        if (std::all_of(words.cbegin(), words.cend(), [&](const QString& w) { return text.contains(w); }))
            hits.push_back(&p);
    }
    MarketPage out;
    const qint64 count = qint64(hits.size());
    // Computed in 64 bits, so a large page number cannot overflow. A negative page counts as page
    // 0.
    const qint64 start = qint64(std::max(page, 0)) * std::max(pageSize, 0);
    // A page past the end, or a page size of 0 or less, gives no products and leaves hasMore
    // false.
    if (pageSize <= 0 || start >= count)
        return out;
    // With 25 hits and a page size of 20, page 0 covers places 0 to 19 and page 1 covers 20 to 24.
    const qint64 end = std::min(count, start + pageSize);
    for (qint64 i = start; i < end; ++i)
        out.products.push_back(productOf(*hits[std::size_t(i)]));
    // In that example page 0 has more, since 20 < 25, and page 1 has not, since 40 is not below
    // 25. A last page that is exactly full also reports false.
    out.hasMore = start + pageSize < count;
    return out;
}

// Returns the offers in table order, including those out of stock; ranking them is left to
// MarketRegistry::sortOffers(). An unknown barcode falls through the loop to an empty list.
std::vector<MarketOffer> SampleMarketProvider::offersNow(const QString& barcode)
{
    std::vector<MarketOffer> out;
    for (const SampleProduct& p : kProducts) {
        if (barcodeOf(p.id) != barcode)
            continue;
        for (const SampleOffer& offer : p.given()) {
            // given() has already dropped the places with seller -1, so the index is one of A to
            // D.
            const Seller& seller = kSellers[offer.seller];
            // The first value is the provider id. MarketRegistry::outboundLink() finds the
            // provider by it, so it has to match what id() returns.
            out.push_back({QStringLiteral("ornek"), barcode, QString::fromUtf8(seller.name), offer.price,
                           offer.availability, offer.minQty, QString::fromUtf8(seller.delivery)});
        }
        // One product at most can match, as each id in the table occurs once.
        break;
    }
    return out;
}

// Nothing is awaited here; the coroutine form exists to fit the interface. The query is held by
// value in the coroutine frame, so passing it on by reference is sound.
QCoro::Task<MarketPage> SampleMarketProvider::search(std::optional<MarketCategory> category, int page, int pageSize,
                                                     QString query)
{
    MarketPage out = searchNow(category, page, pageSize, query);
    co_return out;
}

// An unknown barcode is an ordinary empty answer, not an exception, so the registry does not log
// it as a failure.
QCoro::Task<std::vector<MarketOffer>> SampleMarketProvider::offers(QString barcode)
{
    std::vector<MarketOffer> out = offersNow(barcode);
    co_return out;
}

} // namespace rudo
