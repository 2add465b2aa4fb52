// Time series, product classes, outgoing invoices and the stock reconciliation.
#include "analytics/pharmacy_trends.h"
#include "analytics_fixture.h"
#include "core/tr_date.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

const QString kTrendsMinus(QChar(0x2212));

// The rows replace whatever the kind held before, so calls for the same kind do not add up. The
// data comes in by value, and the result has to be assigned back.
PharmacyData withFacts(PharmacyData data, PharmacyDataKind kind, std::vector<FactRow> rows)
{
    data.facts[kind] = std::move(rows);
    return data;
}

// Monthly sales rows of one barcode: boxes per month key.
std::vector<FactRow> monthly(const QString& barcode, const std::vector<std::pair<QString, double>>& boxes)
{
    std::vector<FactRow> rows;
    for (const auto& [month, units] : boxes)
        rows.push_back(fact(month, "P", barcode, units, units * 10, units * 6, 1));
    return rows;
}

std::vector<std::pair<QString, double>> monthsOf(const QString& first, int count, double each)
{
    std::vector<std::pair<QString, double>> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(PharmacyTrends::ymAdd(first, i), each);
    return out;
}

} // namespace

TEST(PharmacyTrendsTest, MonthKeyArithmetic)
{
    EXPECT_EQ(PharmacyTrends::ymAdd("2024-01", -2), "2023-11");
    EXPECT_EQ(PharmacyTrends::ymAdd("2024-11", 2), "2025-01");
    EXPECT_EQ(PharmacyTrends::ymAdd("2024-12", -24), "2022-12");
}

TEST(PharmacyTrendsTest, LastFullMonthAndTrendEnd)
{
    {
        const PharmacyAnalysis a(periodData(day(2024, 1, 1), day(2024, 12, 31)), {});
        const PharmacyTrends t(a);
        EXPECT_EQ(t.lastFullMonth(), 12);
        EXPECT_FALSE(t.trendEnd());
        EXPECT_TRUE(t.momentum().empty());
        EXPECT_TRUE(t.seasonal().empty());
        EXPECT_TRUE(t.rareSellers().empty());
    }
    struct Case {
        const char* lastDay;
        int lastFullMonth;
        const char* trendEnd;
    };
    // The monthly facts run to March; the last daily row decides which months are complete. 30
    // April closes April, 29 April does not, and 15 January leaves no finished month in its year,
    // so the answer wraps to 12. trendEnd is March where lastFullMonth is 3 and February in the
    // other cases.
    const Case cases[] = {{"2024-04-30", 4, "2024-02"},
                          {"2024-04-29", 3, "2024-03"},
                          {"2024-01-15", 12, "2024-02"},
                          {"2024-03-20", 2, "2024-02"},
                          {"2024-03-31", 3, "2024-03"}};
    for (const Case& c : cases) {
        PharmacyData data = periodData(day(2024, 1, 1), day(2024, 3, 31));
        data = withFacts(data, PharmacyDataKind::salesMonthly, monthly("1", monthsOf("2024-01", 3, 1)));
        data = withFacts(data, PharmacyDataKind::salesDaily,
                         {fact("2024-01-02", "P", "", 1), fact(c.lastDay, "P", "", 1)});
        const PharmacyAnalysis a(data, {});
        const PharmacyTrends t(a);
        EXPECT_EQ(t.lastFullMonth(), c.lastFullMonth) << c.lastDay;
        EXPECT_EQ(t.trendEnd(), QString::fromLatin1(c.trendEnd)) << c.lastDay;
    }
}

