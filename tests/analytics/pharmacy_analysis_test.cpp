// The per-product statistics and the key figures of one sales period.
#include "analytics/pharmacy_analysis.h"
#include "analytics_fixture.h"
#include "core/tr_date.h"

#include <gtest/gtest.h>

#include <map>

using namespace rudo;
using namespace rudo::test;

namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well as the members.
// The list holds pointers to the statistics, while the copied keys stay usable on their own.
QStringList keys(const ProductList& list)
{
    QStringList out;
    for (const ProductStat* p : list)
        out << p->key;
    return out;
}

} // namespace

// Both end days count: 1 to 7 March is 7 days, and the leap year 2024 has 366. Three days give a
// flat 0.25, yet seven give 7 / 30.44 ≈ 0.23, so 0.25 is no lower bound of the result. Without a
// start there is no length at all.
TEST(PharmacyAnalysisTest, MonthsOfThePeriod)
{
    struct Case {
        std::optional<QDateTime> from, to;
        std::optional<double> months;
    };
    const Case cases[] = {
        {day(2024, 3, 1), day(2024, 3, 3), 0.25},          {day(2024, 3, 1), day(2024, 3, 7), 7 / 30.44},
        {day(2024, 1, 1), day(2024, 12, 31), 366 / 30.44}, {day(2023, 1, 1), day(2023, 12, 31), 365 / 30.44},
        {std::nullopt, day(2024, 3, 7), std::nullopt},
    };
    for (const Case& c : cases) {
        const PharmacyAnalysis a(periodData(c.from, c.to), {});
        // Must be an ASSERT: the values are dereferenced below, which an empty optional does not
        // allow.
        ASSERT_EQ(a.months().has_value(), c.months.has_value());
        if (c.months) {
            EXPECT_DOUBLE_EQ(*a.months(), *c.months);
        }
    }
}

TEST(PharmacyAnalysisTest, WithoutAPeriodStartEveryPurchaseCountsAndNothingIsOverStock)
{
    PharmacyData data = periodData(std::nullopt, day(2024, 3, 31));
    data.stock = {stockRow("1", "A", 1000)};
    data.salesAll = {saleRow("1", 1, 10, 5)};
    // One line lies years before the end of the period and one years after it. Both count (2 + 3 =
    // 5 boxes), so an end without a start filters nothing.
    data.purchases = {purchaseRow("1", day(2019, 1, 1), 2, 0, 5), purchaseRow("1", day(2030, 1, 1), 3, 0, 5)};
    const PharmacyAnalysis a(data, {});
    EXPECT_EQ(a.periodPurchases().size(), 2u);
    EXPECT_EQ(a.purchaseUnits(), 5);
    // 1000 boxes against a single sale would be far too many, but without a period length there is
    // no monthly rate to measure them by.
    EXPECT_TRUE(a.overStock().empty());
}

// The two channel reports add up to 2 + 1 + 4 = 7 boxes, 100 + 30 + 40 = 170 net and 60 + 20 + 30
// = 110 cost. Once the all-channel report has rows, the totals come from it alone; adding the
// channels on top would count sales twice.
TEST(PharmacyAnalysisTest, ChannelReportsMakeTheTotalsOnlyWithoutTheAllChannelReport)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    data.salesRx = {saleRow("1", 2, 100, 60)};
    data.salesRetail = {saleRow("1", 1, 30, 20), saleRow("2", 4, 40, 30)};
    {
        const PharmacyAnalysis a(data, {});
        EXPECT_EQ(a.soldUnits(), 7);
        EXPECT_EQ(a.netSales(), 170);
        EXPECT_EQ(a.salesCost(), 110);
        EXPECT_EQ(a.grossProfit(), 60);
        EXPECT_EQ(a.rxNet(), 100);
        EXPECT_EQ(a.retailNet(), 70);
        EXPECT_DOUBLE_EQ(a.margin(), 60.0 / 170);
        EXPECT_TRUE(a.hasChannels());
    }
    // Differs on purpose from the 130 that the channels give for product 1, so that the totals
    // show which report they were read from.
    data.salesAll = {saleRow("1", 3, 125, 80)};
    data.salesAll[0].firm = QStringLiteral("Firma");
    const PharmacyAnalysis a(data, {});
    EXPECT_EQ(a.netSales(), 125);
    EXPECT_EQ(a.soldUnits(), 3);
    // The channel figures still come from their own reports and need not add up to the net sales
    // of 125.
    EXPECT_EQ(a.rxNet() + a.retailNet(), 170);
    // Product 2 is in the retail report but not in the all-channel one. It keeps its statistics,
    // with net sales of 0 beside a retail net of 40.
    const ProductStat* two = a.stat(QStringLiteral("2"));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->netSales, 0);
    EXPECT_EQ(two->retailNet, 40);
    EXPECT_EQ(a.stat(QStringLiteral("1"))->firm, QStringLiteral("Firma"));
    EXPECT_EQ(two->type, QStringLiteral("Tipi belirsiz"));
}

