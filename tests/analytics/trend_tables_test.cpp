// The trend topic tables: years and months, product classes, exchanges, expiry, reconciliation.
#include "analytics/pharmacy_trends.h"
#include "analytics/trend_tables.h"
#include "analytics_fixture.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// The same U+2212 minus is expected in negative exchange balances.
const QString kTrendTablesMinus(QChar(0x2212));

// Returns a pointer into the caller's vector, or nullptr when no tab has that title. The vector
// must be a named variable that outlives the pointer, and callers assert the pointer before using
// it.
const AnalysisTab* tabNamed(const std::vector<AnalysisTab>& tabs, const QString& title)
{
    for (const AnalysisTab& t : tabs) {
        if (t.title == title)
            return &t;
    }
    return nullptr;
}

QStringList tabTitles(const std::vector<AnalysisTab>& tabs)
{
    QStringList out;
    for (const AnalysisTab& t : tabs)
        out << t.title;
    return out;
}

} // namespace

TEST(TrendTablesTest, YearsOverTheSameSpanAndMonths)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 3, 31));
    // March 2023 is made large, 900 TL against 80 in 2024, so that a comparison which wrongly took
    // March in would show at once.
    data.facts[PharmacyDataKind::salesMonthly] = {
        fact("2023-01", "R", "1", 10, 100, 50), fact("2023-02", "P", "1", 10, 100, 50),
        fact("2023-03", "P", "1", 10, 900, 50), fact("2024-01", "R", "1", 12, 150, 75),
        fact("2024-02", "P", "1", 12, 150, 75), fact("2024-03", "P", "1", 6, 80, 40)};
    data.facts[PharmacyDataKind::salesDaily] = {fact("2024-03-20", "P", "", 4)}; // no takings: no weekday tab
    const PharmacyAnalysis a(data, {});
    const PharmacyTrends t(a);
    const auto tabs = salesTrendTabs(a, t);
    EXPECT_EQ(tabTitles(tabs), (QStringList{QStringLiteral("Yıllar"), "Aylar"})); // no weekday or hour without data

    const AnalysisTab& years = tabs[0];
    // Both years have March rows, yet the like-for-like span ends with February.
    EXPECT_TRUE(years.note->contains(QStringLiteral("(Ocak–Şubat)")));
    ASSERT_EQ(years.sorts[0].label, QStringLiteral("Ocak–Şubat"));
    const auto& span = years.sorts[0].rows;
    ASSERT_EQ(span.size(), 2u);
    // January and February give 150 + 150 = 300 against 100 + 100 = 200, which is +50 %.
    EXPECT_EQ(span[0].title, QStringLiteral("2024  +%50,0"));
    EXPECT_EQ(span[0].value, QStringLiteral("300 TL"));
    // Each channel is compared with itself, 150 against 100, and the boxes are 24 against 20. The
    // facts carry no transaction count, so that part reads 0 and has no change after it. Gross
    // profit is 300 - 150 = 150, half of the takings.
    EXPECT_EQ(span[0].subtitle, QStringLiteral("reçeteli 150 TL +%50,0 · perakende 150 TL +%50,0\n24 kutu +%20,0 · "
                                               "0 işlem  · brüt kâr 150 TL (%50,0)"));
    // The two blanks before the change stay in the title even when there is no earlier year to
    // compare with.
    EXPECT_EQ(span[1].title, QStringLiteral("2023  "));
    EXPECT_DOUBLE_EQ(*span[1].bar, 200.0 / 300);
    EXPECT_EQ(years.sorts[1].label, QStringLiteral("Tam yıl"));
    // The full year does include March: 100 + 100 + 900 = 1 100.
    EXPECT_EQ(years.sorts[1].rows[1].value, QStringLiteral("1.100 TL"));

    const AnalysisTab& months = tabs[1];
    ASSERT_EQ(months.sorts.size(), 2u);
    // Months are compared with the same month a year before, 80 against 900 TL. Against February's
    // 150 the fall would be only 46,7 %.
    EXPECT_EQ(months.sorts[0].rows[0].title, QStringLiteral("Mart 2024  −%91,1"));
    // The second sort works in boxes, and so does its percentage: 6 against 10 is -40 %, though
    // the month is the same.
    EXPECT_EQ(months.sorts[1].rows[0].title, QStringLiteral("Mart 2024  −%40,0"));
    EXPECT_EQ(months.sorts[1].rows[0].value, QStringLiteral("6 kutu"));
    EXPECT_EQ(months.sorts[0].rows.back().title, QStringLiteral("Ocak 2023  ")); // no year-earlier month
}