TEST(PharmacyTrendsTest, SalesSeries)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    data = withFacts(data, PharmacyDataKind::salesMonthly,
                     {fact("2024-03", "R", "1", 2, 100, 60, 1), fact("2024-03", "P", "1", 1, 30, 20, 1),
                      fact("2023-03", "P", "1", 1, 10, 5, 1), fact("2024-04", "P", "1", 1, 10, 5, 1)});
    // Daily rows carry transactions, amount, cash and card, in that order. March 2024 has 5 + 3 +
    // 1 + 2 = 11 transactions, and these, not the monthly rows, fill march.count.
    data = withFacts(data, PharmacyDataKind::salesDaily,
                     {fact("2024-03-04", "R", "", 5, 50), fact("2024-03-04", "P", "", 3, 30, 20, 10),
                      fact("2024-03-11", "P", "", 1, 10, 10, 0), fact("2024-03-31", "P", "", 2, 20, 5, 15),
                      fact("2023-12-25", "P", "", 9, 90)});
    // The part after the dash is the hour. The row 1-x has none and is dropped, and the 2023 row
    // lies outside the period, which leaves 9 o'clock with 40 on prescription and 4 + 1 = 5
    // transactions.
    data = withFacts(data, PharmacyDataKind::salesHourly,
                     {fact("2024", "R", "1-9", 4, 40), fact("2024", "P", "1-9", 1, 5), fact("2023", "P", "1-10", 7, 7),
                      fact("2024", "P", "1-x", 7, 7)});
    const PharmacyAnalysis a(data, {});
    const PharmacyTrends t(a);

    ASSERT_EQ(t.months().size(), 3u);
    // The months are sorted and not cut to the period, so 2023-03 comes first. That is also why
    // previousYear finds a partner for March 2024; April has none, as there are no facts for
    // 2023-04.
    const Bucket& march = t.months()[1];
    EXPECT_EQ(march.key, "2024-03");
    EXPECT_EQ(march.rx, 100);
    EXPECT_EQ(march.retail, 30);
    EXPECT_EQ(march.units, 3);
    EXPECT_EQ(march.count, 11); // daily transactions of the month
    ASSERT_TRUE(t.previousYear("2024-03"));
    EXPECT_EQ(t.previousYear("2024-03")->retail, 10);
    EXPECT_FALSE(t.previousYear("2024-04"));

    // Daily data to 31 March: every year covers January to March only.
    ASSERT_EQ(t.years(true).size(), 2u);
    EXPECT_EQ(t.years(true)[1].retail, 30);
    EXPECT_EQ(t.years()[1].retail, 40);

    const auto hours = t.hours();
    ASSERT_EQ(hours.size(), 1u);
    EXPECT_EQ(hours[0].key, "09:00");
    EXPECT_EQ(hours[0].rx, 40);
    EXPECT_EQ(hours[0].count, 5);

    // Averages are per day that has data, not per weekday of the period. The two Mondays give (50
    // + 0) / 2 = 25, (30 + 10) / 2 = 20 and 9 / 2 = 4.5. 25 December 2023 was a Monday too, but
    // lies outside the period. Thursday has no rows and reads 0.
    const auto days = t.weekdayAverages();
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days[0].key, "Pazartesi"); // 4 and 11 March
    EXPECT_EQ(days[0].rx, 25);
    EXPECT_EQ(days[0].retail, 20);
    EXPECT_EQ(days[0].count, 4.5);
    EXPECT_EQ(days[6].key, "Pazar"); // 31 March
    EXPECT_EQ(days[6].count, 2);
    EXPECT_EQ(days[3].count, 0);

    // Unlike the weekday averages, this series is not cut to the period: December 2023 is the
    // first of the two months. March sums to 30 + 10 + 20 = 60, with cash 20 + 10 + 5 and card 10
    // + 0 + 15.
    const auto cash = t.cashMonths();
    ASSERT_EQ(cash.size(), 2u);
    EXPECT_EQ(cash[1].key, "2024-03");
    EXPECT_EQ(cash[1].retail, 60);
    EXPECT_EQ(cash[1].cash, 35);
    EXPECT_EQ(cash[1].card, 25);
}

TEST(PharmacyTrendsTest, ExchangesAndCredit)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    // A rows are taken and V rows given, so February comes to 3 - 5 = -2 boxes net. The month and
    // year series include November 2023, while the period sums and the product list leave it out,
    // and product 2 with it.
    data = withFacts(
        data, PharmacyDataKind::transfers,
        {fact("2024-02", "A", "1", 3, 300), fact("2024-02", "V", "1", 5, 500), fact("2023-11", "V", "2", 1, 70)});
    data = withFacts(data, PharmacyDataKind::credit, {fact("2024-01", "", "", 500, 800, 4, 6)});
    const PharmacyAnalysis a(data, {});
    const PharmacyTrends t(a);
    ASSERT_EQ(t.transferMonths().size(), 2u);
    EXPECT_EQ(t.transferMonths()[1].units, -2);
    EXPECT_EQ(t.transferYears()[0].given, 70);
    EXPECT_EQ(t.periodTransferGiven(), 500); // November 2023 lies outside
    EXPECT_EQ(t.periodTransferTaken(), 300);
    const auto products = t.transferProducts();
    ASSERT_EQ(products.size(), 1u);
    // In this list units holds the boxes taken and count the boxes given.
    EXPECT_EQ(products[0].units, 3);
    EXPECT_EQ(products[0].count, 5);
    EXPECT_TRUE(t.hasTransfers());
    ASSERT_EQ(t.creditYears().size(), 1u);
    EXPECT_EQ(t.creditYears()[0].taken, 800);
    EXPECT_EQ(t.creditYears()[0].count, 6);
}

