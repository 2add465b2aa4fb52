// The pharmacy management report: its tables as texts and the PDF read back.
#include "analytics/pharmacy_analysis.h"
#include "analytics/pharmacy_profit.h"
#include "analytics/pharmacy_report_pdf.h"
#include "analytics/pharmacy_trends.h"
#include "analytics_fixture.h"
#include "common/test_support.h"
#include "pdf/pdf_text.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// The typographic minus U+2212, which the report puts before negative changes; a check with an
// ASCII hyphen would not match.
const QString kMinus(QChar(0x2212));

QStringList labels(const std::vector<QStringList>& rows)
{
    QStringList out;
    for (const QStringList& r : rows)
        out << r.value(0);
    return out;
}

// Runs the task to its end and returns the text of the PDF as one string per page, so the tests
// check what a reader of the file would find. The kept copy is a side product: without keepAs or
// the folder, or if the file will not open, it is skipped and the pages come back all the same.
QStringList build(const PharmacyAnalysis& analysis, const NetProfit& profit, const QDateTime& now,
                  const QString& keepAs = {})
{
    const PharmacyTrends trends(analysis);
    const QByteArray bytes = runTask(buildPharmacyReportPdf(analysis, trends, profit, now));
    // Kept for a look (pdftoppm) when RUDO_SCREENSHOT_DIR names a folder.
    const QString dir = qEnvironmentVariable("RUDO_SCREENSHOT_DIR");
    if (!dir.isEmpty() && !keepAs.isEmpty()) {
        QFile f(QDir(dir).filePath(keepAs + QStringLiteral(".pdf")));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    return extractPdfPages(bytes);
}

PharmacyData withMonthly(PharmacyData data, const std::vector<FactRow>& rows)
{
    data.facts[PharmacyDataKind::salesMonthly] = rows;
    return data;
}

} // namespace

