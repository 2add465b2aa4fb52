// The findings of a period, and its net profit and break-even.
#include "analytics/pharmacy_findings.h"
#include "analytics/pharmacy_profit.h"
#include "analytics/pharmacy_trends.h"
#include "analytics_fixture.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// Today is passed in, so the rules about the age of a period or the next dues give the same result
// on any date the tests run.
QStringList findings(const PharmacyData& data, const QDateTime& today, PharmacySettings settings = {})
{
    const PharmacyAnalysis a(data, settings);
    return pharmacyFindings(a, PharmacyTrends(a), today);
}

// A period with an opening count of 1000 and 100 sales cost; stock on hand is
// worth `onHand`, so the gap is onHand − (1000 + 100 − 100) = onHand − 1000.
PharmacyData reconciled(double onHand)
{
    PharmacyData data = periodData(day(2024, 3, 1), day(2024, 3, 31));
    data.salesAll = {saleRow("1", 10, 150, 100)};
    // Bought for 100 × 1, exactly the cost of the goods sold. The movements cancel out, and the
    // finding about purchases above cost stays silent.
    data.purchases = {purchaseRow("1", day(2024, 3, 5), 100, 0, 1)};
    data.stock = {stockRow("1", "", onHand, 1)};
    data.facts[PharmacyDataKind::inventory] = {fact("2024-03-01", "Açılış", "1", 1000, 1)};
    return data;
}

} // namespace

TEST(PharmacyFindingsTest, ReconciliationGap)
{
    const QDateTime recent = day(2024, 4, 10);
    // Stock 500 against 1000 expected: a gap of −500 over a threshold of 50.
    const QStringList gap = findings(reconciled(500), recent);
    // Stops the test before the list is indexed, should there be no findings.
    ASSERT_FALSE(gap.isEmpty());
    EXPECT_EQ(gap[0], QStringLiteral("Stok mutabakatında 500 TL eksik var: eldeki stok, dönem başı sayımı ve kayıtlı "
                                     "hareketlerden beklenenden az. Ayrıntı \"Stok mutabakatı\"nda; nedeni "
                                     "araştırılmalı."));
    // Stock above the expected value gives the same finding with the word for a surplus.
    EXPECT_TRUE(findings(reconciled(1500), recent)[0].contains(QStringLiteral("fazla var")));

    // 44 days after the end it is still told, 45 days after not.
    EXPECT_TRUE(findings(reconciled(500), day(2024, 5, 14))[0].startsWith(QStringLiteral("Stok mutabakatında")));
    for (const QString& f : findings(reconciled(500), day(2024, 5, 15)))
        EXPECT_FALSE(f.startsWith(QStringLiteral("Stok mutabakatında")));

    // A gap under and at the threshold is not told.
    PharmacySettings settings;
    // The threshold is a share of the stock on hand, by default 10 %: 1100 gives 110, and the gap
    // of 100 stays below it. Other findings may still appear, so the loop looks for this one by
    // its opening words.
    for (const QString& f : findings(reconciled(1100), recent, settings)) // gap 100, threshold 110
        EXPECT_FALSE(f.startsWith(QStringLiteral("Stok mutabakatında")));
    PharmacyData exact = reconciled(1000);
    // The opening count drops to 990 while 1000 is on hand. The gap equals the threshold exactly,
    // which shows that it has to be exceeded.
    exact.facts[PharmacyDataKind::inventory][0].value1 = 990; // gap 10 = 1 % of 1000
    settings.reconcileGapPct = 1;
    for (const QString& f : findings(exact, recent, settings))
        EXPECT_FALSE(f.startsWith(QStringLiteral("Stok mutabakatında")));

    // Without stock rows the last line is no "Fark" line.
    PharmacyData noStock = reconciled(500);
    // With no stock to hold against the expected value there is no gap. Otherwise the missing 1000
    // would be reported as a shortage.
    noStock.stock.clear();
    for (const QString& f : findings(noStock, recent))
        EXPECT_FALSE(f.startsWith(QStringLiteral("Stok mutabakatında")));
}