TEST(PharmacyTrendsTest, AbcClassesAndExpiry)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    // Sorted by sales, the shares add up to 50, 80, 95 and 100 percent. The product that reaches
    // exactly 80 is still A, and the one that reaches exactly 95 is still B.
    data.salesAll = {saleRow("c", 1, 5, 1), saleRow("a1", 1, 50, 1), saleRow("b", 1, 15, 1), saleRow("a2", 1, 30, 1)};
    data.stock = {stockRow("a1", "", 2, 10)};
    data = withFacts(data, PharmacyDataKind::expiry,
                     {fact("2023-05", "", "a1", 2), fact("2025-01", "", "a1", 1), fact("2025-06", "", "x", 4)});
    const PharmacyAnalysis a(data, {});
    const PharmacyTrends t(a);
    QString classes;
    for (const AbcEntry& e : t.abc())
        classes += e.product->key + e.cls + ' ';
    EXPECT_EQ(classes, "a1A a2A bB cC ");
    const auto summary = t.abcSummary();
    EXPECT_EQ(summary[0].count, 2);
    EXPECT_EQ(summary[0].rx, 80);
    EXPECT_EQ(summary[0].cost, 2); // a1's two boxes at the cost per box of its sales
    EXPECT_EQ(summary[1].count, 1);

    for (const char* limit : {"2024-01", "2025-02"}) {
        const auto exp = t.expiringBy(limit);
        ASSERT_FALSE(exp.empty()) << limit; // the past row always counts
        EXPECT_EQ(exp[0].month, "2023-05");
    }
    const auto soon = t.expiringBy("2025-02");
    ASSERT_EQ(soon.size(), 1u);
    // The two rows of a1 up to the limit merge into 2 + 1 = 3 boxes under the earlier month, at a
    // cost of 1 per box. June 2025 lies past the limit.
    EXPECT_EQ(soon[0].units, 3);
    EXPECT_EQ(soon[0].value, 3);
    const auto byMonth = t.expiryMonths();
    ASSERT_EQ(byMonth.size(), 3u);
    EXPECT_EQ(byMonth[2].cost, 0); // unknown product
}

TEST(PharmacyTrendsTest, MomentumSeasonalAndRare)
{
    PharmacyData data = periodData(day(2023, 1, 1), day(2024, 12, 31));
    std::vector<FactRow> rows;
    auto add = [&rows](const QString& barcode, const std::vector<std::pair<QString, double>>& boxes) {
        for (FactRow& r : monthly(barcode, boxes))
            rows.push_back(r);
    };
    // down sells 30 boxes in July to September and 15 in October to December, a change of -0.5.
    // few has 4 and 7 in the same two spans, too little to be listed, while flat with 9 and 9 is.
    add("down", monthsOf("2024-07", 3, 10));
    add("down", monthsOf("2024-10", 3, 5));
    add("few", {{"2024-08", 4}, {"2024-11", 7}});
    add("flat", monthsOf("2024-07", 6, 3));
    // 40 boxes a year: 25 over December–February, the other 15 evenly ("winter");
    // 36 and then 17 of 40 in those months ("weak").
    for (const QString& year : {QStringLiteral("2023"), QStringLiteral("2024")}) {
        const int y = year.toInt();
        for (int m = 1; m <= 12; ++m) {
            const bool season = m == 12 || m <= 2;
            const QString key = QString::number(y) + '-' + pad2(m);
            add("winter", {{key, season ? 25.0 / 3 : 15.0 / 9}});
            // Over both years weak has 53 of 80 boxes in its season, more than winter's 50 of 80,
            // and is still not listed: 2023 has 36 of 40, but 2024 just 17 of 40. A strong sum
            // therefore does not make up for a weak year.
            const double weak = y == 2023 ? (season ? 12.0 : 4.0 / 9) : (m == 12 ? 17.0 : season ? 0.0 : 23.0 / 9);
            add("weak", {{key, weak}});
        }
    }
    add("rare", {{"2024-02", 1}, {"2024-05", 2}});
    add("often", monthsOf("2024-01", 4, 1));
    data = withFacts(data, PharmacyDataKind::salesMonthly, rows);
    data.stock = {stockRow("rare", "", 3, 10), stockRow("often", "", 3, 10)};
    const PharmacyAnalysis a(data, {});
    const PharmacyTrends t(a);
    ASSERT_EQ(t.trendEnd(), "2024-12");

    const auto momentum = t.momentum();
    std::map<QString, double> change;
    for (const MomentumEntry& m : momentum)
        change[m.key] = m.change;
    EXPECT_DOUBLE_EQ(change.at("down"), -0.5);
    EXPECT_DOUBLE_EQ(change.at("flat"), 0);
    EXPECT_FALSE(change.count("few"));

    const auto seasonal = t.seasonal();
    ASSERT_EQ(seasonal.size(), 1u);
    EXPECT_EQ(seasonal[0].key, "winter");
    // The window runs over the year end. The share is 25 / 40, and the units are the 80 boxes of
    // both years; they are compared with a tolerance because the monthly boxes are thirds and
    // ninths.
    EXPECT_EQ(seasonal[0].window, QStringLiteral("Ara–Şub"));
    EXPECT_NEAR(seasonal[0].share, 0.625, 1e-9);
    EXPECT_NEAR(seasonal[0].units, 80, 1e-9);

    const auto rare = t.rareSellers();
    ASSERT_EQ(rare.size(), 1u);
    EXPECT_EQ(rare[0].key, "rare");
    EXPECT_EQ(rare[0].activeMonths, 2);
    EXPECT_EQ(rare[0].units, 3);
}

