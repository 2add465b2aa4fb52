/*
 * Follows drug prices from a single JSON record to the seeded store and the comparison of
 * equivalent drugs. The repository tests install an asset of JSON lines, open the boxes, run
 * seedDrugPricesFromAsset and then read DrugPriceRepository. The box must be open before seeding.
 * A restart is imitated by closing all boxes and resetting the registered repository, so that
 * later reads have to come from what was stored.
 */
#include "drug_test_support.h"

#include "common/sync_recorder.h"
#include "core/tr_date.h"

using namespace rudo;
using test::json;

using DrugPriceRepositoryTest = test::DrugTest;

namespace {
DrugPrice price(const char* text) { return DrugPrice::fromMap(json(text)); }

// The price lines of an asset: {"k":"p","v":...}.
QByteArray priceLine(const char* barcode, double retail, const char* extra = "")
{
    return QStringLiteral(R"({"k":"p","v":{"b":"%1","f":1,"d":2,"e":3,"p":%2%3}})")
        .arg(QString::fromUtf8(barcode))
        .arg(retail)
        .arg(QString::fromUtf8(extra))
        .toUtf8();
}

QByteArray metaLine(const char* builtAt)
{
    return QStringLiteral(R"({"k":"pm","v":{"source":"Test","file":"liste.xlsx","builtAt":"%1"}})")
        .arg(QString::fromUtf8(builtAt))
        .toUtf8();
}

QByteArray lines(const QList<QByteArray>& list) { return list.join('\n') + '\n'; }
} // namespace

TEST(DrugPriceTest, DerivedValuesBracketsAndStoredForm)
{
    // The pairs sit on both sides of each limit: 440.65 still belongs to bracket 1 and 882.66 to
    // bracket 2, and one hundredth more moves to the next.
    const struct {
        double f;
        int bracket;
    } brackets[] = {{0, 1}, {440.65, 1}, {440.66, 2}, {882.66, 2}, {882.67, 3}};
    for (const auto& b : brackets) {
        DrugPrice p;
        p.f = b.f;
        EXPECT_EQ(p.priceBracket(), b.bracket) << b.f;
    }

    const DrugPrice tablet = price(
        R"({"b":"1","f":50,"d":60,"e":75,"p":100,"s":500,"su":"MG","a":20,"fm":"Film Kaplı Tablet"})");
    ASSERT_TRUE(tablet.unitPrice());
    // The retail price is divided by strength times pieces: 100 / (500 × 20) = 0.01.
    EXPECT_DOUBLE_EQ(*tablet.unitPrice(), 0.01);
    EXPECT_DOUBLE_EQ(*tablet.pharmacyMarginPercent(), 25.0);
    EXPECT_DOUBLE_EQ(*tablet.depotMarginPercent(), 20.0);
    EXPECT_TRUE(price(R"({"b":"1","fm":"sert kapsül"})").isSolidOral());
    // No unit price for a form that is not solid, even with all numbers given; a strength of 0 has
    // none either, as it would be a division by zero.
    EXPECT_EQ(price(R"({"b":"1","p":100,"s":500,"a":20,"fm":"ŞURUP"})").unitPrice(), std::nullopt);
    EXPECT_EQ(price(R"({"b":"1","p":100,"s":0,"a":20,"fm":"TABLET"})").unitPrice(), std::nullopt);
    EXPECT_EQ(price(R"({"b":"1"})").pharmacyMarginPercent(), std::nullopt);
    EXPECT_EQ(price(R"({"b":"1"})").depotMarginPercent(), std::nullopt);

    // Unknown market status, missing g; a and su unset are not written.
    const DrugPrice plain = price(
        R"({"b":"1","f":1,"d":2,"e":3,"p":4,"a":0,"su":"","m":"bilinmez","v":"2025-02-03T10:00:00"})");
    EXPECT_EQ(plain.m, MarketStatus::unknown);
    EXPECT_TRUE(plain.g);
    // Compares the dumped text, so the order of the keys is checked as well. An absent g reads as
    // true, and v loses its time of day.
    EXPECT_EQ(plain.toMap().dump(),
              R"({"b":"1","f":1.0,"d":2.0,"e":3.0,"p":4.0,"m":"unknown","g":true,"v":"2025-02-03"})");
    const Record full = json(R"({"b":"2","f":1.5,"d":2.0,"e":3.0,"p":4.0,"a":20.0,"s":0.5,"su":"MG","fm":"TABLET",
                                 "m":"available","g":false,"pc":"x","rt":"y","r":"z","v":"2025-02-03"})");
    EXPECT_EQ(DrugPrice::fromMap(full).toMap(), full);

    // Each of these is no price.
    for (const char* bad : {R"({"f":1})", R"({"b":1})", R"({"b":"1","p":"4"})", R"({"b":"1","v":"03.02.2025"})",
                            R"({"b":"1","g":"evet"})"})
        EXPECT_THROW(price(bad), RecordTypeError) << bad;
}