TEST(PharmacyAnalysisTest, PassThroughGoodsLeaveThePurchases)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    // The out invoices are set against the boxes of product 1 from both years, free ones included:
    // 5 + 1 + 4 = 10. The 2023 line is therefore needed for the ratio although it lies outside the
    // period.
    data.purchases = {purchaseRow("1", day(2024, 2, 1), 5, 1, 10), purchaseRow("1", day(2023, 2, 1), 4, 0, 10),
                      purchaseRow("2", day(2024, 2, 1), 2, 0, 7)};
    // The first two rows take 3 + 1 = 4 boxes of product 1 out. The third, with another text and a
    // last value of 0, takes nothing from product 2, although its 9 boxes exceed the 2 bought.
    data.facts[PharmacyDataKind::outInvoices] = {fact("2024-03", "Depo", "1", 3, 30, 1),
                                                 fact("2024-04", "Depo", "1", 1, 10, 1),
                                                 fact("2024-04", "Firma", "2", 9, 90, 0)};
    {
        const PharmacyAnalysis a(data, {});
        // 4 of 10 purchased boxes went out: 60 % of each line stays.
        ASSERT_EQ(a.purchases().size(), 3u);
        EXPECT_DOUBLE_EQ(a.purchases()[0].units, 3);
        EXPECT_DOUBLE_EQ(a.purchases()[0].freeUnits, 0.6);
        EXPECT_DOUBLE_EQ(a.purchases()[2].units, 2);
        EXPECT_DOUBLE_EQ(a.passThroughUnits(), 2.4); // only the line of the period
        // 40 % of the 6 boxes of the period line is 2.4, at 10 each.
        EXPECT_DOUBLE_EQ(a.passThroughValue(), 24);
        EXPECT_EQ(a.periodPurchases().size(), 2u);
        // Free boxes are part of the purchased units: 3 + 0.6.
        EXPECT_DOUBLE_EQ(a.stat(QStringLiteral("1"))->purchaseUnits, 3.6);
        EXPECT_DOUBLE_EQ(a.stat(QStringLiteral("1"))->purchaseMfUnits, 0.6);
    }
    // Now 3 + 7 boxes leave, as many as were bought. The lines of product 1 are dropped and not
    // kept with zero units, while the pass-through still reports the 5 + 1 boxes of the period.
    data.facts[PharmacyDataKind::outInvoices][1].value1 = 7; // 10 of 10
    const PharmacyAnalysis a(data, {});
    ASSERT_EQ(a.purchases().size(), 1u);
    EXPECT_EQ(a.purchases()[0].barcode, QStringLiteral("2"));
    ASSERT_EQ(a.periodPurchases().size(), 1u);
    EXPECT_DOUBLE_EQ(a.passThroughUnits(), 6);
}