TEST(TrendTablesTest, WeekdaysAndHoursOnlyWithTheirData)
{
    PharmacyData data = periodData(day(2024, 3, 1), day(2024, 3, 31));
    // 4 March 2024 is a Monday, so the takings land in the first weekday row.
    data.facts[PharmacyDataKind::salesDaily] = {fact("2024-03-04", "R", "", 3, 90)};
    // The number after the dash is the hour. Hour 9 has more takings but fewer transactions than
    // hour 14, which shows the two measures apart.
    data.facts[PharmacyDataKind::salesHourly] = {fact("2024", "R", "1-9", 3, 90), fact("2024", "P", "1-14", 6, 30)};
    const PharmacyAnalysis a(data, {});
    const auto tabs = salesTrendTabs(a, PharmacyTrends(a));
    const AnalysisTab* weekdays = tabNamed(tabs, QStringLiteral("Haftanın günü"));
    ASSERT_TRUE(weekdays);
    EXPECT_EQ(weekdays->sorts[0].rows[0].subtitle, QStringLiteral("reçeteli 90 TL · perakende 0 TL · 3 işlem"));
    const AnalysisTab* hours = tabNamed(tabs, QStringLiteral("Saat"));
    ASSERT_TRUE(hours);
    EXPECT_TRUE(hours->note->startsWith(QStringLiteral("2024 yılında")));
    EXPECT_EQ(hours->sorts[0].rows[0].title, QStringLiteral("09:00"));
    // The bar compares transactions, 3 / 6 = 0.5; by takings, 90 against 30, hour 9 would have the
    // full bar. The rows keep clock order, so the busier hour does not come first.
    EXPECT_DOUBLE_EQ(*hours->sorts[0].rows[0].bar, 0.5);
}

TEST(TrendTablesTest, ProductClasses)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    // The takings add up to 100, so the running shares are 80, 95 and 100 %. The first two sit
    // exactly on the default limits, which shows that a limit belongs to the class below it.
    data.salesAll = {saleRow("a", 12, 80, 40, "Ürün A"), saleRow("b", 1, 15, 10, "Ürün B"),
                     saleRow("c", 1, 5, 1, "Ürün C")};
    data.salesAll[0].firm = QStringLiteral("Firma");
    data.salesAll[1].type = QStringLiteral("İlaç");
    data.stock = {stockRow("a", "", 6, 1)};
    const PharmacyAnalysis a(data, {});
    const auto tabs = productClassTabs(a, PharmacyTrends(a));
    EXPECT_EQ(tabTitles(tabs), QStringList{"ABC sınıfları"}); // no momentum, seasonal or rare rows
    const AnalysisTab& abc = tabs[0];
    EXPECT_TRUE(abc.note->contains(QStringLiteral("ilk %80'ini getirenler A, %95'e kadar")));
    // Other limits take the suffixes their reading asks for.
    PharmacySettings limits;
    limits.abcA = 70;
    limits.abcB = 90;
    // The limits reach the note through the analysis, so changed settings need a new
    // PharmacyAnalysis.
    const PharmacyAnalysis set(data, limits);
    const QString note = *productClassTabs(set, PharmacyTrends(set))[0].note;
    EXPECT_TRUE(note.contains(QStringLiteral("ilk %70'ini getirenler A, %90'a kadar olanlar B"))) << note.toStdString();
    // One summary of the classes, followed by one product list for each of A, B and C.
    ASSERT_EQ(abc.sorts.size(), 4u);
    EXPECT_EQ(abc.sorts[0].rows[0].title, QStringLiteral("A sınıfı · 1 ürün"));
    // The stock value does not use the price of 1 in the stock row. With no purchase on record the
    // cost per box comes from the sales, 40 / 12, and 6 boxes × 3.33 = 20 TL.
    EXPECT_EQ(abc.sorts[0].rows[0].subtitle,
              QStringLiteral("ciro payı %80,0 · 12 kutu · stok değeri 20 TL (stoğun %100,0'ı)"));
    // a: 6 boxes while 12 sell in the 366-day year → 6,0 months of cover.
    EXPECT_EQ(abc.sorts[1].rows[0].subtitle, QStringLiteral("Firma · Tipi belirsiz · 12 kutu · stok 6 (6,0 aylık)"));
    // Product b has a type but no firm, so the subtitle starts with the type. With no stock there
    // is no months-of-cover figure.
    EXPECT_EQ(abc.sorts[2].rows[0].subtitle, QStringLiteral("İlaç · 1 kutu · stok 0"));
    EXPECT_EQ(abc.sorts[3].label, QStringLiteral("C ürünleri"));

    PharmacyData none = periodData(std::nullopt, std::nullopt);
    none.salesAll = {saleRow("a", 12, 80, 40)};
    const PharmacyAnalysis b(none, {});
    const auto noPeriod = productClassTabs(b, PharmacyTrends(b));
    // An empty class keeps both its list and its summary row with 0 products, so the sort and row
    // positions do not shift.
    EXPECT_TRUE(noPeriod[0].sorts[2].rows.empty());
    EXPECT_EQ(noPeriod[0].sorts[0].rows[1].title, QStringLiteral("B sınıfı · 0 ürün"));
}