TEST(PharmacyReportTest, StockOnlyGivesOnlyTheStockValueAndNoSections)
{
    PharmacyData data;
    // 4 boxes at a label price of 50 make the 200 TL looked for in the text. With no sales,
    // expenses or receivable passed in, the other summary rows have nothing to show and are left
    // out.
    data.stock = {stockRow("1", "Parol", 4, 50)};
    const PharmacyAnalysis analysis(data, {});
    EXPECT_EQ(labels(pharmacyReportSummary(analysis, computeNetProfit(analysis, {}))), QStringList{"Stok değeri"});
    const QString text =
        build(analysis, computeNetProfit(analysis, {}), day(2025, 3, 5), "eczane-raporu-stok").join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Eczane Yönetim Raporu")));
    EXPECT_TRUE(text.contains(QStringLiteral("Stok değeri")));
    EXPECT_TRUE(text.contains(QStringLiteral("etiket fiyatıyla 200 TL")));
    for (const char* absent :
         {"Yıl karşılaştırma", "Perakende tahsilat", "En çok satan", "Net satış", "Giderler", "SGK"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
}

TEST(PharmacyReportTest, SummaryRowsWithChannelsExpensesBreakEvenAndReceivable)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    // Channel margins: (600 - 450) / 600 = %25,0 and (400 - 250) / 400 = %37,5. The whole leaves
    // 1000 - 700 = 300, and less the expense of 120 the net profit is 180.
    data.salesAll = {saleRow("1", 10, 1000, 700)};
    data.salesRx = {saleRow("1", 6, 600, 450)};
    data.salesRetail = {saleRow("1", 4, 400, 250)};
    const PharmacyAnalysis analysis(data, {});
    // The last argument is the open SGK receivable. It reappears unchanged in the last row and
    // takes no part in the 180 TL.
    NetProfit profit = computeNetProfit(analysis, {ExpenseEntry{120, {}, day(2024, 6, 1)}}, 4321.0);
    const auto rows = pharmacyReportSummary(analysis, profit);
    EXPECT_EQ(labels(rows), (QStringList{"Net satış", "   reçeteli", "   perakende", "Brüt kâr", "Giderler",
                                         "Net kâr (vergi öncesi)", "Başabaş aylık ciro", "SGK'dan bekleyen alacak"}));
    EXPECT_EQ(rows[0], (QStringList{"Net satış", "1.000 TL", "10 kutu"}));
    EXPECT_EQ(rows[1][2], QStringLiteral("kâr oranı %25,0"));
    EXPECT_EQ(rows[2][2], QStringLiteral("kâr oranı %37,5"));
    EXPECT_EQ(rows[4][2].left(5), QStringLiteral("ayda "));
    EXPECT_EQ(rows[5][1], QStringLiteral("180 TL"));
    EXPECT_TRUE(rows[6][2].startsWith(QStringLiteral("aylık ciro ")));
    EXPECT_EQ(rows[7], (QStringList{"SGK'dan bekleyen alacak", "4.321 TL", ""}));
}

TEST(PharmacyReportTest, WithoutAPeriodExpensesHaveNoMonthlyNoteAndNoBreakEven)
{
    // No periodData here, so there is no span to count months in and profit.months is 0. The
    // expense still counts in full, but the monthly note and the break-even row, which need a
    // number of months, are missing. The channel rows are missing too, as no channel sales are
    // given.
    PharmacyData data;
    data.salesAll = {saleRow("1", 10, 1000, 700)};
    const PharmacyAnalysis analysis(data, {});
    const NetProfit profit = computeNetProfit(analysis, {ExpenseEntry{120, {}, day(2024, 6, 1)}});
    ASSERT_EQ(profit.months, 0);
    const auto rows = pharmacyReportSummary(analysis, profit);
    EXPECT_EQ(labels(rows), (QStringList{"Net satış", "Brüt kâr", "Giderler", "Net kâr (vergi öncesi)"}));
    EXPECT_EQ(rows[2], (QStringList{"Giderler", "120 TL", ""}));
    const QString text = build(analysis, profit, day(2025, 3, 5)).join(u'\n');
    EXPECT_FALSE(text.contains(QStringLiteral("ayda")));
    EXPECT_FALSE(text.contains(QStringLiteral("Başabaş")));
    EXPECT_FALSE(text.contains(QStringLiteral("SGK")));
}

TEST(PharmacyReportTest, YearComparisonRowsNewestFirstWithChangesAgainstTheOlderYear)
{
    struct Case {
        const char* name;
        std::vector<FactRow> facts;
        std::vector<QStringList> expected;
    };
    // In the two-year case 2024 sums both channels: 100 against 80 is +%25,0, 6 boxes against 4 is
    // +%50,0, and the profit is 100 - 65 = 35. The oldest year has nothing to compare with and
    // keeps the two spaces without a change. In the last case sales grow from 0, which has no
    // percentage, while the boxes still show 2 against 3.
    const std::vector<Case> cases = {
        {"one year", {fact("2024-01", "P", "1", 2, 100, 60), fact("2024-02", "R", "1", 1, 50, 30)}, {}},
        {"two years",
         {fact("2023-01", "P", "1", 4, 80, 50), fact("2024-01", "P", "1", 5, 90, 60),
          fact("2024-01", "R", "1", 1, 10, 5)},
         {{"2024  +%25,0", "100 TL", "10 TL", "90 TL", "6  +%50,0", "0", "35 TL"},
          {"2023  ", "80 TL", "0 TL", "80 TL", "4  ", "0", "30 TL"}}},
        {"older year without sales",
         {fact("2023-01", "P", "1", 3, 0, 0), fact("2024-01", "P", "1", 2, 50, 40)},
         {{"2024  ", "50 TL", "0 TL", "50 TL", "2  " + kMinus + "%33,3", "0", "10 TL"},
          {"2023  ", "0 TL", "0 TL", "0 TL", "3  ", "0", "0 TL"}}},
    };
    for (const Case& c : cases) {
        const PharmacyAnalysis analysis(withMonthly(periodData(day(2023, 1, 1), day(2024, 12, 31)), c.facts), {});
        const PharmacyTrends trends(analysis);
        const auto rows = pharmacyReportYears(trends);
        // An empty expected list marks the single-year case: the function still returns its one
        // row, but the PDF carries no comparison section.
        if (c.expected.empty()) {
            EXPECT_EQ(rows.size(), 1u) << c.name;
            const QString text = build(analysis, computeNetProfit(analysis, {}), day(2025, 3, 5)).join(u'\n');
            EXPECT_FALSE(text.contains(QStringLiteral("Yıl karşılaştırma"))) << c.name;
            continue;
        }
        EXPECT_EQ(rows, c.expected) << c.name;
    }
}

TEST(PharmacyReportTest, EverySectionOfAFullReport)
{
    PharmacyData data = periodData(day(2023, 1, 1), day(2024, 12, 31));
    // 70 after 80 is the fall of %12,5 looked for in the text.
    data = withMonthly(data, {fact("2023-01", "P", "1", 4, 80, 50), fact("2024-01", "P", "1", 5, 70, 60)});
    // In daily facts the last two numbers are the cash and card parts. 2024: 90 = 30 + 60, a card
    // share of 60 / 90 = %66,7 and nothing left over. 2023: neither part is given, so the 80 lands
    // in the last column. The last day, 31 January, also limits the year comparison to January,
    // hence Ocak–Ocak in the heading.
    data.facts[PharmacyDataKind::salesDaily] = {fact("2024-01-31", "P", "", 3, 90, 30, 60),
                                                fact("2023-01-31", "P", "", 1, 80, 0, 0)};
    // Product 2 sells for 50 at a cost of 80 and stands at -2 boxes in stock, and the text must
    // have a section Dikkat isteyenler. The name of product 1 carries Turkish letters, which have
    // to survive the PDF font and the reading back.
    data.salesAll = {saleRow("1", 10, 1000, 700, QStringLiteral("Şurup çocuk İğne Ölçekli")), saleRow("2", 2, 50, 80)};
    data.salesRx = {saleRow("1", 6, 600, 450)};
    data.salesRetail = {saleRow("1", 4, 400, 250), saleRow("2", 2, 50, 80)};
    data.stock = {stockRow("1", "Şurup çocuk İğne Ölçekli", 3, 120), stockRow("2", "Ürün 2", -2, 40)};
    const PharmacyAnalysis analysis(data, {});
    const NetProfit profit = computeNetProfit(analysis, {ExpenseEntry{300, QStringLiteral("Kira"), day(2024, 2, 1)}},
                                              900.0);
    const PharmacyTrends trends(analysis);
    const auto cash = pharmacyReportCash(trends);
    ASSERT_EQ(cash.size(), 2u);
    EXPECT_EQ(cash[0], (QStringList{"2024", "90 TL", "30 TL", "60 TL", "%66,7", "0 TL"}));
    EXPECT_EQ(cash[1], (QStringList{"2023", "80 TL", "0 TL", "0 TL", "%0,0", "80 TL"}));
    const QString text = build(analysis, profit, day(2025, 3, 5), "eczane-raporu-tam").join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Yıl karşılaştırma (aynı aralık, Ocak–Ocak)")));
    EXPECT_TRUE(text.contains(kMinus + QStringLiteral("%12,5"))); // the minus sign from the fallback font
    EXPECT_TRUE(text.contains(QStringLiteral("Dikkat isteyenler")));
    EXPECT_TRUE(text.contains(QStringLiteral("SGK'dan bekleyen alacak")));
    EXPECT_TRUE(text.contains(QStringLiteral("Şurup çocuk İğne Ölçekli")));
    EXPECT_TRUE(text.contains(QStringLiteral("Perakende tahsilat")));
    EXPECT_TRUE(text.contains(QStringLiteral("Kart payı")));
    EXPECT_TRUE(text.contains(QStringLiteral("%66,7")));
}

TEST(PharmacyReportTest, BestSellersAreTheTenLargestWithLongNamesCut)
{
    // One name right at the limit of 52 characters and one just over it: the first stays whole,
    // the second keeps 52 characters and gets an ellipsis.
    const QString name52 = QString(52, QLatin1Char('a'));
    const QString name53 = QString(52, QLatin1Char('b')) + QLatin1Char('c');
    PharmacyData data;
    for (int i = 1; i <= 12; ++i)
        data.salesAll.push_back(saleRow(QString::number(i), 1, i * 10, 1));
    // Index 11 is product 12 with the largest sales, 120, and index 10 is product 11 with 110, so
    // the renamed products land in rows 0 and 1.
    data.salesAll[11].name = name52;
    data.salesAll[10].name = name53;
    const PharmacyAnalysis analysis(data, {});
    const auto rows = pharmacyReportBestSellers(analysis);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0][0], name52);
    EXPECT_EQ(rows[1][0], QString(52, QLatin1Char('b')) + QChar(0x2026));
    EXPECT_EQ(rows[0].mid(1), (QStringList{"120 TL", "1", "119 TL", "0"}));
    EXPECT_EQ(rows[9][0], QStringLiteral("Ürün 3")); // 1 and 2 left out
    const QString text = build(analysis, computeNetProfit(analysis, {}), day(2025, 3, 5)).join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("En çok satan 10 ürün (ciroya göre)")));
    EXPECT_TRUE(text.contains(name52));
    // Product 1 cannot be checked this way, since its name is also the start of Ürün 10, which is
    // in the table.
    EXPECT_FALSE(text.contains(QStringLiteral("Ürün 2")));
}

TEST(PharmacyReportTest, EveryPageCarriesItsFooterWithThePageCount)
{
    // Enough years of monthly facts for a long comparison table.
    std::vector<FactRow> facts;
    // 125 years, with the year itself as the amount. The period given to the analysis is 2024
    // alone, yet the comparison lists the years back to 1900; newest first, that year ends up on
    // the last page.
    for (int year = 1900; year <= 2024; ++year)
        facts.push_back(fact(QString::number(year) + QStringLiteral("-01"), "P", "1", 1, year, 1));
    const PharmacyAnalysis analysis(withMonthly(periodData(day(2024, 1, 1), day(2024, 12, 31)), facts), {});
    const QStringList pages = build(analysis, computeNetProfit(analysis, {}), day(2025, 3, 5), "eczane-raporu-uzun");
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("RUDO · 05.03.2025 · sayfa 1/3")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("sayfa 2/3")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("RUDO · 05.03.2025 · sayfa 3/3")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("1900")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Brüt kâr"))); // the header row again
}