TEST(PharmacyFindingsTest, ExpiryAndPurchasesAboveCost)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    // Seen from 20 November 2024, three months reach into February 2025: the long expired row and
    // the February row count, March does not. Both belong to product 1, hence one product with 2 +
    // 1 = 3 boxes.
    data.facts[PharmacyDataKind::expiry] = {fact("2023-04", "", "1", 2), fact("2025-02", "", "1", 1),
                                            fact("2025-03", "", "2", 5)};
    // Supplies the label price of 10 for the value of 30. Zero boxes in stock keep the product out
    // of the dead stock, and the expiry value does not depend on that number.
    data.stock = {stockRow("1", "", 0, 10)};
    const QStringList expiry = findings(data, day(2024, 11, 20));
    ASSERT_EQ(expiry.size(), 1);
    EXPECT_EQ(expiry[0], QStringLiteral("1 ürünün miadı 3 ay içinde doluyor ya da dolmuş (3 kutu, 30 TL)."));

    data.facts[PharmacyDataKind::expiry].clear();
    data.salesAll = {saleRow("1", 1, 150, 100)};
    // 105 against a cost of 100 is exactly 5 % more and is not told; 106 is, with the difference
    // of 6.
    data.purchases = {purchaseRow("1", day(2024, 2, 1), 105, 0, 1)};
    EXPECT_TRUE(findings(data, day(2025, 1, 1)).isEmpty());
    data.purchases[0].units = 106;
    const QStringList above = findings(data, day(2025, 1, 1));
    ASSERT_EQ(above.size(), 1);
    EXPECT_EQ(above[0], QStringLiteral("Dönemde alım, satılan malın maliyetinden 6 TL fazla. Fark stok artışından, "
                                       "depoya iade ve takaslardan ya da eksik maliyet kaydından gelebilir."));
    // No purchases at all is no finding either, although sales have a cost.
    data.purchases.clear();
    EXPECT_TRUE(findings(data, day(2025, 1, 1)).isEmpty());
}

TEST(PharmacyFindingsTest, DueSpikesAndProductProblemsInOrder)
{
    // January 49 + 102, February 150, March 99 and April 0 make 400 over four months. The April
    // line is worth nothing but is needed: without it the average would be 133 and no month would
    // reach one and a half times that.
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 6, 30));
    // Average monthly purchase 100 over four months; dues of 151 in March, 150 in April.
    data.purchases = {purchaseRow("p", day(2024, 1, 5), 1, 0, 49, "D", day(2024, 3, 5)),
                      purchaseRow("p", day(2024, 1, 6), 1, 0, 102, "D", day(2024, 3, 6)),
                      purchaseRow("p", day(2024, 2, 5), 1, 0, 150, "D", day(2024, 4, 1)),
                      purchaseRow("p", day(2024, 3, 5), 1, 0, 99, "D", day(2024, 2, 1)),
                      purchaseRow("q", day(2024, 4, 5), 1, 0, 0, "D", day(2024, 5, 1))};
    data.purchases[4].amount = 0;
    // "p" is listed with zero boxes, so it does not join the unsold products in stock although it
    // has no sale.
    data.stock = {stockRow("dead", "", 2, 10), stockRow("over", "", 100, 1), stockRow("neg", "", -2),
                  stockRow("p", "", 0)};
    data.salesAll = {saleRow("over", 1, 10, 5), saleRow("loss", 1, 10, 30), saleRow("free", 1, 50, 0)};
    // On 1 March the February due of 99 is past. March has 49 + 102 = 151, just above 1.5 × 100,
    // and April has exactly 150 and is not told.
    const QStringList f = findings(data, day(2024, 3, 1));
    // The indexes below rely on this count. On failure the joined list shows which finding is
    // extra or missing.
    ASSERT_EQ(f.size(), 7) << f.join('\n').toStdString();
    // Purchases of 400 stand against a sales cost of 5 + 30 + 0 = 35. The order is fixed:
    // purchases and dues first, then the product problems.
    EXPECT_TRUE(f[0].startsWith(QStringLiteral("Dönemde alım"))) << f[0].toStdString();
    // The ratio 1.51 is shown with one decimal and a decimal comma.
    EXPECT_EQ(f[1], QStringLiteral("Mart 2024 ayında vadesi gelen alım 151 TL; aylık ortalama alımın 1,5 katı."));
    EXPECT_EQ(f[2], QStringLiteral("1 ürün stokta duruyor ama dönemde hiç satılmamış (20 TL)."));
    EXPECT_TRUE(f[3].startsWith(QStringLiteral("1 üründe stok 6 aylık satıştan fazla; fazlası ")));
    EXPECT_EQ(f[4], QStringLiteral("1 üründe stok eksi görünüyor; giriş faturası işlenmemiş olabilir."));
    // 10 − 30 = −20; the sum keeps its sign in the text.
    EXPECT_EQ(f[5], QStringLiteral("1 ürün dönemde zararına satılmış (toplam -20 TL)."));
    EXPECT_EQ(f[6], QStringLiteral("1 satılan ürünün maliyeti sıfır kayıtlı; kâr rakamı bu kadar şişkin."));
}