TEST(PharmacyAnalysisTest, ProductsCostsAndOffers)
{
    PharmacyData data = periodData(day(2024, 3, 1), day(2024, 3, 31));
    data.stock = {stockRow("1", "Stoklu", 5, 20), stockRow("2", "Satılan", 0, 30), stockRow("3", "Fiyatlı", 2, 40),
                  stockRow("5", "Aynı gün", 1, 9)};
    data.salesAll = {saleRow("2", 4, 100, 48), saleRow("", 1, 5, 2, "Barkodsuz")};
    // The newer purchase of product 1 stands first, so taking the last line met would give 11 and
    // not 12. Product 5 has two lines of one date to settle the tie. Every line is older than the
    // period, so costs are looked up beyond it.
    data.purchases = {purchaseRow("1", day(2023, 6, 1), 1, 0, 12), purchaseRow("1", day(2023, 1, 1), 1, 0, 11),
                      purchaseRow("5", day(2023, 6, 1), 1, 0, 7), purchaseRow("5", day(2023, 6, 1), 1, 0, 8),
                      purchaseRow("9", day(2023, 6, 1), 1, 0, 3)};
    ProductRow listed = stockRow("4", "Yalnız listede", std::nullopt, 50);
    // Product 3 is also in stock under another name and price. The product list fills just what
    // the stock row left empty, here firm and type; the name and the price of 40 stay.
    ProductRow typed = stockRow("3", "Liste adı", std::nullopt, 99, QStringLiteral("İlaç"));
    typed.firm = QStringLiteral("Firma");
    data.products = {listed, typed};
    const PharmacyAnalysis a(data, {});

    EXPECT_FALSE(a.stat(QStringLiteral("4"))); // only on the product list
    EXPECT_FALSE(a.stat(QStringLiteral("9"))); // only bought before the period
    // A sale without a barcode is keyed by its name behind the prefix "ad:", so it is not lost and
    // cannot merge with other such sales of a different name.
    ASSERT_TRUE(a.stat(QStringLiteral("ad:Barkodsuz")));
    EXPECT_EQ(a.stat(QStringLiteral("1"))->lastCost, 12); // the later purchase before the period
    // 48 / 4 = 12.
    EXPECT_EQ(a.stat(QStringLiteral("2"))->lastCost, 12); // cost / boxes when never bought
    EXPECT_FALSE(a.stat(QStringLiteral("3"))->lastCost);
    EXPECT_EQ(a.stat(QStringLiteral("3"))->unitValue(), 40); // the label price; the stock's came first
    EXPECT_EQ(a.stat(QStringLiteral("3"))->name, QStringLiteral("Fiyatlı"));
    EXPECT_EQ(a.stat(QStringLiteral("3"))->firm, QStringLiteral("Firma"));
    EXPECT_EQ(a.stat(QStringLiteral("3"))->type, QStringLiteral("İlaç"));
    EXPECT_EQ(a.stat(QStringLiteral("5"))->lastCost, 7); // same date: the first line

    // Boxes are valued at the last cost, or at the label price where there is none, as for product
    // 3: 60 + 80 + 7 = 147. Product 2 has a cost but no boxes and adds nothing.
    EXPECT_EQ(a.stockValue(), 5 * 12 + 2 * 40 + 7);
    EXPECT_EQ(a.stockLabelValue(), 5 * 20 + 2 * 40 + 9);
    EXPECT_EQ(a.stockWithoutCost(), 1);
    // Purchases before the period are enough for hasPurchases, even though the period itself has
    // none.
    EXPECT_TRUE(a.hasPurchases());
    EXPECT_TRUE(a.periodPurchases().empty());
}

TEST(PharmacyAnalysisTest, ProblemLists)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 6, 30));
    // The dead products come smaller first and are expected larger first, 5 × 10 before 2 × 10.
    // The negative ones are expected with the deepest shortage first.
    data.stock = {stockRow("dead1", "", 2, 10), stockRow("dead2", "", 5, 10), stockRow("neg1", "", -1),
                  stockRow("neg2", "", -3), stockRow("over", "", 100, 2)};
    // lossA loses 0.004 and is left out, lossB loses 0.006 and is listed, so differences below
    // half a cent do not count as a loss. "zero" has no cost either, but without income it is no
    // zero-cost sale.
    data.salesAll = {saleRow("over", 6, 60, 30),  saleRow("lossA", 1, 10, 10.004), saleRow("lossB", 1, 10, 10.006),
                     saleRow("lossC", 1, 10, 15), saleRow("free", 1, 100, 0),      saleRow("zero", 1, 0, 0)};
    PharmacySettings settings;
    const PharmacyAnalysis a(data, settings);
    EXPECT_EQ(keys(a.deadStock()), (QStringList{"dead2", "dead1"}));
    EXPECT_EQ(keys(a.negativeStock()), (QStringList{"neg2", "neg1"}));
    EXPECT_EQ(keys(a.lossMakers()), (QStringList{"lossC", "lossB"}));
    EXPECT_EQ(keys(a.zeroCostSales()), (QStringList{"free"}));
    ASSERT_EQ(keys(a.overStock()), (QStringList{"over"}));
    // 182 days = 5.98 months; 6 months of sales cover 6.02 boxes.
    const ProductStat& over = *a.stat(QStringLiteral("over"));
    // The rate is 6 boxes / 5.98 months ≈ 1.004 a month. Six months need about 6.02, which leaves
    // some 93.98 of the 100 boxes as excess.
    EXPECT_NEAR(a.excessUnits(over), 100 - 6 * 6 / (182 / 30.44), 1e-9);

    // With no sales at all, every product would look unsold, so the list stays empty instead of
    // reporting the whole stock as dead.
    data.salesAll.clear();
    EXPECT_TRUE(PharmacyAnalysis(data, settings).deadStock().empty());
}

