// The price-list converter, run as a separate process; its output seeds the
// price list like the built-in asset.
#include "drug_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

using namespace rudo;

using PriceListToolTest = test::DrugTest;

namespace {

using test::ToolRun;
ToolRun runPriceTool(const QStringList& args) { return test::runTool(QStringLiteral("price_list_asset"), args); }

} // namespace

// The tool writes straight to data/rudo_prices.ndjson.gz below the test's asset root, where the
// store looks for the built-in list, so no copying step lies between conversion and seeding.
TEST_F(PriceListToolTest, ConvertsATsvListIntoAnAssetThatSeedsThePrices)
{
    const QString root = test::tempDir() + QStringLiteral("/assets");
    const QString output = root + QStringLiteral("/data/rudo_prices.ndjson.gz");
    const ToolRun run = runPriceTool({test::fixture(QStringLiteral("drugs/price_list.tsv")), QStringLiteral("-o"),
                                      output, QStringLiteral("--source"), QStringLiteral("Deneme"),
                                      QStringLiteral("--built-at"), QStringLiteral("2025-01-03T10:00:00")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A successful run can still write to stderr; here the message names aciklama.
    EXPECT_TRUE(run.err.contains(QStringLiteral("aciklama")));

    // The root must point at the new file before the seeding reads it, and the box is opened first
    // to take the prices. The 2 returned matches the two barcodes looked up below.
    AssetStore::setRootOverride(root);
    BoxStore::openBox(kDrugPricesBox);
    EXPECT_EQ(test::runTask(seedDrugPricesFromAsset()), 2);
    const auto& repo = DrugPriceRepository::instance();
    const auto tablet = repo.forBarcode(QStringLiteral("0000000000017"));
    ASSERT_TRUE(tablet);
    EXPECT_EQ(tablet->f, 40.5);
    EXPECT_EQ(tablet->p, 61.25);
    EXPECT_EQ(tablet->su, QStringLiteral("MG"));
    EXPECT_EQ(tablet->m, MarketStatus::available);
    EXPECT_EQ(tablet->v, QDate(2025, 1, 2));
    const auto syrup = repo.forBarcode(QStringLiteral("0000000000024"));
    ASSERT_TRUE(syrup);
    // The tab belongs to the value and must survive the trip through the tab-separated list and
    // the asset.
    EXPECT_EQ(syrup->fm, QStringLiteral("SURUP\t150 ML"));
    EXPECT_FALSE(syrup->g);
    EXPECT_EQ(syrup->a, 0);
    EXPECT_EQ(syrup->v, std::nullopt);
    ASSERT_TRUE(repo.meta());
    EXPECT_EQ(repo.meta()->source, QStringLiteral("Deneme"));
    // Just the file name is kept, not the path the tool was given.
    EXPECT_EQ(repo.meta()->file, QStringLiteral("price_list.tsv"));
    EXPECT_EQ(repo.meta()->builtAt, QDateTime(QDate(2025, 1, 3), QTime(10, 0)));
}

// A bad row fails the whole run with exit code 1 and leaves no partial output; a call without
// arguments ends with 2 instead.
TEST_F(PriceListToolTest, ABadRowStopsTheToolWithItsLineAndWritesNothing)
{
    const QString output = test::tempDir() + QStringLiteral("/out.ndjson.gz");
    const ToolRun run = runPriceTool(
        {test::fixture(QStringLiteral("drugs/price_list_bad.csv")), QStringLiteral("-o"), output});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Satır 3"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_EQ(runPriceTool({}).exitCode, 2);
}