TEST(PharmacyTrendsTest, EqualSeasonWindowsTakeTheEarlierInTheCalendar)
{
    PharmacyData data = periodData(day(2023, 1, 1), day(2024, 12, 31));
    std::vector<FactRow> rows;
    for (const char* year : {"2023", "2024"}) {
        // Ten boxes in each of January to April: January–March and February–April both hold 30 of
        // 40, so the tie rule decides.
        for (const char* month : {"-01", "-02", "-03", "-04"}) {
            for (FactRow& r : monthly("x", {{QString::fromLatin1(year) + month, 10}}))
                rows.push_back(r);
        }
    }
    const PharmacyAnalysis a(withFacts(data, PharmacyDataKind::salesMonthly, rows), {});
    const auto seasonal = PharmacyTrends(a).seasonal();
    ASSERT_EQ(seasonal.size(), 1u);
    EXPECT_EQ(seasonal[0].window, QStringLiteral("Oca–Mar"));
}

TEST(PharmacyTrendsTest, OutgoingInvoices)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    data.salesAll = {saleRow("1", 4, 40, 20)}; // 5 per box
    // The last number marks pass-through rows. These form an entry of their own, so Depo appears
    // twice: 200 passed through, and 30 + 70 = 100 in two rows. The row of 2023 lies outside the
    // period.
    data = withFacts(data, PharmacyDataKind::outInvoices,
                     {fact("2024-02", "Depo", "1", 2, 30, 0), fact("2024-03", "Depo", "9", 1, 70, 0),
                      fact("2024-03", "Depo", "1", 5, 200, 1), fact("2023-03", "Depo", "1", 5, 999, 0)});
    const PharmacyAnalysis a(data, {});
    const PharmacyTrends t(a);
    const auto parties = t.outInvoiceParties();
    ASSERT_EQ(parties.size(), 2u);
    EXPECT_EQ(parties[0].key, "Depo");
    EXPECT_TRUE(parties[0].passThrough);
    EXPECT_EQ(parties[1].key, "Depo");
    EXPECT_EQ(parties[1].given, 100);
    EXPECT_EQ(parties[1].count, 2);
    EXPECT_EQ(t.periodOutInvoices(), 100);
    EXPECT_EQ(t.periodPassThrough(), 200);
    EXPECT_EQ(t.outInvoiceProducts(true).size(), 1u);
    // Product 1 at its cost per box, the unknown product 9 at its invoiced amount.
    EXPECT_EQ(t.periodOutInvoicesAtCost(), 2 * 5 + 70);
}

