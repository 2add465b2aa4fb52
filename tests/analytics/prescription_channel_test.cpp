// One rule for the prescription channel: the overview, the year and month
// tables, the cash tables and the report split the same sales the same way.
#include "analytics/pharmacy_analysis.h"
#include "analytics/pharmacy_profit.h"
#include "analytics/pharmacy_report_pdf.h"
#include "analytics/pharmacy_trends.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/pharmacy_import_boxes.h"
#include "pharmacy_import/sales_channel.h"
#include "storage/box.h"
#include "system/personal_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;

// The six true cases differ in letter case, leading blanks or a tab, and the rest of the word, so
// the rule rests on the first letter after trimming. Every other channel is handled as retail.
TEST(PrescriptionChannelTest, AChannelStartingWithRIsPrescription)
{
    for (const char* channel : {"R", "r", "Reçete", "reçeteli", "  Reçeteli ", "\tR"})
        EXPECT_TRUE(isPrescriptionChannel(QString::fromUtf8(channel))) << channel;
    // An R further in ("ER") does not count, and an empty or blank channel is not prescription
    // either.
    for (const char* channel : {"P", "Perakende", "", "  ", "Kurum", "ER"})
        EXPECT_FALSE(isPrescriptionChannel(QString::fromUtf8(channel))) << channel;
}

TEST(PrescriptionChannelTest, OverviewTrendsAndReportAgreeOnBothSpellings)
{
    // The repository saves to and loads from a box, so the store is initialised and its box opened
    // before the first save.
    BoxStore::init(AppPaths::documentsDir());
    BoxStore::openBox(kPharmacyDataBox);
    TrClock::setNow(QDateTime(QDate(2025, 6, 10), QTime(9, 30)));
    PharmacyDataRepository repository;

    ParsedPharmacyFile monthly;
    monthly.kind = PharmacyDataKind::salesMonthly;
    // month, channel, barcode, boxes, net, cost, transactions
    monthly.facts = {{"2024-01", "R", "869", 1, 100, 60, 1},
                     {"2024-02", "Reçete", "869", 2, 200, 120, 1},
                     {"2024-03", " reçeteli", "870", 1, 50, 30, 1},
                     {"2024-03", "P", "869", 1, 40, 25, 1},
                     {"2024-04", "Perakende", "871", 1, 30, 20, 1}};
    // The monthly rows give the expected figures: 100 + 200 + 50 = 350 prescription over three
    // spellings, and 40 + 30 = 70 retail.
    repository.save(monthly, {}, std::nullopt, std::nullopt);
    ParsedPharmacyFile daily;
    daily.kind = PharmacyDataKind::salesDaily;
    // day, channel, –, transactions, amount, cash, card
    daily.facts = {{"2024-04-02", "Reçete", "", 1, 500, 0, 0}, {"2024-04-30", "Perakende", "", 2, 70, 50, 20}};
    // The daily rows feed the cash tables only. Were they added to the overview as well, its
    // prescription net would be 850 instead of 350.
    repository.save(daily, {}, std::nullopt, std::nullopt);

    const PharmacyAnalysis analysis(repository.load(), {});
    const PharmacyTrends trends(analysis);
    EXPECT_EQ(analysis.rxNet(), 350);
    EXPECT_EQ(analysis.retailNet(), 70);

    double rx = 0;
    double retail = 0;
    // Summing the month buckets shows that no row is lost or moved to the other channel while
    // grouping.
    for (const Bucket& m : trends.months()) {
        rx += m.rx;
        retail += m.retail;
    }
    EXPECT_EQ(rx, analysis.rxNet());
    EXPECT_EQ(retail, analysis.retailNet());
    // All facts lie in 2024, and the size is asserted first because the next lines index the
    // single year.
    ASSERT_EQ(trends.years(true).size(), 1u);
    EXPECT_EQ(trends.years(true)[0].rx, analysis.rxNet());
    EXPECT_EQ(trends.years(true)[0].retail, analysis.retailNet());
    // Both daily rows fall in April 2024. Had "Reçete" been taken for retail, the month would hold
    // 570.
    ASSERT_EQ(trends.cashMonths().size(), 1u);
    EXPECT_EQ(trends.cashMonths()[0].retail, 70); // the prescription day is not retail cash

    // The report's summary and its year table print the same two figures.
    const std::vector<QStringList> summary = pharmacyReportSummary(analysis, {});
    const std::vector<QStringList> years = pharmacyReportYears(trends);
    ASSERT_EQ(years.size(), 1u);
    QString rxText;
    QString retailText;
    // Rows are found by their exact label, the three indenting spaces included, and value()
    // returns an empty string for a missing column instead of failing.
    for (const QStringList& row : summary) {
        if (row.value(0) == QStringLiteral("   reçeteli"))
            rxText = row.value(1);
        if (row.value(0) == QStringLiteral("   perakende"))
            retailText = row.value(1);
    }
    EXPECT_EQ(rxText, QStringLiteral("350 TL"));
    EXPECT_EQ(years[0].value(2), rxText);
    EXPECT_EQ(years[0].value(3), retailText);

    PersonalBoxes::discardPlaceholders();
    BoxStore::closeAll();
}