TEST(PharmacyAnalysisTest, PurchaseGroupsAndDues)
{
    PharmacyData data = periodData(day(2025, 1, 1), day(2025, 12, 31));
    // The lines are worth 100, (2 + 1) × 10 = 30, 50 and 80. January and February thus both come
    // to 130, which is also the average.
    data.purchases = {purchaseRow("1", day(2025, 1, 5), 1, 0, 100, "Depo A", day(2025, 2, 20)),
                      purchaseRow("2", day(2025, 1, 9), 2, 1, 10, "", day(2025, 3, 1)),
                      purchaseRow("3", day(2025, 2, 9), 1, 0, 50, "Depo B", day(2025, 3, 31)),
                      purchaseRow("4", day(2025, 2, 9), 1, 0, 80, "Depo A", day(2025, 4, 2))};
    data.depotMonths = {{"Depo A", "2024-02", 5}, {"Depo B", "2024-01", 7}, {"Depo B", "2024-02", 1}};
    const PharmacyAnalysis a(data, {});

    const auto months = a.monthlyPurchases();
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].label, "2025-01");
    EXPECT_EQ(months[0].value, 130);
    EXPECT_EQ(months[0].units, 4);
    EXPECT_EQ(a.averageMonthlyPurchase(), 130);

    const auto depots = a.depots();
    ASSERT_EQ(depots.size(), 3u);
    // Largest value first: Depo A 100 + 80 = 180, Depo B 50, and the line without a depot 30 under
    // a label of its own.
    EXPECT_EQ(depots[0].label, "Depo A");
    EXPECT_EQ(depots[0].value, 180);
    EXPECT_EQ(depots[2].label, "Depo belirsiz");

    // Whole months count: on 15 March the due of 1 March still belongs to the result (30 + 50 =
    // 80), while February is left out.
    const auto dues = a.upcomingDues(day(2025, 3, 15));
    ASSERT_EQ(dues.size(), 2u);
    EXPECT_EQ(dues[0].label, "2025-03");
    EXPECT_EQ(dues[0].value, 80);
    EXPECT_EQ(dues[1].label, "2025-04");
    const auto march = a.duesOfMonth(QStringLiteral("2025-03"));
    ASSERT_EQ(march.size(), 2u);
    EXPECT_EQ(march[0].label, "Depo B");
    EXPECT_EQ(march[1].label, "Depo belirsiz");

    // Built from depotMonths and not from the purchase lines. The months come out in time order
    // although February was given first, and February adds both depots: 5 + 1 = 6.
    const auto history = a.monthlyHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].label, "2024-01");
    EXPECT_EQ(history[1].value, 6);
    EXPECT_EQ(history[1].count, 2);
}

TEST(PharmacyAnalysisTest, TotalsByType)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 1, 31));
    // The Kozmetik product has no sale, so its type appears among the stock groups but not among
    // the sales groups. Both results are sorted by amount, not by label.
    data.stock = {stockRow("1", "", 2, 10, "İlaç"), stockRow("2", "", 1, 100, "Kozmetik"), stockRow("3", "", 1, 5)};
    data.salesAll = {saleRow("1", 1, 20, 10), saleRow("3", 2, 30, 20)};
    data.salesAll[0].type = QStringLiteral("İlaç");
    const PharmacyAnalysis a(data, {});
    const auto sales = a.salesByType();
    ASSERT_EQ(sales.size(), 2u);
    EXPECT_EQ(sales[0].label, "Tipi belirsiz");
    EXPECT_EQ(sales[0].profit, 10);
    const auto stock = a.stockByType();
    ASSERT_EQ(stock.size(), 3u);
    EXPECT_EQ(stock[0].label, "Kozmetik");
    EXPECT_EQ(stock[1].label, "İlaç");
    EXPECT_EQ(stock[1].value, 20);
    EXPECT_EQ(stock[1].units, 2);
}