TEST(TrendTablesTest, MomentumSortsLeaveOutNoChange)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 6, 30));
    std::vector<FactRow> rows;
    // Writes one row a month from January to June, with the level changing after March. The
    // "2024-0%1" pattern holds for one-digit months only.
    auto add = [&rows](const char* code, double before, double after) {
        for (int m = 1; m <= 6; ++m)
            rows.push_back(fact(QStringLiteral("2024-0%1").arg(m), "P", code, m <= 3 ? before : after));
    };
    // In three-month sums, up goes from 6 to 12, down from 12 to 6, and same stays at 9. Each
    // totals 18 boxes, above the minimum of 12, so same can only be left out for its lack of
    // change.
    add("up", 2, 4);
    add("down", 4, 2);
    add("same", 3, 3);
    data.facts[PharmacyDataKind::salesMonthly] = rows;
    const PharmacyAnalysis a(data, {});
    const auto tabs = productClassTabs(a, PharmacyTrends(a));
    const AnalysisTab* moving = tabNamed(tabs, QStringLiteral("Yükselen ve düşen"));
    ASSERT_TRUE(moving);
    // The facts end in June, so April to June is set against January to March.
    EXPECT_EQ(*moving->note,
              QStringLiteral("Kutu satışı: Nisan 2024 – Haziran 2024 arası, ondan önceki üç ayla "
                             "karşılaştırılır. İki dönemde toplam 12 kutudan az satan ürünler alınmaz."));
    ASSERT_EQ(moving->sorts[0].rows.size(), 1u);
    EXPECT_EQ(moving->sorts[0].rows[0].title, QStringLiteral("up"));
    // (12 - 6) / 6 = +100 %.
    EXPECT_EQ(moving->sorts[0].rows[0].value, QStringLiteral("+%100,0"));
    ASSERT_EQ(moving->sorts[1].rows.size(), 1u);
    // The second sort holds the falling products, and its rows warn.
    EXPECT_TRUE(moving->sorts[1].rows[0].warn);
    EXPECT_EQ(moving->sorts[1].rows[0].subtitle, QStringLiteral("önceki üç ay 12 kutu → son üç ay 6 kutu · stok 0"));
}

TEST(TrendTablesTest, ExchangesAndOutgoingInvoices)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    // "A" rows are goods taken and "V" rows goods given, each with boxes and amount.
    data.facts[PharmacyDataKind::transfers] = {fact("2024-02", "A", "1", 3, 300), fact("2024-02", "V", "1", 5, 500),
                                               fact("2024-03", "A", "2", 1, 100), fact("2024-03", "V", "2", 1, 100)};
    // The last field tells exchanges (1) from other invoices (0). Both rows name the same party,
    // to test that the two kinds are kept apart.
    data.facts[PharmacyDataKind::outInvoices] = {fact("2024-02", "Depo", "1", 2, 30, 0),
                                                 fact("2024-03", "Depo", "1", 5, 200, 1)};
    const PharmacyAnalysis a(data, {});
    const auto tabs = transferTabs(a, PharmacyTrends(a));
    EXPECT_EQ(tabTitles(tabs), (QStringList{"Takas (yıllar)", "Takas (aylar)", QStringLiteral("Takas ürünleri"),
                                            QStringLiteral("Çıkış faturaları")}));
    const auto& months = tabs[1].sorts[0].rows;
    EXPECT_EQ(months[0].title, QStringLiteral("Mart 2024"));
    // The balance is taken minus given: 100 - 100 in March, and 300 - 500 = -200 in February. Zero
    // is written with a plus.
    EXPECT_EQ(months[0].value, QStringLiteral("+0 TL"));
    EXPECT_EQ(months[1].value, kTrendTablesMinus + QStringLiteral("200 TL"));
    EXPECT_EQ(months[1].subtitle, QStringLiteral("alınan 300 TL · verilen 500 TL"));
    // The year nets 400 taken against 600 given.
    EXPECT_EQ(tabs[0].sorts[0].rows[0].value, kTrendTablesMinus + QStringLiteral("200 TL"));

    const auto& given = tabs[2].sorts[0].rows;
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0].subtitle, QStringLiteral("5 kutu verildi · 3 kutu alındı"));
    // Products are ranked by boxes given, so product 2 gets 1 / 5 = 0.2.
    EXPECT_DOUBLE_EQ(*given[1].bar, 0.2);

    const AnalysisTab& invoices = tabs[3];
    ASSERT_EQ(invoices.sorts.size(), 3u);
    const auto& parties = invoices.sorts[0].rows;
    // Depo gets two rows, one for each kind of invoice. The exchange row comes first and says that
    // it is left out of the profit and purchase figures.
    ASSERT_EQ(parties.size(), 2u);
    EXPECT_EQ(parties[0].title, QStringLiteral("Depo"));
    EXPECT_EQ(parties[0].subtitle,
              QStringLiteral("Takas/geçiş: kârlılık ve alım–satım dışında · 5 kutu · 1 ürün-ay satırı"));
    EXPECT_EQ(parties[1].subtitle, QStringLiteral("2 kutu · 1 ürün-ay satırı"));
    EXPECT_EQ(invoices.sorts[1].label, QStringLiteral("Takas/geçiş ürünleri"));
    EXPECT_EQ(invoices.sorts[2].label, QStringLiteral("Diğer ürünler"));
}

