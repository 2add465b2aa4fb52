// The stock, sales, purchase, depot, balance, idle and record-problem tables.
#include "analytics/product_tables.h"
#include "analytics_fixture.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// Comparing the complete title list catches a missing, an additional and a reordered tab in one
// check.
QStringList titles(const std::vector<AnalysisTab>& tabs)
{
    QStringList out;
    for (const AnalysisTab& t : tabs)
        out << t.title;
    return out;
}

// Does the same for the rows of one sort, so a test can state the expected ranking by name.
QStringList rowTitles(const AnalysisSort& sort)
{
    QStringList out;
    for (const AnalysisRow& r : sort.rows)
        out << r.title;
    return out;
}

} // namespace

TEST(ProductTablesTest, RankRowsAndGroupRows)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    data.stock = {stockRow("1", "Bir", -1), stockRow("2", "İki", -4), stockRow("", "Barkodsuz", 0),
                  stockRow("3", "Sıfır", 0)};
    const PharmacyAnalysis a(data, {});
    // rankRows takes the number to measure and the text to show as separate callbacks, so the bar
    // does not depend on how the value is formatted.
    auto stock = [](const ProductStat& p) { return p.stock; };
    auto text = [](const ProductStat& p) { return QString::number(p.stock); };

    // The bar is the row's measure over that of the top row. With negatives the signs cancel: -4 /
    // -4 = 1.0 and -1 / -4 = 0.25, so the deepest shortage gets the full bar.
    const auto negative = rankRows(a.negativeStock(), stock, text, true);
    ASSERT_EQ(negative.size(), 2u);
    EXPECT_EQ(negative[0].title, QStringLiteral("İki"));
    EXPECT_DOUBLE_EQ(*negative[0].bar, 1.0);
    EXPECT_DOUBLE_EQ(*negative[1].bar, 0.25);

    // A top measure of 0 gives no bars; without firm and barcode only the type and the extra.
    ProductList zero{a.stat(QStringLiteral("ad:Barkodsuz")), a.stat(QStringLiteral("3"))};
    const auto flat = rankRows(zero, stock, text, false, [](const ProductStat&) { return QStringLiteral("ek"); });
    EXPECT_FALSE(flat[0].bar);
    EXPECT_EQ(flat[0].subtitle, QStringLiteral("Tipi belirsiz · ek"));
    EXPECT_EQ(flat[1].subtitle, QStringLiteral("Tipi belirsiz · 3 · ek"));

    auto detail = [](const GroupTotal& g) { return QString::number(g.count); };
    // Share and bar have different bases. The share divides by the total, 75 / (75 + 25) = 75 %,
    // while the bar divides by the largest group, 25 / 75. A "yyyy-MM" key is turned into a month
    // name, and other keys such as "Depo" stay as they are.
    const auto shares = groupRows({{"2024-03", 75, 0, 0, 1}, {"Depo", 25, 0, 0, 2}}, detail, true);
    EXPECT_EQ(shares[0].title, QStringLiteral("Mart 2024"));
    EXPECT_EQ(shares[0].subtitle, QStringLiteral("1 · pay %75,0"));
    EXPECT_EQ(shares[1].title, QStringLiteral("Depo"));
    EXPECT_DOUBLE_EQ(*shares[1].bar, 25.0 / 75);
    // Without the share flag the subtitle is the detail text alone, and a top amount of 0 leaves
    // the bar unset rather than dividing by zero.
    const auto none = groupRows({{"A", 0, 0, 0, 1}, {"B", 0, 0, 0, 1}}, detail);
    EXPECT_EQ(none[0].subtitle, QStringLiteral("1"));
    EXPECT_FALSE(none[0].bar);
}