TEST(DrugPriceTest, ListAgeAndMeta)
{
    TrClock::setNow(QDateTime(QDate(2025, 3, 23), QTime(9, 0)));
    DrugPriceMeta meta;
    // A list without a build date has no age and therefore does not count as stale.
    EXPECT_FALSE(meta.isStale());
    EXPECT_EQ(meta.ageInDays(), std::nullopt);
    meta.builtAt = QDateTime(QDate(2025, 3, 2), QTime(23, 0));
    // From 2 March 23:00 to 23 March 09:00 is less than 21 full days, so the age counts calendar
    // dates. 21 days is still fresh; 1 March makes 22 and is stale.
    EXPECT_EQ(meta.ageInDays(), 21);
    EXPECT_FALSE(meta.isStale());
    meta.builtAt = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    EXPECT_TRUE(meta.isStale());

    const Record map = meta.toMap();
    EXPECT_EQ(map.size(), 5u);
    EXPECT_EQ(map["builtAt"], Record("2025-03-01T00:00:00.000"));
    EXPECT_EQ(DrugPriceMeta::fromMap(map).builtAt, meta.builtAt);
    // An unreadable date only clears builtAt, and the other values take their defaults. A
    // euroValue of the wrong type, by contrast, makes the stored meta unusable in the last test.
    const DrugPriceMeta lenient = DrugPriceMeta::fromMap(json(R"({"builtAt": "dün"})"));
    EXPECT_EQ(lenient.builtAt, std::nullopt);
    EXPECT_EQ(lenient.euroValue, DrugPriceMeta::kDefaultEuroValue);
    EXPECT_FALSE(lenient.computed);
}

