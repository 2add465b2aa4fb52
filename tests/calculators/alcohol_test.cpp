/*
 * Checks the alcohol formulas against fixed numbers: the density of water-ethanol mixtures,
 * conversion between volume percent and mass fraction, correction of a warm or cold alcoholmeter
 * reading, dilution with water and mixing of two strengths. Valid inputs are compared with worked
 * results, mostly within a tolerance that matches the digits written. Refused inputs go through
 * one helper that turns the thrown ArgumentError into its message, so a test shows which rule
 * answered and not merely that something failed.
 */
#include "calculators/alcohol.h"

#include "core/app_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rudo;

namespace {

// The message of the ArgumentError that f throws, or "(none)".
template <typename F>
QString failure(F f)
{
    // Only ArgumentError is caught. Another exception type leaves the helper and fails the test,
    // so a wrong error class cannot pass as a refusal.
    try {
        f();
    } catch (const ArgumentError& e) {
        return e.message();
    }
    // Reached only when f returned normally, which lets a test also state that an input is
    // accepted.
    return QStringLiteral("(none)");
}

// NaN compares false with both ends of a range, so a check written as x < 0 || x > 1 would let it
// through. The cases using it require a refusal.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(AlcoholFormulas, DensityOfWaterAndEthanolAndTheirChecks)
{
    // Compared without a tolerance: pure water at 20 °C must give this constant exactly.
    EXPECT_EQ(ethanolWaterDensity(0, 20), 998.20123);
    EXPECT_NEAR(ethanolWaterDensity(1, 20), 789.24, 0.005);
    // Water is densest near 4 °C and lighter when warm.
    EXPECT_NEAR(ethanolWaterDensity(0, 4), 999.97, 0.01);
    EXPECT_NEAR(ethanolWaterDensity(0, 40), 992.2, 0.05);

    const QString fraction = QStringLiteral("Kütlece alkol oranı 0-1 arasında olmalıdır.");
    const QString temperature = QStringLiteral("Sıcaklık \u221220 ile +40 °C arasında olmalıdır.");
    EXPECT_EQ(failure([] { ethanolWaterDensity(-0.01, 20); }), fraction);
    EXPECT_EQ(failure([] { ethanolWaterDensity(1.01, 20); }), fraction);
    EXPECT_EQ(failure([] { ethanolWaterDensity(kNaN, 20); }), fraction);
    EXPECT_EQ(failure([] { ethanolWaterDensity(0.5, -20.5); }), temperature);
    EXPECT_EQ(failure([] { ethanolWaterDensity(0.5, 40.5); }), temperature);
    // The lower temperature bound itself is accepted. This range is wider than that of
    // correctAlcoholmeterReading, which starts at 0 °C.
    EXPECT_EQ(failure([] { ethanolWaterDensity(0.5, -20); }), QStringLiteral("(none)"));
}

TEST(AlcoholFormulas, VolumePercentAndMassFractionConvertBothWays)
{
    // By volume, 96 % means 0.96 × 789.24 = 757.7 g of ethanol in a litre. Divided by the
    // mixture's density, about 807.4 g/L, that is 0.938. The density itself depends on the mass
    // fraction being sought.
    EXPECT_NEAR(volumePercentToMassFraction(96), 0.93838, 0.00001);
    EXPECT_NEAR(volumePercentToMassFraction(50), 0.42426, 0.00001);
    for (double v : {0.0, 0.5, 12.0, 50.0, 70.0, 96.0, 99.9, 100.0})
        EXPECT_NEAR(massFractionToVolumePercent(volumePercentToMassFraction(v)), v, 1e-9) << v;
    EXPECT_EQ(failure([] { volumePercentToMassFraction(100.5); }),
              QStringLiteral("Alkol derecesi 0-100 arasında olmalıdır."));
    EXPECT_EQ(failure([] { volumePercentToMassFraction(-1); }),
              QStringLiteral("Alkol derecesi 0-100 arasında olmalıdır."));
}

TEST(AlcoholFormulas, AlcoholmeterReadingIsCorrectedToTwentyDegrees)
{
    // Warm liquid is lighter, so the instrument sinks deeper and reads too high: 96 at 25 °C is
    // really 94.93. Cold liquid does the opposite, hence 97.01 for the same reading at 15 °C.
    const AlcoholmeterCorrection warm = correctAlcoholmeterReading(96, 25);
    EXPECT_EQ(warm.readingPercent, 96);
    EXPECT_EQ(warm.temperatureC, 25);
    EXPECT_NEAR(warm.truePercent, 94.93, 0.005);
    EXPECT_NEAR(warm.massPercent, 92.30, 0.005);
    EXPECT_NEAR(warm.density20, 811.67, 0.005);

    EXPECT_NEAR(correctAlcoholmeterReading(96, 15).truePercent, 97.01, 0.005);
    EXPECT_NEAR(correctAlcoholmeterReading(70, 20).truePercent, 70, 1e-9);
    // Water at 0 °C is denser than at 20 °C, so a reading of 0 there already implies a little
    // alcohol.
    EXPECT_NEAR(correctAlcoholmeterReading(0, 0).truePercent, 0.75, 0.005);

    const QString impossible = QStringLiteral("Bu okuma bu sıcaklıkta su-etanol karışımı için mümkün değildir.");
    // Both readings are within the input ranges but have no solution. Water at 40 °C is already
    // lighter than a reading of 0 demands, and at 0 °C even pure ethanol is too dense to read 100.
    EXPECT_EQ(failure([] { correctAlcoholmeterReading(0, 40); }), impossible);
    EXPECT_EQ(failure([] { correctAlcoholmeterReading(100, 0); }), impossible);
    EXPECT_EQ(failure([] { correctAlcoholmeterReading(101, 20); }),
              QStringLiteral("Okunan derece 0-100 arasında olmalıdır."));
    EXPECT_EQ(failure([] { correctAlcoholmeterReading(kNaN, 20); }),
              QStringLiteral("Okunan derece 0-100 arasında olmalıdır."));
    EXPECT_EQ(failure([] { correctAlcoholmeterReading(50, -1); }),
              QStringLiteral("Sıcaklık 0 ile 40 °C arasında olmalıdır."));
    EXPECT_EQ(failure([] { correctAlcoholmeterReading(50, 41); }),
              QStringLiteral("Sıcaklık 0 ile 40 °C arasında olmalıdır."));
}

TEST(AlcoholFormulas, DilutionTakesStockAndWaterInTheRatioOfTheStrengths)
{
    // Stock is 70 × 100 / 96 = 72.9167 mL and water is the rest of the 100 mL. The shrinking of
    // the volume on mixing is not part of this result.
    const AlcoholDilution d = computeAlcoholDilution(70, 100, 96);
    EXPECT_NEAR(d.stockVolumeMl, 72.9167, 0.0001);
    EXPECT_NEAR(d.waterVolumeMl, 27.0833, 0.0001);
    EXPECT_EQ(d.targetPercent, 70);
    EXPECT_EQ(d.finalVolumeMl, 100);
    EXPECT_EQ(d.stockPercent, 96);

    // Equal strengths: all stock and exactly no water, whatever the volume.
    for (double volume : {100.0, 33.3, 0.7}) {
        // Computing 70 × volume / 70 in floating point may miss the volume by a hair and leave a
        // tiny amount of water, so both results are compared exactly.
        const AlcoholDilution same = computeAlcoholDilution(70, volume, 70);
        EXPECT_EQ(same.stockVolumeMl, volume);
        EXPECT_EQ(same.waterVolumeMl, 0);
    }

    // A stock of 0 is also weaker than the target of 70, yet the range message is expected: the
    // range of the stock is checked before the two strengths are compared.
    const struct {
        double target, volume, stock;
        const char* message;
    } refused[] = {
        {70, 100, 0, "Eldeki alkol derecesi 0-100 arasında olmalıdır."},
        {70, 100, 100.5, "Eldeki alkol derecesi 0-100 arasında olmalıdır."},
        {0, 100, 96, "İstenen alkol derecesi 0-100 arasında olmalıdır."},
        {70, 0, 96, "Hacim 0'dan büyük olmalıdır."},
        {97, 100, 96, "İstenen alkol derecesi, eldeki alkol derecesinden büyük olamaz."},
    };
    for (const auto& r : refused)
        EXPECT_EQ(failure([&] { computeAlcoholDilution(r.target, r.volume, r.stock); }), QString::fromUtf8(r.message));
}

TEST(AlcoholFormulas, AlligationSharesTheVolumeByTheCrossRule)
{
    // The parts are the crossed differences: 70 − 40 = 30 of the strong and 90 − 70 = 20 of the
    // weak. Of 100 mL, 30/50 gives 60 mL and 20/50 gives 40 mL.
    const AlcoholAlligation a = computeAlcoholAlligation(90, 40, 70, 100);
    EXPECT_DOUBLE_EQ(a.highParts, 30);
    EXPECT_DOUBLE_EQ(a.lowParts, 20);
    EXPECT_DOUBLE_EQ(a.highVolumeMl, 60);
    EXPECT_DOUBLE_EQ(a.lowVolumeMl, 40);

    const AlcoholAlligation water = computeAlcoholAlligation(96, 0, 70, 500);
    EXPECT_NEAR(water.highVolumeMl, 364.583, 0.001);
    EXPECT_NEAR(water.lowVolumeMl, 135.417, 0.001);

    // A target equal to one of the strengths is allowed and takes nothing of the other.
    EXPECT_EQ(computeAlcoholAlligation(90, 40, 40, 100).highVolumeMl, 0);
    EXPECT_EQ(computeAlcoholAlligation(90, 40, 90, 100).lowVolumeMl, 0);

    // In the row with 40 three times the target does lie between the strengths, but their
    // difference is 0 and there is no ratio to share by, so it has its own message.
    const struct {
        double high, low, target, volume;
        const char* message;
    } refused[] = {
        {101, 40, 70, 100, "Alkol dereceleri 0-100 arasında olmalıdır."},
        {90, -1, 70, 100, "Alkol dereceleri 0-100 arasında olmalıdır."},
        {90, 40, 101, 100, "Alkol dereceleri 0-100 arasında olmalıdır."},
        {90, 40, 70, 0, "Hacim 0'dan büyük olmalıdır."},
        {40, 40, 40, 100, "Yüksek derece, düşük dereceden büyük olmalıdır."},
        {90, 40, 30, 100, "İstenen derece, iki alkolün dereceleri arasında olmalıdır."},
        {90, 40, 95, 100, "İstenen derece, iki alkolün dereceleri arasında olmalıdır."},
    };
    for (const auto& r : refused)
        EXPECT_EQ(failure([&] { computeAlcoholAlligation(r.high, r.low, r.target, r.volume); }),
                  QString::fromUtf8(r.message));
}