TEST(ProductTablesTest, StockAndSales)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    data.stock = {stockRow("1", "Parol", 10, 5, QStringLiteral("İlaç")),
                  stockRow("2", "Krem", 2, 50, QStringLiteral("Kozmetik"))};
    data.salesAll = {saleRow("1", 4, 100, 60), saleRow("3", 1, 0, 5)};
    // This purchase sets the value of Parol's stock: 10 boxes × 4 paid = 40 TL, not 10 × 5 from
    // the stock row. Krem was never bought or sold here, so it falls back on the label price, 2 ×
    // 50 = 100 TL.
    data.purchases = {purchaseRow("1", day(2024, 2, 1), 1, 0, 4)};
    PharmacyAnalysis a(data, {});

    const auto stock = stockTabs(a);
    EXPECT_EQ(titles(stock), (QStringList{QStringLiteral("Türe göre"), QStringLiteral("Ürünler")}));
    // Kozmetik leads with 100 of 140 TL, which is 71,4 %. With label prices throughout it would be
    // 100 of 150.
    EXPECT_EQ(stock[0].sorts[0].rows[0].subtitle, QStringLiteral("1 ürün, 2 kutu · pay %71,4"));
    const auto& byValue = stock[1].sorts[0].rows;
    EXPECT_EQ(rowTitles(stock[1].sorts[0]), (QStringList{"Krem", "Parol"}));
    // "etiketle" marks a value taken from the label price. Parol's row lacks it because its
    // purchase price is known.
    EXPECT_EQ(byValue[0].subtitle, QStringLiteral("Kozmetik · 2 · 2 kutu · etiketle"));
    EXPECT_EQ(byValue[1].subtitle, QStringLiteral("İlaç · 1 · 10 kutu"));
    // The second sort ranks by boxes, so the order turns round and Parol's 10 come before Krem's
    // 2.
    EXPECT_EQ(stock[1].sorts[1].rows[0].value, QStringLiteral("10 kutu"));

    auto sales = salesTabs(a);
    EXPECT_EQ(titles(sales), (QStringList{QStringLiteral("Tümü"), QStringLiteral("Türe göre")}));
    ASSERT_EQ(sales[0].sorts.size(), 3u);
    // Profit is net minus cost, 100 - 60 = 40, or 40 % of the takings. Product 3 has no takings,
    // so its row leaves the percentage out instead of dividing by 0.
    EXPECT_EQ(sales[0].sorts[2].rows[0].subtitle, QStringLiteral("İlaç · 1 · ciro 100 TL · %40,0"));
    EXPECT_EQ(sales[0].sorts[2].rows[1].subtitle, QStringLiteral("Tipi belirsiz · 3 · ciro 0 TL"));
    EXPECT_EQ(sales[1].sorts[0].rows[0].subtitle, QStringLiteral("1 ürün, 4 kutu · kâr 40 TL (%40,0) · pay %100,0"));

    // The prescription tab depends on prescription rows being there; the first salesTabs call had
    // none and gave two tabs.
    data.salesRx = {saleRow("1", 1, 10, 5)};
    sales = salesTabs(PharmacyAnalysis(data, {}));
    EXPECT_EQ(titles(sales),
              (QStringList{QStringLiteral("Tümü"), QStringLiteral("Reçeteli"), QStringLiteral("Türe göre")}));
}

TEST(ProductTablesTest, PurchaseNoteAndFreeGoods)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    // Product 1 comes to 5 paid plus 1 free box, 6 in all. Product 2 has no free goods and so must
    // stay out of the free-goods sort.
    data.purchases = {purchaseRow("1", day(2024, 2, 1), 5, 1, 10), purchaseRow("2", day(2024, 2, 1), 3, 0, 10)};
    // The trailing 1 marks the invoice as an exchange, which takes its 3 boxes and 30 TL out of
    // the purchases.
    data.facts[PharmacyDataKind::outInvoices] = {fact("2024-03", "Depo", "1", 3, 30, 1)};
    auto tabs = purchaseTabs(PharmacyAnalysis(data, {}));
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(*tabs[0].note,
              QStringLiteral("Satış dönemi içindeki alımlar. Tutar = (adet + mal fazlası) × kutu başına alış, "
                             "KDV dahil. Takas/geçiş niteliğinde çıkan 3 kutunun alımı (30 TL) düşülmüştür."));
    ASSERT_EQ(tabs[0].sorts.size(), 3u);
    EXPECT_EQ(rowTitles(tabs[0].sorts[2]), QStringList{QStringLiteral("Ürün 1")});
    // The free goods shrink along with the purchase: 3 of 6 boxes remain, so 1 free box counts as
    // 1 × 3 / 6 = 0,50, stated as lying within those 3 boxes.
    EXPECT_EQ(tabs[0].sorts[2].rows[0].value, QStringLiteral("0,50 MF"));
    EXPECT_EQ(tabs[0].sorts[2].rows[0].subtitle, QStringLiteral("Tipi belirsiz · 1 · 3 kutunun içinde"));

    // The note speaks of purchases inside the sales period, so it disappears once the period has
    // no start.
    data.periodFrom.reset();
    EXPECT_FALSE(purchaseTabs(PharmacyAnalysis(data, {}))[0].note);
}