TEST(PharmacyProfitTest, NetProfitBreakEvenAndSafetyMargin)
{
    PharmacyData data = periodData(day(2023, 1, 1), day(2023, 12, 31));
    data.salesAll = {saleRow("1", 1, 100000, 75000)};
    const PharmacyAnalysis a(data, {});
    // The period end is stored as midnight of 31 December, yet the entry at 18:00 that day must
    // count, while midnight of the next day must not. The first day counts too, so 7000 + 3000 +
    // 2000 = 12000 remain.
    const std::vector<ExpenseEntry> entries{
        {7000, QStringLiteral("Kira"), day(2023, 5, 1)},
        {3000, QString(), day(2023, 12, 31).addSecs(18 * 3600)},
        {2000, QString(), day(2023, 1, 1)},
        {999, QStringLiteral("Kira"), day(2024, 1, 1)},   // the next day at 00:00
        {555, QStringLiteral("Kira"), day(2022, 12, 31)}, // before the start
    };
    const NetProfit p = computeNetProfit(a, entries, 1234.0);
    EXPECT_EQ(p.expenses, 12000);
    ASSERT_EQ(p.expenseLines.size(), 2u);
    EXPECT_EQ(p.expenseLines[0], std::make_pair(QStringLiteral("Kira"), 7000.0));
    // Entries without a category are merged into one line: 3000 + 2000.
    EXPECT_EQ(p.expenseLines[1], std::make_pair(QStringLiteral("Kategorisiz"), 5000.0));
    // (25000 − 12000) / 100000. The receivable of 1234 is passed through and does not raise the
    // profit.
    EXPECT_NEAR(p.netMargin(), 0.13, 1e-12);
    ASSERT_TRUE(p.breakEvenMonthlySales());
    // 365 / 30.44 ≈ 11.99 months give expenses of about 1000.8 a month; at a gross margin of 0.25
    // these take about 4003.1 of sales to cover.
    EXPECT_NEAR(*p.breakEvenMonthlySales(), 4003.1, 0.05);
    ASSERT_TRUE(p.safetyMargin());
    // The share by which sales could fall before the profit is gone: 12000 / 0.25 = 48000 of
    // 100000 are needed, so 0.52 is left.
    EXPECT_NEAR(*p.safetyMargin(), 0.52, 1e-9);
    EXPECT_EQ(p.sgkReceivable, 1234.0);

    // Without expenses there is nothing to break even on, so both figures are empty and not zero.
    // The net margin then equals the gross margin.
    const NetProfit none = computeNetProfit(a, {});
    EXPECT_EQ(none.expenses, 0);
    EXPECT_TRUE(none.expenseLines.empty());
    EXPECT_FALSE(none.breakEvenMonthlySales());
    EXPECT_FALSE(none.safetyMargin());
    EXPECT_DOUBLE_EQ(none.netMargin(), 0.25);
}

TEST(PharmacyProfitTest, NoBreakEvenWithoutMarginSalesOrPeriod)
{
    PharmacyData loss = periodData(day(2023, 1, 1), day(2023, 12, 31));
    // Each sale loses money, so no amount of sales could cover the expenses.
    loss.salesAll = {saleRow("1", 1, 100, 120)};
    EXPECT_FALSE(computeNetProfit(PharmacyAnalysis(loss, {}), {{10, {}, day(2023, 6, 1)}}).breakEvenMonthlySales());

    PharmacyData nothing = periodData(day(2023, 1, 1), day(2023, 12, 31));
    // There are expenses but no sales; the margin is defined as 0 here, since dividing by net
    // sales of 0 gives no usable number.
    EXPECT_EQ(computeNetProfit(PharmacyAnalysis(nothing, {}), {{10, {}, day(2023, 6, 1)}}).netMargin(), 0);

    PharmacyData noPeriod = periodData(std::nullopt, std::nullopt);
    noPeriod.salesAll = {saleRow("1", 1, 100, 50)};
    // Without bounds, expenses of any date count: 10 + 20 = 30. The gross margin of 0.5 is
    // positive, so it is the missing number of months that leaves both figures empty.
    const NetProfit p = computeNetProfit(PharmacyAnalysis(noPeriod, {}),
                                         {{10, {}, day(1999, 6, 1)}, {20, {}, day(2099, 6, 1)}});
    EXPECT_EQ(p.expenses, 30);
    EXPECT_EQ(p.months, 0);
    EXPECT_FALSE(p.breakEvenMonthlySales());
    EXPECT_FALSE(p.safetyMargin());
}