TEST(PharmacyTrendsTest, OpeningCountWindow)
{
    // The analysis ends with the call, so the result read afterwards must hold its own values.
    auto count = [](std::vector<FactRow> rows) {
        PharmacyData data = periodData(day(2024, 3, 1), day(2024, 12, 31));
        const PharmacyAnalysis a(withFacts(data, PharmacyDataKind::inventory, std::move(rows)), {});
        return PharmacyTrends(a).openingInventory();
    };
    EXPECT_FALSE(count({fact("2024-01-15", "Erken", "1", 1, 10)})); // 46 days before
    // The first count is 45 days before the period start, the other ten days after it, and the
    // later one wins. Its value is 2 * 10 + 1 * 5 = 25 over two items.
    const auto late = count({fact("2024-01-16", "Sınırda", "1", 1, 10), fact("2024-03-11", "Geç", "1", 2, 10),
                             fact("2024-03-11", "Geç", "2", 1, 5)});
    ASSERT_TRUE(late);
    EXPECT_EQ(late->label, "Geç");
    EXPECT_EQ(late->items, 2);
    EXPECT_EQ(late->value, 25);
    // Both counts are of the same day, and the one worth 20 wins over the one worth 10. The row
    // whose date cannot be read is skipped and does not fail the call.
    const auto tie = count({fact("2024-02-20", "Ana", "1", 1, 10), fact("2024-02-20", "Yıl sonu", "1", 1, 20),
                            fact("bozuk", "Z", "1", 1, 1)});
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->label, "Yıl sonu");

    // Without a period start there is no opening count to choose, and the reconciliation, which
    // begins with that count, is empty as well.
    PharmacyData noStart = periodData(std::nullopt, day(2024, 12, 31));
    noStart = withFacts(noStart, PharmacyDataKind::inventory, {fact("2024-02-20", "Ana", "1", 1, 10)});
    const PharmacyAnalysis a(noStart, {});
    EXPECT_FALSE(PharmacyTrends(a).openingInventory());
    EXPECT_TRUE(PharmacyTrends(a).reconciliation().empty());
}

TEST(PharmacyTrendsTest, Reconciliation)
{
    auto lines = [](double purchaseUnits, bool stock) {
        PharmacyData data = periodData(day(2024, 3, 1), day(2024, 12, 31));
        data.salesAll = {saleRow("1", 10, 200, 100)};
        // Purchases are worth purchaseUnits at 1 per box, against sales that cost 100. With 40 the
        // reconciliation comes back empty, with 50 it is made. The stock flag decides whether the
        // last two lines, stock on hand and difference, are added.
        data.purchases = {purchaseRow("1", day(2024, 4, 1), purchaseUnits, 0, 1)};
        if (stock)
            data.stock = {stockRow("1", "", 30, 2)};
        data = withFacts(data, PharmacyDataKind::inventory, {fact("2024-03-01", "Açılış", "1", 40, 1)});
        data = withFacts(data, PharmacyDataKind::transfers,
                         {fact("2024-05", "A", "1", 1, 7), fact("2024-05", "V", "1", 1, 3)});
        data = withFacts(data, PharmacyDataKind::outInvoices,
                         {fact("2024-05", "Depo", "1", 2, 9, 0), fact("2024-05", "Geçiş", "2", 1, 12.5, 1)});
        const PharmacyAnalysis a(data, {});
        return PharmacyTrends(a).reconciliation();
    };
    EXPECT_TRUE(lines(40, true).empty());
    const auto seven = lines(50, false);
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_EQ(seven.back().label, "= Beklenen dönem sonu stok");

    const auto full = lines(50, true);
    ASSERT_EQ(full.size(), 9u);
    EXPECT_EQ(full[0].note, QStringLiteral("Açılış sayımı, 1 kalem"));
    EXPECT_EQ(full[0].amount, 40);
    EXPECT_EQ(full[1].note, QStringLiteral("silinmemiş giriş faturaları"));
    EXPECT_EQ(full[3].label, kTrendsMinus + " Verilen takas");
    EXPECT_EQ(full[3].amount, -3);
    // Product 1 costs 1 per box (its last purchase): two boxes out at cost.
    EXPECT_EQ(full[4].amount, -2);
    // The pass-through row of 12.5 appears in the note, rounded to 13 TL, and stays out of the
    // sum.
    EXPECT_EQ(full[4].note, QStringLiteral("maliyet değeriyle; fatura tutarı 9 TL. Geçiş (takas) çıkışları 13 TL "
                                           "hesaba katılmadı"));
    // Opening 40, purchases 50 and taken 7 come in; given 3, outgoing 2 and the sales at their
    // cost of 100 go out, which leaves -8. The 30 boxes in stock are valued at the cost of 1, not
    // at the price of 2, so the difference is 30 + 8 = 38.
    const double expected = 40 + 50 + 7 - 3 - 2 - 100;
    EXPECT_EQ(full[6].amount, expected);
    EXPECT_EQ(full[7].amount, 30);
    EXPECT_EQ(full[8].label, "Fark (eldeki " + kTrendsMinus + " beklenen)");
    EXPECT_EQ(full[8].amount, 30 - expected);
}