TEST(ProductTablesTest, DepotsAndDues)
{
    PharmacyData data = periodData(day(2025, 1, 1), day(2025, 12, 31));
    // With no purchases and no depot months there is nothing to tabulate, and the result is an
    // empty list rather than empty tabs.
    EXPECT_TRUE(depotTabs(PharmacyAnalysis(data, {}), day(2025, 3, 1)).empty());
    data.purchases = {purchaseRow("1", day(2025, 1, 5), 1, 0, 100, "A", day(2025, 3, 5)),
                      purchaseRow("2", day(2025, 2, 5), 1, 0, 40, "B", day(2025, 3, 9)),
                      purchaseRow("3", day(2025, 2, 5), 1, 0, 30, "C", day(2025, 3, 9)),
                      purchaseRow("4", day(2025, 2, 5), 1, 0, 20, "D", day(2025, 3, 9))};
    // These older months feed the yearly tab on their own; the purchases above are all from 2025.
    data.depotMonths = {{"A", "2024-01", 10}, {"B", "2024-02", 5}};
    const auto tabs = depotTabs(PharmacyAnalysis(data, {}), day(2025, 3, 1));
    EXPECT_EQ(titles(tabs), (QStringList{QStringLiteral("Depo payları"), QStringLiteral("Aylık alım"),
                                         QStringLiteral("Yaklaşan ödemeler"), QStringLiteral("Yıllara göre alım")}));
    // Purchases are grouped by the month they were bought in, newest first, and not by their due
    // date.
    EXPECT_EQ(rowTitles(tabs[1].sorts[0]), (QStringList{QStringLiteral("Şubat 2025"), "Ocak 2025"}));
    // The dues of 5 and 9 March merge into one month row holding all 190 TL, hence 100 %. Only the
    // three largest depots are named, so D with 20 TL is missing from the text.
    EXPECT_EQ(tabs[2].sorts[0].rows[0].subtitle, QStringLiteral("A 100 TL, B 40 TL, C 30 TL · pay %100,0"));
    // February 2024 holds 5 of the 15 TL bought in that year.
    EXPECT_EQ(tabs[3].sorts[0].rows[0].subtitle, QStringLiteral("1 depo · pay %33,3"));
    EXPECT_EQ(tabs[3].sorts[0].rows[0].title, QStringLiteral("Şubat 2024"));
}

TEST(ProductTablesTest, BalanceIdleAndIssues)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 6, 30));
    // Three products for three cases: one in stock without a sale, one with far more stock than it
    // sells, and one below zero.
    data.stock = {stockRow("dead", "Duran", 4, 10), stockRow("over", "Fazla", 100, 1), stockRow("neg", "Eksi", -2)};
    data.salesAll = {saleRow("over", 1, 10, 5), saleRow("neg", 2, 20, 30)};
    data.purchases = {purchaseRow("dead", day(2024, 2, 1), 4, 0, 10)};
    PharmacySettings settings;
    // The limit is a half on purpose: the note shows months as a whole number, so 2.5 must read as
    // 3.
    settings.overStockMonths = 2.5;
    const PharmacyAnalysis a(data, settings);

    const auto balance = balanceTabs(a);
    EXPECT_EQ(titles(balance), (QStringList{"Satıştan fazla alınan", "Stoktan eriyen"}));
    // Only Duran was bought beyond its sales, 4 against 0. The other two sold without a purchase,
    // Eksi 2 boxes and Fazla 1, which is also their order in the second tab.
    EXPECT_EQ(rowTitles(balance[0].sorts[0]), QStringList{"Duran"});
    EXPECT_EQ(balance[0].sorts[1].rows[0].value, QStringLiteral("+4 kutu"));
    EXPECT_EQ(balance[0].sorts[0].rows[0].subtitle,
              QStringLiteral("Tipi belirsiz · dead · alınan 4 · satılan 0 · stok 4"));
    EXPECT_EQ(rowTitles(balance[1].sorts[0]), (QStringList{"Eksi", "Fazla"}));

    const auto idle = idleTabs(a);
    EXPECT_TRUE(idle[1].note->contains(QStringLiteral("satış hızıyla 3 aydan")));
    // The closing words come from the purchase of 1 February, which lies inside the period.
    EXPECT_EQ(idle[0].sorts[0].rows[0].subtitle, QStringLiteral("Tipi belirsiz · dead · 4 kutu · dönemde alındı"));
    // January to June 2024 has 182 days, which at about 30.44 days a month makes the 5.98 months
    // used below.
    ASSERT_EQ(idle[1].sorts.size(), 2u);
    // 100 boxes while one sold in 5.98 months: about 598 months.
    EXPECT_EQ(idle[1].sorts[1].rows[0].value, QStringLiteral("598 ay"));

    const auto issues = issueTabs(a);
    // Eksi appears under both headings: its stock is -2, and it sold for 20 TL at a cost of 30, a
    // loss of 10. Fazla earned 5 TL and is not listed.
    EXPECT_EQ(titles(issues), (QStringList{"Negatif stok", QStringLiteral("Zararına satış")}));
    EXPECT_TRUE(issues[0].sorts[0].rows[0].warn);
    EXPECT_EQ(issues[1].sorts[0].rows[0].value, QStringLiteral("-10 TL"));

    PharmacyData clean = periodData(day(2024, 1, 1), day(2024, 6, 30));
    const PharmacyAnalysis empty(clean, {});
    // An issue tab exists only when it has rows, unlike the balance tabs, which are kept even when
    // empty.
    EXPECT_TRUE(issueTabs(empty).empty());
    EXPECT_EQ(balanceTabs(empty).size(), 2u); // both tabs stay, empty
}