TEST(TrendTablesTest, ExpiryAndReconciliation)
{
    PharmacyData data = periodData(day(2024, 3, 1), day(2024, 12, 31));
    data.stock = {stockRow("1", "Parol", 30, 2)};
    // The facts carry a barcode but no name; the title "Parol" comes from the stock row. Product 1
    // has both a past and a coming expiry, product 2 only a later one.
    data.facts[PharmacyDataKind::expiry] = {fact("2024-01", "", "1", 2), fact("2025-02", "", "1", 1),
                                            fact("2025-10", "", "2", 4)};
    const PharmacyAnalysis a(data, {});
    const PharmacyTrends t(a);
    // The day is passed in, so what counts as past does not depend on when the test runs.
    const auto tabs = expiryTabs(a, t, day(2024, 12, 10));
    ASSERT_EQ(tabs.size(), 2u);
    ASSERT_EQ(tabs[0].sorts.size(), 3u);
    // January 2024 lies before 10 December 2024, and a product is judged by its earliest expiry.
    // Every sort therefore puts Parol first, marked as past, although it also has boxes expiring
    // in 2025.
    for (const AnalysisSort& sort : tabs[0].sorts) {
        ASSERT_FALSE(sort.rows.empty()) << sort.label.toStdString();
        EXPECT_EQ(sort.rows[0].title, QStringLiteral("Parol"));
        EXPECT_TRUE(sort.rows[0].subtitle.endsWith(QStringLiteral("en yakın miad Ocak 2024 (GEÇMİŞ)")));
        EXPECT_TRUE(sort.rows[0].warn);
    }
    EXPECT_EQ(tabs[0].sorts[0].rows.size(), 1u);
    // The last sort reaches far enough to include product 2, which expires in October 2025; the
    // first does not.
    EXPECT_EQ(tabs[0].sorts[2].rows.size(), 2u);
    const auto& byMonth = tabs[1].sorts[0].rows;
    ASSERT_EQ(byMonth.size(), 3u);
    // Months are listed from the earliest on, and only those already past warn.
    EXPECT_TRUE(byMonth[0].warn);
    EXPECT_FALSE(byMonth[1].warn);
    EXPECT_EQ(byMonth[0].subtitle, QStringLiteral("2 kutu · 1 ürün"));

    // The reconciliation marks a "Fark" over 1 TL only.
    PharmacyData rec = periodData(day(2024, 3, 1), day(2024, 12, 31));
    rec.salesAll = {saleRow("1", 10, 200, 100)};
    rec.purchases = {purchaseRow("1", day(2024, 4, 1), 100, 0, 1)};
    // The opening count is dated on the first day of the period: 40 boxes × 1 TL. Adding 100 TL of
    // purchases and taking off the 100 TL cost of sales leaves 40 TL expected on hand.
    rec.facts[PharmacyDataKind::inventory] = {fact("2024-03-01", "Açılış", "1", 40, 1)};
    // At 1 TL a box, 40.8 is 0.8 TL over the expected 40 and stays quiet, while 38.5 is 1.5 TL
    // under and warns. The limit thus applies to the size of the difference, whatever its sign.
    for (const auto& [onHand, warn] : {std::pair{40.8, false}, std::pair{38.5, true}}) {
        rec.stock = {stockRow("1", "", onHand, 1)};
        const PharmacyAnalysis ra(rec, {});
        const auto lines = reconciliationTabs(PharmacyTrends(ra));
        // The count is asserted before row 6 and the last row are read by position.
        ASSERT_EQ(lines[0].sorts[0].rows.size(), 9u);
        EXPECT_EQ(lines[0].sorts[0].rows.back().warn, warn) << onHand;
        EXPECT_FALSE(lines[0].sorts[0].rows[6].warn);
    }
}
