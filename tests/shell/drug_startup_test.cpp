/*
 * Checks how startup fills the drug and price repositories from on-disk boxes, and which boxes are
 * still open afterwards. Each test first prepares storage in the documents directory, then runs a
 * startup task and inspects the repository singletons and BoxStore. The first test takes the
 * normal path through the whole of Startup::run and then adds a drug at run time. The second calls
 * the reference-box step directly while the price box is locked, to show that one failing step
 * leaves the other's result intact.
 */
#include "drugs/drug_boxes.h"
#include "drugs/drug_price_repository.h"
#include "drugs/paid_drug_repository.h"
#include "drugs/price_asset_support.h"
#include "shell/app_database.h"
#include "startup_test_support.h"
#include "storage/safe_decode.h"

#include <QFile>
#include <sys/file.h>
#include <unistd.h>

using namespace rudo;

using DrugStartupTest = test::StartupTest;

namespace {

Record drug(const char* barcode, const char* name)
{
    Record m = Record::object();
    m["barcode"] = barcode;
    m["name"] = name;
    return m;
}

void installPrices()
{
    test::installPriceLines(
        "{\"k\":\"pm\",\"v\":{\"source\":\"Test\",\"file\":\"f\",\"builtAt\":\"2025-03-01T08:00:00\"}}\n"
        "{\"k\":\"p\",\"v\":{\"b\":\"8690000000001\",\"f\":1,\"d\":2,\"e\":3,\"p\":4}}\n"
        "bozuk\n"
        "{\"k\":\"p\",\"v\":{\"b\":\"8690000000002\",\"p\":5,\"v\":\"yok\"}}\n");
}

// Polled by the first test, because loading may still be going on when the task from Startup::run
// has finished.
bool referenceStepDone() { return PaidDrugRepository::instance().isLoaded(); }
} // namespace

TEST_F(DrugStartupTest, StartUpLoadsDrugsAndPricesAndClosesTheirBoxes)
{
    BoxStore::init(test::documentsDir());
    BoxStore::openBox(kPaidDrugsBox)->put(QStringLiteral("8690000000001"), drug("8690000000001", "PAROL"));
    // Closing here makes startup open the box itself and read the drug back from storage.
    BoxStore::closeAll();
    installPrices();

    test::runTask(Startup::run(showScreens()));
    ASSERT_TRUE(test::waitFor(referenceStepDone));
    // The list's box is released once loaded.
    EXPECT_TRUE(test::waitFor([] { return !BoxStore::isBoxOpen(kPaidDrugsBox); }));

    auto& drugs = PaidDrugRepository::instance();
    EXPECT_FALSE(BoxStore::isBoxOpen(kPaidDrugsBox));
    EXPECT_FALSE(BoxStore::isBoxOpen(kDrugPricesBox));
    EXPECT_TRUE(BoxStore::isBoxOpen(kPaidDrugMetaBox));
    EXPECT_TRUE(BoxStore::isBoxOpen(kDrugPriceMetaBox));
    EXPECT_EQ(drugs.all().size(), 1u);
    EXPECT_EQ(DrugPriceRepository::instance().forBarcode(QStringLiteral("8690000000001"))->p, 4);
    // The non-JSON line and the price without a date are skipped and counted.
    EXPECT_EQ(CorruptRecords::counts().value(QStringLiteral("drug_prices")), 2);

    // A data-pack install: open, write, load, release.
    auto box = test::runTask(PaidDrugRepository::openBox());
    box->put(QStringLiteral("8690000000002"), drug("8690000000002", "MAJEZİK"));
    // The new drug has to be put before load(), and load() has to run before the box is released.
    drugs.load();
    test::runTask(drugs.releaseBox());
    EXPECT_FALSE(BoxStore::isBoxOpen(kPaidDrugsBox));
    EXPECT_EQ(drugs.lookupBarcode(QStringLiteral("8690000000002"))->name, QStringLiteral("MAJEZİK"));
    // The lower-case ASCII query must match a name spelled with the dotted capital İ, so this also
    // covers Turkish letter folding in the index.
    EXPECT_EQ(drugs.index()->search(QStringLiteral("majezik")).size(), 1u);
}

TEST_F(DrugStartupTest, AnEmptyDrugBoxStaysOpenAndAFailedPriceStepIsRecorded)
{
    BoxStore::init(test::documentsDir());
    const auto usage = BoxStore::openBox(QStringLiteral("usage_stats"));
    installPrices();
    // Another process holds the price box.
    const QByteArray lockPath = (test::documentsDir() + QStringLiteral("/drug_prices.lock")).toLocal8Bit();
    // An flock belongs to the open file description, so this separate open conflicts even within
    // one process. The descriptor must stay open until the task ends, since closing it drops the
    // lock.
    const int fd = ::open(lockPath.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    test::runTask(AppDatabase::openReferenceBoxes());
    ::close(fd);

    EXPECT_TRUE(PaidDrugRepository::instance().isLoaded());
    EXPECT_TRUE(BoxStore::isBoxOpen(kPaidDrugsBox));
    EXPECT_FALSE(BoxStore::isBoxOpen(kDrugPricesBox));
    EXPECT_TRUE(DrugPriceRepository::instance().isEmpty());
    const auto errors = usage->get(QStringLiteral("errors"));
    // Stops the test here if nothing was recorded, as the lines below dereference the value and
    // read its first entry.
    ASSERT_TRUE(errors && errors->size() == 1u);
    EXPECT_EQ((*errors)[0]["w"], Record("platform"));
    EXPECT_NE((*errors)[0]["m"].get<std::string>().find("drug_prices"), std::string::npos);
}