TEST_F(DrugPriceRepositoryTest, ComparesEquivalentsAgainstTheAvailableOnes)
{
    test::installPriceLines(lines({
        priceLine("A", 120, R"(,"m":"unavailable","fm":"TABLET","s":10,"a":10)"),
        priceLine("B", 100, R"(,"m":"available","fm":"TABLET","s":10,"a":10)"),
        priceLine("C", 90, R"(,"fm":"TABLET","s":10,"a":20)"),
        priceLine("S", 80, R"(,"m":"available","fm":"SURUP","s":10,"a":10)"),
    }));
    BoxStore::openBox(kDrugPricesBox);
    EXPECT_EQ(test::runTask(seedDrugPricesFromAsset()), 4);
    const auto& repo = DrugPriceRepository::instance();

    // X has no price and the last barcode is blank, so both are left out. The rows are ordered by
    // unit price: C 90 / (10 × 20) = 0.45, B 1.0, A 1.2.
    const auto rows = compareEquivalents({{"A", "a"}, {"B", "b"}, {"C", "c"}, {"X", "yok"}, {" ", "boş"}}, repo);
    ASSERT_EQ(rows.size(), 3u);
    // Base: B (the only one available). C's unit price 0.45 lies 55 % below B's 1.0.
    EXPECT_EQ(rows[0].barcode, QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(rows[0].boxDiff, -10);
    EXPECT_DOUBLE_EQ(*rows[0].unitDiffPercent, -55);
    EXPECT_EQ(rows[1].barcode, QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(rows[1].boxDiff, 0);
    EXPECT_EQ(rows[2].barcode, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(rows[2].boxDiff, 20);
    EXPECT_DOUBLE_EQ(*rows[2].unitDiffPercent, 20);

    // A syrup in the base: no unit differences, rows by retail price.
    const auto syrup = compareEquivalents({{"A", "a"}, {"B", "b"}, {"S", "s"}}, repo);
    ASSERT_EQ(syrup.size(), 3u);
    EXPECT_EQ(syrup[0].barcode, QStringLiteral("S"));
    EXPECT_EQ(syrup[1].barcode, QStringLiteral("B"));
    EXPECT_EQ(syrup[2].barcode, QStringLiteral("A"));
    for (const auto& r : syrup)
        EXPECT_EQ(r.unitDiffPercent, std::nullopt);
    EXPECT_DOUBLE_EQ(syrup[1].boxDiff, 20);
    EXPECT_TRUE(compareEquivalents({{"X", "x"}}, repo).empty());
}

TEST_F(DrugPriceRepositoryTest, SeedsAnEmptyStoreOnceAndReleasesTheBox)
{
    // The blank line, the unknown kind "x" and the price whose v is no object are passed over
    // without being counted as corrupt. The carriage return after the second price does no harm.
    test::installPriceLines(
        lines({metaLine("2025-03-01T08:00:00"), "", priceLine("8690000000001", 10),
               priceLine("8690000000002", 20) + "\r", "{\"k\":\"x\",\"v\":{}}", "{\"k\":\"p\",\"v\":5}"}));
    BoxStore::openBox(kDrugPricesBox);
    BoxStore::openBox(kDrugPriceMetaBox);
    auto& repo = DrugPriceRepository::instance();
    // The list and its meta: each box written once, their new names in one folder sync.
    test::SyncRecorder recorder;
    const QStringList syncs = recorder.during([] { EXPECT_EQ(test::runTask(seedDrugPricesFromAsset()), 2); });
    EXPECT_EQ(syncs.count(kDrugPricesBox + QStringLiteral(".hive")), 1) << syncs.join(u' ').toStdString();
    EXPECT_EQ(syncs.count(kDrugPriceMetaBox + QStringLiteral(".hive")), 1) << syncs.join(u' ').toStdString();
    // Two box files and one folder make three; a fourth sync would mean that something was written
    // twice.
    EXPECT_EQ(syncs.size(), 3) << syncs.join(u' ').toStdString();
    EXPECT_FALSE(CorruptRecords::counts().contains(QStringLiteral("drug_prices")));
    // After seeding, the prices are served from memory and their box is closed, so the lookups
    // below work without it. The meta box stays open.
    EXPECT_FALSE(BoxStore::isBoxOpen(kDrugPricesBox));
    EXPECT_TRUE(BoxStore::isBoxOpen(kDrugPriceMetaBox));
    EXPECT_TRUE(repo.isReleased());
    EXPECT_EQ(repo.forBarcode(QStringLiteral(" 8690000000002 "))->p, 20);
    EXPECT_EQ(repo.forBarcode(QStringLiteral("  ")), std::nullopt);
    ASSERT_TRUE(repo.meta());
    EXPECT_EQ(repo.meta()->source, QStringLiteral("Test"));
    EXPECT_EQ(repo.meta()->builtAt, QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
    const auto storedMeta = BoxStore::box(kDrugPriceMetaBox)->get(QStringLiteral("meta"));
    // The asset's meta line gives no euroValue, so the stored record carries the default.
    EXPECT_EQ((*storedMeta)["euroValue"], Record(29.1164));

    // The next run: the same asset writes nothing, and the stored prices load.
    BoxStore::closeAll();
    // Drops the repository that still holds the prices in memory; otherwise the size check below
    // would pass without anything being read from the box.
    ServiceRegistry::reset(QStringLiteral("DrugPriceRepository"));
    BoxStore::openBox(kDrugPricesBox);
    BoxStore::openBox(kDrugPriceMetaBox);
    // Taken before seeding, because writing the same keys again would leave replaced entries
    // behind and raise this number.
    const int deletedBefore = BoxStore::box(kDrugPricesBox)->deletedEntries();
    EXPECT_EQ(test::runTask(seedDrugPricesFromAsset()), 0);
    EXPECT_EQ(BoxStore::box(kDrugPricesBox)->deletedEntries(), deletedBefore);
    // Seeding returned 0 and load() was not called here, so the seeding step itself must have
    // loaded the stored prices.
    EXPECT_EQ(DrugPriceRepository::instance().size(), 2);
    EXPECT_EQ(DrugPriceRepository::instance().meta()->builtAt, QDateTime(QDate(2025, 3, 1), QTime(8, 0)));

    // A list built later replaces the stored one (in memory and in the box).
    test::installPriceLines(lines({metaLine("2025-03-08T08:00:00"), priceLine("8690000000003", 30)}));
    EXPECT_EQ(test::runTask(seedDrugPricesFromAsset()), 1);
    EXPECT_EQ(DrugPriceRepository::instance().size(), 1);
    EXPECT_EQ(DrugPriceRepository::instance().forBarcode(QStringLiteral("8690000000001")), std::nullopt);
    BoxStore::closeAll();
    ServiceRegistry::reset(QStringLiteral("DrugPriceRepository"));
    BoxStore::openBox(kDrugPricesBox);
    BoxStore::openBox(kDrugPriceMetaBox);
    // Reads the box directly, without seeding, to show that the older prices are gone from storage
    // too and not only from memory.
    DrugPriceRepository::instance().load();
    EXPECT_EQ(DrugPriceRepository::instance().size(), 1);
    EXPECT_TRUE(DrugPriceRepository::instance().forBarcode(QStringLiteral("8690000000003")));

    // An older or undated list, or one whose first line is no meta, does not.
    for (const QByteArray& first :
         {metaLine("2025-03-07T00:00:00"), QByteArray(R"({"k":"pm","v":{}})"), priceLine("8690000000009", 1)}) {
        test::installPriceLines(lines({first, metaLine("2026-01-01T00:00:00"), priceLine("8690000000004", 40)}));
        EXPECT_EQ(test::runTask(seedDrugPricesFromAsset()), 0) << first.toStdString();
    }
}

TEST_F(DrugPriceRepositoryTest, BadAssetsSeedNothingAndBadLinesAreSkippedAndCounted)
{
    BoxStore::openBox(kDrugPricesBox);
    auto& repo = DrugPriceRepository::instance();
    // Missing, not gzip, not UTF-8, only a meta line.
    EXPECT_EQ(test::runTask(seedDrugPricesFromAsset()), 0);
    // Installs the bytes as they are, while installPriceLines produces an asset that can be
    // unpacked.
    test::installPriceAsset(priceLine("1", 1));
    EXPECT_EQ(test::runTask(seedDrugPricesFromAsset()), 0);
    // One invalid byte rejects the whole asset, including the good price before it, unlike a line
    // that is merely bad JSON.
    test::installPriceLines(lines({priceLine("1", 1), QByteArray("{\"k\":\"x\",\"v\":{\"n\":\"\xff\"}}")}));
    EXPECT_EQ(test::runTask(seedDrugPricesFromAsset()), 0);
    test::installPriceLines(lines({metaLine("2025-03-01")}));
    EXPECT_EQ(test::runTask(seedDrugPricesFromAsset()), 0);
    EXPECT_TRUE(repo.isEmpty());
    EXPECT_TRUE(BoxStore::box(kDrugPricesBox)->isEmpty());

    // One line that is no JSON and one price whose v is no date: the rest is stored.
    test::installPriceLines(
        lines({priceLine("1", 1), "{bozuk", priceLine("2", 2, R"(,"v":"dün")"), "[1]", priceLine("3", 3)}));
    EXPECT_EQ(test::runTask(seedDrugPricesFromAsset()), 2);
    // The three are "{bozuk", the price with the unreadable date, and "[1]", which is valid JSON
    // but no object.
    EXPECT_EQ(CorruptRecords::counts().value(QStringLiteral("drug_prices")), 3);
    EXPECT_TRUE(repo.forBarcode(QStringLiteral("3")));

    // A stored record that does not decode is skipped and counted on load; a bad meta is none.
    auto box = BoxStore::openBox(kDrugPricesBox);
    box->put(QStringLiteral("4"), json(R"({"b":"4","p":"dört"})"));
    BoxStore::openBox(kDrugPriceMetaBox)->put(QStringLiteral("meta"), json(R"({"euroValue":"x"})"));
    repo.load();
    EXPECT_EQ(repo.size(), 2);
    // The count is 1 and not 4: loading replaces the number left by seeding instead of adding to
    // it.
    EXPECT_EQ(CorruptRecords::counts().value(QStringLiteral("drug_prices")), 1);
    EXPECT_EQ(repo.meta(), std::nullopt);
    EXPECT_EQ(CorruptRecords::counts().value(QStringLiteral("drug_price_meta")), 1);
}
