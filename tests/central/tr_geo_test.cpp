/*
 * Checks the table of provinces and their districts that TrGeo::load reads from il_ilce.json in
 * the asset store. The first two tests read the real asset, while the others move the store's root
 * to a folder of their own. A successful load is kept for the life of the process and a failed one
 * is not. The last test therefore needs a process in which no load has succeeded yet, or its bad
 * assets would never be read.
 */
#include "common/test_support.h"

#include "central/tr_geo.h"
#include "core/app_errors.h"
#include "core/asset_store.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::runTask;

namespace {
class TrGeoTest : public ::testing::Test {
protected:
    // The override is static and would outlast the test, so an empty one puts the usual root back.
    void TearDown() override { AssetStore::setRootOverride({}); }

    // Points the asset store at a folder whose il_ilce.json holds the text.
    static void useAsset(const QByteArray& content)
    {
        const QString root = test::tempDir() + QStringLiteral("/assets");
        QDir().mkpath(root);
        QFile f(root + QStringLiteral("/il_ilce.json"));
        // Leaves only this helper when it fails; the calling test goes on. The file is closed when
        // f goes out of scope, so its content is on disk before the caller loads it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        AssetStore::setRootOverride(root);
    }
};
} // namespace

TEST_F(TrGeoTest, LoadsTheAssetInPlateOrder)
{
    const TrGeo geo = runTask(TrGeo::load());
    const QStringList& provinces = geo.provinces();
    ASSERT_EQ(provinces.size(), 81);
    EXPECT_EQ(provinces.first(), QStringLiteral("Adana"));
    EXPECT_EQ(provinces.at(1), QStringLiteral("Adıyaman"));
    // Index is plate number less one: İstanbul has plate 34.
    EXPECT_EQ(provinces.at(33), QStringLiteral("İstanbul"));
    EXPECT_EQ(provinces.last(), QStringLiteral("Düzce"));
    // The sum over all provinces catches a district list lost anywhere in the table.
    qsizetype total = 0;
    for (const QString& p : provinces)
        total += geo.districts(p).size();
    EXPECT_EQ(total, 975);
    const QStringList adana = geo.districts(QStringLiteral("Adana"));
    ASSERT_EQ(adana.size(), 15);
    EXPECT_EQ(adana.first(), QStringLiteral("Aladağ"));
    // Ç follows C in the Turkish alphabet; sorting by character code would put Çukurova after
    // Yüreğir.
    EXPECT_EQ(adana.at(2), QStringLiteral("Çukurova"));
    EXPECT_EQ(adana.last(), QStringLiteral("Yüreğir"));
}

TEST_F(TrGeoTest, DistrictsAndTheDistrictRule)
{
    const TrGeo geo = runTask(TrGeo::load());
    EXPECT_TRUE(geo.districts(std::nullopt).isEmpty());
    EXPECT_TRUE(geo.districts(QString()).isEmpty());
    EXPECT_TRUE(geo.districts(QStringLiteral("Atlantis")).isEmpty());
    // Names are matched exactly, case included. An unknown name gives an empty list, not an error.
    EXPECT_TRUE(geo.districts(QStringLiteral("adana")).isEmpty());

    struct Case {
        const char* province;
        const char* district;
        bool valid;
    } cases[] =
        {
            {"Adana", "Seyhan", true},     {"İstanbul", "Kadıköy", true},
            {"Adana", "Kadıköy", false}, // another province's district
            {"Adana", "seyhan", false},  // exact text only
            {"Adana", "Seyhan ", false},   {"ADANA", "Seyhan", false},
            {"Atlantis", "Seyhan", false}, {"Adana", "", false},
        };
    for (const Case& c : cases)
        EXPECT_EQ(geo.isValid(QString::fromUtf8(c.province), QString::fromUtf8(c.district)), c.valid)
            << c.province << " / " << c.district;
}

TEST_F(TrGeoTest, KeepsTheTableAfterTheFirstSuccess)
{
    runTask(TrGeo::load());
    // The asset going away later changes nothing for this process.
    AssetStore::setRootOverride(test::tempDir() + QStringLiteral("/none"));
    EXPECT_EQ(runTask(TrGeo::load()).provinces().size(), 81);
}

TEST_F(TrGeoTest, FailsAndKeepsNothingForAMissingOrMisshapenAsset)
{
    AssetStore::setRootOverride(test::tempDir() + QStringLiteral("/none"));
    EXPECT_THROW(runTask(TrGeo::load()), AppError);

    const QByteArray bad[] = {
        R"(["Adana", "Adıyaman"])",    // an array, not an object
        R"({"Adana": "Seyhan"})",      // a value that is not an array
        R"({"Adana": ["Seyhan", 3]})", // a district that is not a text
        R"({"Adana": ["Seyhan"])",     // cut short
        "",
    };
    for (const QByteArray& content : bad) {
        useAsset(content);
        // Each round reads the file afresh, because a failed load leaves nothing behind.
        EXPECT_THROW(runTask(TrGeo::load()), AppError) << content.constData();
    }

    // Nothing was kept: a good asset afterwards is read.
    useAsset(R"({"Bolu": ["Mengen", "Göynük"], "Adana": []})");
    const TrGeo geo = runTask(TrGeo::load());
    // Bolu stays ahead of Adana, so the order is the file's own and not alphabetical. A province
    // with an empty list is still valid.
    EXPECT_EQ(geo.provinces(), (QStringList{QStringLiteral("Bolu"), QStringLiteral("Adana")}));
    EXPECT_EQ(geo.districts(QStringLiteral("Bolu")), (QStringList{QStringLiteral("Mengen"), QStringLiteral("Göynük")}));
    EXPECT_TRUE(geo.districts(QStringLiteral("Adana")).isEmpty());
}
