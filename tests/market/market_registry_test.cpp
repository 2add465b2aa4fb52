/*
 * Checks how a registry combines several providers and how the built-in sample catalogue behaves.
 * The first tests build a registry from fakes, run its tasks to the end with test::runTask, and
 * then look at both the result and the calls the fakes logged. The later tests use the shared
 * registry, or call the sample provider directly where the table order or page size matters. Debug
 * output is captured through a process-wide handler, so only one capture may live at a time.
 */
#include "fake_market_provider.h"

#include "common/test_support.h"
#include "market/market_registry.h"
#include "market/sample_market_provider.h"

#include <gtest/gtest.h>

namespace rudo {
namespace {

using test::FakeMarketProvider;
using test::offer;
using test::product;
using Avail = MarketAvailability;

// Returned as a shared pointer so that the test and the registry hold the same provider: the test
// can still set offers, failures or addresses after the registry exists, and read the logged
// calls.
std::shared_ptr<FakeMarketProvider> fake(const QString& id, std::vector<MarketProduct> products, bool hasMore = false)
{
    auto p = std::make_shared<FakeMarketProvider>();
    p->providerId = id;
    p->page.products = std::move(products);
    p->page.hasMore = hasMore;
    return p;
}

QStringList names(const MarketPage& page)
{
    QStringList out;
    for (const MarketProduct& p : page.products)
        out << p.name;
    return out;
}

QStringList sellers(const std::vector<MarketOffer>& offers)
{
    QStringList out;
    for (const MarketOffer& o : offers)
        out << o.seller;
    return out;
}

// Collects what the code writes to the debug output while it lives.
class DebugCapture {
public:
    // The target is set before the handler is installed, so the first message already has a place
    // to go. The previous handler is kept for the destructor.
    DebugCapture()
    {
        s_lines = &m_lines;
        m_old = qInstallMessageHandler(&DebugCapture::handle);
    }
    ~DebugCapture()
    {
        // The previous handler returns before the target is cleared, since the lines vanish with
        // this object and no later message may be written to them.
        qInstallMessageHandler(m_old);
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    // Takes messages of every type and does not pass them on to the previous handler.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (s_lines)
            *s_lines << text;
    }
    // Static because Qt takes a plain function pointer as handler, which cannot carry an object.
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_old;
};

// Both providers know X and Y. For X the fields of the first provider win, but the minimum is the
// lower of 120 and 110, whoever reports it.
TEST(MarketRegistry, MergesProductsByBarcodeKeepingTheFirstFieldsAndTheLowerMinimum)
{
    MarketProduct first = product(QStringLiteral("X"), QStringLiteral("Krem"), 120);
    first.brand = QStringLiteral("Birinci");
    first.pack = QStringLiteral("50 ml");
    first.category = MarketCategory::dermocosmetic;
    MarketProduct second = product(QStringLiteral("X"), QStringLiteral("Başka ad"), 110);
    second.brand = QStringLiteral("İkinci");
    second.category = MarketCategory::other;
    auto a = fake(QStringLiteral("a"), {first, product(QStringLiteral("Y"), QStringLiteral("Yok fiyat"))}, false);
    auto b = fake(QStringLiteral("b"), {second, product(QStringLiteral("Y"), QStringLiteral("Y2"))}, true);
    MarketRegistry registry({a, b});

    // The caller gives no page size; the registry adds the 20 checked below.
    const MarketPage page = test::runTask(registry.search(MarketCategory::dermocosmetic, 2, QStringLiteral("krem")));

    ASSERT_EQ(page.products.size(), 2u);
    const MarketProduct& x = page.products[0];
    EXPECT_EQ(x.name, QStringLiteral("Krem"));
    EXPECT_EQ(x.brand, QStringLiteral("Birinci"));
    EXPECT_EQ(x.pack, QStringLiteral("50 ml"));
    EXPECT_EQ(x.category, MarketCategory::dermocosmetic);
    EXPECT_EQ(x.minPrice, 110.0);
    // Neither has a minimum: the merged product has none.
    EXPECT_EQ(page.products[1].name, QStringLiteral("Yok fiyat"));
    EXPECT_FALSE(page.products[1].minPrice.has_value());
    // false + true.
    EXPECT_TRUE(page.hasMore);
    // Both providers were asked for the same page, category and query, 20 at a time.
    for (const auto& p : {a, b}) {
        ASSERT_EQ(p->searches.size(), 1u);
        EXPECT_EQ(p->searches[0].category, MarketCategory::dermocosmetic);
        EXPECT_EQ(p->searches[0].page, 2);
        EXPECT_EQ(p->searches[0].pageSize, 20);
        EXPECT_EQ(p->searches[0].query, QStringLiteral("krem"));
    }
}

// A missing minimum must not count as the lower value. A plain comparison of optionals would put
// the empty one below 90 and lose the price.
TEST(MarketRegistry, AMinimumOfOnlyOneSideIsKept)
{
    auto a = fake(QStringLiteral("a"), {product(QStringLiteral("X"), QStringLiteral("X"))});
    auto b = fake(QStringLiteral("b"), {product(QStringLiteral("X"), QStringLiteral("X"), 90)});
    MarketRegistry registry({a, b});
    const MarketPage page = test::runTask(registry.search(std::nullopt, 0, QString()));
    ASSERT_EQ(page.products.size(), 1u);
    EXPECT_EQ(page.products[0].minPrice, 90.0);
    EXPECT_FALSE(page.hasMore);
}

// The folded names are "armut", "bal" and three times "cay". Equal ones stay in merge order: the
// two of the first provider, then the one of the second.
TEST(MarketRegistry, SortsByFoldedNameAndKeepsTheOrderOfEqualFoldedNames)
{
    auto a = fake(QStringLiteral("a"), {product(QStringLiteral("1"), QStringLiteral("Çay")),
                                        product(QStringLiteral("2"), QStringLiteral("Bal")),
                                        product(QStringLiteral("3"), QStringLiteral("cay"))});
    auto b = fake(QStringLiteral("b"), {product(QStringLiteral("4"), QStringLiteral("armut")),
                                        product(QStringLiteral("5"), QStringLiteral("ÇAY"))});
    MarketRegistry registry({a, b});
    const MarketPage page = test::runTask(registry.search(std::nullopt, 0, QString()));
    // A lower-case "a" before a capital "B"; the three "cay" in merge order.
    EXPECT_EQ(names(page), (QStringList{QStringLiteral("armut"), QStringLiteral("Bal"), QStringLiteral("Çay"),
                                        QStringLiteral("cay"), QStringLiteral("ÇAY")}));
}

// The broken provider stands first in the registry, so the good one is reached only if the failure
// does not end the loop. Both kinds of failure are run, because one leaves the call itself and the
// other its task.
TEST(MarketRegistry, AFailingProviderIsSkippedWithADebugLineNamingIt)
{
    for (const auto failure : {FakeMarketProvider::Failure::thrownAtOnce, FakeMarketProvider::Failure::thrownInside}) {
        SCOPED_TRACE(int(failure));
        // The broken provider also has a product, an offer and a further page set, so anything of
        // it that leaked into the result would show up.
        auto broken = fake(QStringLiteral("kirik"), {product(QStringLiteral("1"), QStringLiteral("Hiç"))}, true);
        broken->failure = failure;
        broken->offerList = {offer(QStringLiteral("Z"), 1, Avail::inStock, QStringLiteral("kirik"))};
        auto good = fake(QStringLiteral("iyi"), {product(QStringLiteral("2"), QStringLiteral("Var"))});
        good->offerList = {offer(QStringLiteral("İyi Satıcı"), 5, Avail::inStock, QStringLiteral("iyi"))};
        MarketRegistry registry({broken, good});

        // Must exist before the two calls, which write the lines checked below.
        DebugCapture capture;
        const MarketPage page = test::runTask(registry.search(std::nullopt, 0, QString()));
        EXPECT_EQ(names(page), QStringList{QStringLiteral("Var")});
        EXPECT_FALSE(page.hasMore);
        const std::vector<MarketOffer> offers = test::runTask(registry.offers(QStringLiteral("1")));
        EXPECT_EQ(sellers(offers), QStringList{QStringLiteral("İyi Satıcı")});

        // One line for the search and one for the offers, each with the provider id and the text
        // of the exception; any other debug output would break the count.
        ASSERT_EQ(capture.lines().size(), 2);
        const QString expected = failure == FakeMarketProvider::Failure::thrownAtOnce
                                     ? QStringLiteral("Pazaryeri sağlayıcısı (kirik) yanıt vermedi: bağlantı koptu")
                                     : QStringLiteral(
                                         "Pazaryeri sağlayıcısı (kirik) yanıt vermedi: sunucu 500 döndürdü");
        EXPECT_EQ(capture.lines()[0], expected);
        EXPECT_EQ(capture.lines()[1], expected);
    }
}

// A is the cheapest at 100 but out of stock, so it comes last; C at 110 precedes B at 120.
TEST(MarketRegistry, OffersOfAllProvidersComeInOfferOrder)
{
    auto a = fake(QStringLiteral("a"), {});
    a->offerList = {offer(QStringLiteral("A"), 100, Avail::outOfStock),
                    offer(QStringLiteral("B"), 120, Avail::limited)};
    auto b = fake(QStringLiteral("b"), {});
    b->offerList = {offer(QStringLiteral("C"), 110, Avail::inStock)};
    MarketRegistry registry({a, b});
    EXPECT_EQ(sellers(test::runTask(registry.offers(QStringLiteral("1")))),
              (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(a->offerCalls, std::vector<QString>{QStringLiteral("1")});
}

// Offers that can be bought come first, by price and then seller: 40, 50, 50. The out of stock
// ones follow by price: 10, 50. Limited and in stock rank equally, since the limited "B satıcı"
// stands before the "b satıcı" in stock only through its name.
TEST(MarketRegistry, SortOffersBreaksTiesBySellerAndLeavesItsArgumentAlone)
{
    const std::vector<MarketOffer> in = {
        offer(QStringLiteral("b satıcı"), 50, Avail::inStock), offer(QStringLiteral("Zeta"), 50, Avail::outOfStock),
        offer(QStringLiteral("B satıcı"), 50, Avail::limited), offer(QStringLiteral("Alfa"), 10, Avail::outOfStock),
        offer(QStringLiteral("Orta"), 40, Avail::inStock),
    };
    const std::vector<MarketOffer> out = MarketRegistry::sortOffers(in);
    // Capital "B" before small "b" (code units); out of stock last whatever the price.
    EXPECT_EQ(sellers(out), (QStringList{QStringLiteral("Orta"), QStringLiteral("B satıcı"), QStringLiteral("b satıcı"),
                                         QStringLiteral("Alfa"), QStringLiteral("Zeta")}));
    EXPECT_EQ(in[0].seller, QStringLiteral("b satıcı"));
}

// The address comes from the provider, not from the offer, so the loop changes it on the one
// registered provider. Other schemes, an address without a host and a missing address give no
// link; blanks around a good one are trimmed.
TEST(MarketRegistry, OutboundLinksPassOnlyHttpAddressesWithAHost)
{
    auto p = fake(QStringLiteral("firma"), {});
    MarketRegistry registry({p});
    const MarketOffer o = offer(QStringLiteral("F"), 1, Avail::inStock, QStringLiteral("firma"));
    const struct {
        std::optional<QString> url;
        std::optional<QString> link;
    } cases[] = {
        {QStringLiteral("ftp://x"), std::nullopt},
        {QStringLiteral("javascript:x"), std::nullopt},
        {QStringLiteral("http://"), std::nullopt},
        {std::nullopt, std::nullopt},
        {QStringLiteral("  https://firma.example/urun/1?k=2  "), QStringLiteral("https://firma.example/urun/1?k=2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.value_or(QStringLiteral("(yok)")).toStdString());
        p->url = c.url;
        const std::optional<QUrl> link = registry.outboundLink(o);
        // Stops the test on a mismatch, because the next check reads the expected link and needs
        // it to be there.
        ASSERT_EQ(link.has_value(), c.link.has_value());
        if (link) {
            EXPECT_EQ(link->toString(), *c.link);
        }
    }
    // An offer of a provider that is not registered.
    p->url = QStringLiteral("https://firma.example/");
    // The provider is looked up by the id in the offer; an unknown id gives no link, even though
    // the registered provider has a valid address.
    EXPECT_FALSE(registry.outboundLink(offer(QStringLiteral("F"), 1, Avail::inStock, QStringLiteral("baska"))));
}

TEST(MarketRegistry, ClicksAreLoggedInMemoryAndSampleOnlyMeansEveryProvider)
{
    auto sample = fake(QStringLiteral("ornek"), {});
    sample->sample = true;
    auto real = fake(QStringLiteral("firma"), {});
    MarketRegistry registry({sample});
    MarketOffer o = offer(QStringLiteral("S"), 1, Avail::inStock, QStringLiteral("ornek"));
    o.barcode = QStringLiteral("2990000000013");
    // Taken before the click, so the logged time can only be equal or later.
    const QDateTime before = QDateTime::currentDateTime();
    registry.recordClick(o);
    ASSERT_EQ(registry.clickLog().entries.size(), 1u);
    EXPECT_EQ(registry.clickLog().entries[0].barcode, QStringLiteral("2990000000013"));
    EXPECT_EQ(registry.clickLog().entries[0].providerId, QStringLiteral("ornek"));
    EXPECT_GE(registry.clickLog().entries[0].at, before);
    EXPECT_EQ(MarketRegistry::sourceTag(), QStringLiteral("rudo"));

    // One real provider is enough to make this false, and a registry without providers counts as
    // sample only.
    EXPECT_TRUE(registry.onlySample());
    EXPECT_FALSE(MarketRegistry({sample, real}).onlySample());
    EXPECT_TRUE(MarketRegistry({}).onlySample());
    // The lookup returns a plain pointer to the provider passed in. It outlives the temporary
    // registry here because the test still holds its shared pointer.
    EXPECT_EQ(MarketRegistry({real, sample}).provider(QStringLiteral("ornek")), sample.get());
    EXPECT_EQ(registry.provider(QStringLiteral("yok")), nullptr);
}

// The shared registry serves the sample data.

QList<int> ids(const MarketPage& page)
{
    // Reads the table number back from the barcode: "2990000000013" from its ninth character is
    // "00013", which gives 13.
    QList<int> out;
    for (const MarketProduct& p : page.products)
        out << p.barcode.mid(8).toInt();
    return out;
}

// The registry returns a page in name order, so its ids are sorted before they are compared with a
// range.
QList<int> sorted(QList<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Both ends are included: range(1, 3) is 1, 2, 3.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

// Case, Turkish letters and extra blanks make no difference to a query, each word has to match,
// and a full barcode finds its product. A word without a match gives an empty page.
TEST(SampleMarketProvider, SearchFoldsTheQueryAndMatchesEveryWord)
{
    const struct {
        QString query;
        QList<int> ids;
    } cases[] = {
        {QStringLiteral("ates"), {14}},
        {QStringLiteral("  ATEŞ  ölçer "), {14}},
        {QStringLiteral("vitamin"), {7, 8, 12}},
        {QStringLiteral("KREM"), {1, 2, 4, 6, 19, 24}},
        {SampleMarketProvider::barcodeOf(13), {13}},
        {QStringLiteral("marka m"), range(1, 25)},
        {QStringLiteral("çikolata"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // Called without the registry, so the ids come in table order and need no sorting. A page
        // size of 100 exceeds the 25 products, so each result is complete.
        EXPECT_EQ(ids(SampleMarketProvider::searchNow(std::nullopt, 0, 100, c.query)), c.ids);
    }
    // Through the shared registry, sorted by name.
    const MarketPage page = test::runTask(MarketRegistry::instance().search(std::nullopt, 0, QStringLiteral("krem")));
    EXPECT_EQ(names(page),
              (QStringList{QStringLiteral("Dudak Bakım Kremi"), QStringLiteral("El Kremi"),
                           QStringLiteral("Güneş Koruyucu Krem SPF 50"), QStringLiteral("Nemlendirici Yüz Kremi"),
                           QStringLiteral("Onarıcı Bariyer Kremi"), QStringLiteral("Pişik Kremi")}));
    for (const MarketProduct& p : page.products)
        EXPECT_TRUE(p.isSample);
}

// The 25 products are cut into pages in table order, and the registry then sorts only within a
// page. So page 0 holds 1 to 20 and page 1 the last five, whatever their names.
TEST(SampleMarketProvider, PagesFollowTheTableOrder)
{
    MarketRegistry& registry = MarketRegistry::instance();
    const MarketPage first = test::runTask(registry.search(std::nullopt, 0, QString()));
    EXPECT_EQ(sorted(ids(first)), range(1, 20));
    EXPECT_TRUE(first.hasMore);
    const MarketPage second = test::runTask(registry.search(std::nullopt, 1, QString()));
    EXPECT_EQ(sorted(ids(second)), range(21, 25));
    EXPECT_FALSE(second.hasMore);
    // A page past the end is empty and reports no further page; it is not an error.
    const MarketPage third = test::runTask(registry.search(std::nullopt, 2, QString()));
    EXPECT_TRUE(third.products.empty());
    EXPECT_FALSE(third.hasMore);

    // The category is applied before the pages are cut, so 7 to 12 are on page 0 instead of
    // scattered over the pages of the full table.
    const MarketPage supplements = test::runTask(registry.search(MarketCategory::supplement, 0, QString()));
    EXPECT_EQ(sorted(ids(supplements)), range(7, 12));
    EXPECT_FALSE(supplements.hasMore);
    // Exactly one page's worth: no further page.
    const MarketPage five = SampleMarketProvider::searchNow(MarketCategory::medicalSupply, 0, 5, QString());
    EXPECT_EQ(ids(five), range(13, 17));
    EXPECT_FALSE(five.hasMore);
}

TEST(SampleMarketProvider, OffersAndMinimumPrices)
{
    MarketRegistry& registry = MarketRegistry::instance();
    EXPECT_TRUE(registry.onlySample());
    EXPECT_EQ(SampleMarketProvider::barcodeOf(1), QStringLiteral("2990000000001"));
    EXPECT_EQ(SampleMarketProvider::barcodeOf(25), QStringLiteral("2990000000025"));

    // The registry has already put these in offer order, so the first one is the best that can be
    // bought, here one with limited stock.
    const std::vector<MarketOffer> offers13 = test::runTask(registry.offers(SampleMarketProvider::barcodeOf(13)));
    ASSERT_EQ(offers13.size(), 3u);
    EXPECT_EQ(sellers(offers13), (QStringList{QStringLiteral("Örnek Satıcı C"), QStringLiteral("Örnek Satıcı A"),
                                              QStringLiteral("Örnek Satıcı D")}));
    EXPECT_EQ(offers13[0].unitPrice, 1845.00);
    EXPECT_EQ(offers13[0].availability, Avail::limited);
    EXPECT_EQ(offers13[0].deliveryNote, QStringLiteral("Aynı gün kargo (14.00'e kadar)"));
    EXPECT_EQ(offers13[0].providerId, QStringLiteral("ornek"));
    EXPECT_EQ(offers13[2].minQty, 2);
    // Sample offers lead to no outside address.
    EXPECT_FALSE(registry.outboundLink(offers13[0]));

    // A barcode as query narrows the result to one product, so a page size of 1 is enough. If
    // nothing matched, at(0) would throw instead of reading past the end.
    const auto minPrice = [](int id) {
        return SampleMarketProvider::searchNow(std::nullopt, 0, 1, SampleMarketProvider::barcodeOf(id))
            .products.at(0)
            .minPrice;
    };
    // The same 1845 as the first offer of product 13 above, so the product list and the offers
    // agree.
    EXPECT_EQ(minPrice(13), 1845.00);
    EXPECT_EQ(minPrice(21), 212.00);
    EXPECT_EQ(minPrice(1), 398.00);

    // Numbers 0 and 26 lie just outside the table of 1 to 25. Offers need the complete barcode, so
    // "13" finds nothing although product 13 exists, and an empty barcode gives an empty list.
    for (const QString& barcode :
         {SampleMarketProvider::barcodeOf(0), SampleMarketProvider::barcodeOf(26), QStringLiteral("13"), QString()})
        EXPECT_TRUE(test::runTask(registry.offers(barcode)).empty()) << barcode.toStdString();
}

} // namespace
} // namespace rudo