// The month groups are built once per month met and the lines are kept as
// positions into the loaded lines; both must read every line as a plain pass
// with monthKey would, across month and year ends and with rescaled lines in
// between.
TEST(PharmacyAnalysisTest, MonthGroupsMatchAPlainPassOverTheLines)
{
    PharmacyData data = periodData(day(2024, 11, 1), day(2025, 2, 28));
    const QDateTime dates[] = {day(2024, 12, 31), day(2025, 1, 1),   day(2024, 12, 1), day(2025, 1, 31),
                               day(2025, 2, 1),   day(2024, 12, 31), day(2025, 2, 28), day(2023, 12, 15),
                               day(2025, 3, 1),   day(2024, 2, 29)};
    int i = 0;
    // Pairs each invoice date with each due date, 100 lines in all. The remainders of i vary
    // product, boxes and price, and leave some lines without a depot or a due date.
    for (const QDateTime& invoice : dates) {
        for (const QDateTime& due : dates) {
            const QString barcode = QString::number(i % 3);
            data.purchases.push_back(purchaseRow(barcode, invoice, 1 + i % 4, i % 2, 10 + i, i % 5 ? "Depo A" : "",
                                                 i % 7 ? std::optional(due) : std::nullopt));
            ++i;
        }
    }
    data.facts[PharmacyDataKind::outInvoices] = {fact("2025-01", "Depo", "1", 5, 50, 1)}; // "1" is rescaled
    const PharmacyAnalysis a(data, {});

    const std::vector<PurchaseRow> lines = a.purchases();
    // Holds because 5 boxes going out are far fewer than those bought of product 1. Its lines
    // shrink but none is dropped, so index n means the same line in both lists.
    ASSERT_EQ(lines.size(), data.purchases.size());
    std::map<QString, double> byMonth, upcoming, januaryDepots;
    for (size_t n = 0; n < lines.size(); ++n) {
        const PurchaseRow& row = lines[n];
        const bool rescaled = row.barcode == "1";
        EXPECT_EQ(rescaled, row.units != data.purchases[n].units || row.freeUnits != data.purchases[n].freeUnits);
        const double value = (row.units + row.freeUnits) * row.amount;
        byMonth[monthKey(row.invoiceDate)] += value;
        // Keys of the form year-month with leading zeros sort as text in time order, so a plain
        // string comparison selects the months from January 2025 on.
        if (row.dueDate && monthKey(*row.dueDate) >= "2025-01")
            upcoming[monthKey(*row.dueDate)] += value;
        if (row.dueDate && monthKey(*row.dueDate) == "2025-01")
            januaryDepots[row.depot.isEmpty() ? QStringLiteral("Depo belirsiz") : row.depot] += value;
    }
    // Adds up equal labels, so a month split over two groups would show in the size of the result
    // set against the number of months only if compared separately; the order of the groups is
    // lost here as well.
    const auto asMap = [](const std::vector<GroupTotal>& groups) {
        std::map<QString, double> out;
        for (const GroupTotal& g : groups)
            out[g.label] += g.value;
        return out;
    };
    const auto expectSame = [](const std::map<QString, double>& got, const std::map<QString, double>& want) {
        // Equal sizes are what lets the loop advance both iterators while testing just one for its
        // end. A failed ASSERT leaves this lambda, not the test.
        ASSERT_EQ(got.size(), want.size());
        for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
            EXPECT_EQ(g->first, w->first);
            EXPECT_NEAR(g->second, w->second, 1e-9) << g->first.toStdString();
        }
    };
    expectSame(asMap(a.monthlyPurchases()), byMonth);
    expectSame(asMap(a.upcomingDues(day(2025, 1, 20))), upcoming);
    expectSame(asMap(a.duesOfMonth(QStringLiteral("2025-01"))), januaryDepots);
    // The maps above sort by themselves, so the order needs its own check. The first month also
    // lies before the period, which shows that the groups cover the loaded lines and not just
    // those of the period.
    EXPECT_EQ(a.monthlyPurchases().front().label, "2023-12");
}
