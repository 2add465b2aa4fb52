/*
 * Checks creatinine clearance and the two eGFR formulas on worked patients, then the rules around
 * them: which body weight is used, which creatinine values are refused and where the renal stages
 * begin. One call to computeCrCl returns the clearance for the ideal, actual and adjusted weight,
 * and the chosen basis decides which of them becomes the main result and sets the stage.
 */
#include "calculators/creatinine_clearance.h"

#include "core/app_errors.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace rudo;

TEST(CreatinineClearance, WorkedExamplesChooseTheWeightByTheIdealWeightRule)
{
    // Ideal weight is 50 + 0.91 × (170 − 152.4) = 66.016 kg. The actual 78.5 kg is 1.19 times
    // that, not above 1.2, so the ideal weight is used: 75 × 66.016 / (72 × 1.2) = 57.31.
    const CrClResult male = computeCrCl(65, Sex::male, 78.5, 170, 1.2);
    EXPECT_NEAR(male.idealWeightKg, 66.016, 1e-9);
    EXPECT_NEAR(male.adjustedWeightKg, 71.0096, 1e-9);
    EXPECT_EQ(male.basis, WeightBasis::ideal);
    EXPECT_DOUBLE_EQ(male.usedWeightKg, male.idealWeightKg);
    EXPECT_NEAR(male.crcl, 57.31, 0.005);
    EXPECT_NEAR(male.crclIdeal, 57.31, 0.005);
    EXPECT_NEAR(male.crclActual, 68.14, 0.005);
    EXPECT_NEAR(male.crclAdjusted, 61.64, 0.005);
    // The stage follows the clearance of 57.31; the CKD-EPI value of 67.11 would fall in the mild
    // band.
    EXPECT_EQ(male.stage, RenalStage::moderate);
    EXPECT_NEAR(male.egfrCkdEpi, 67.11, 0.005);
    EXPECT_NEAR(male.egfrMdrd, 60.76, 0.005);

    // 95 kg is 1.81 times the ideal weight, so 40 % of the excess is added: 52.416 + 0.4 × 42.584
    // = 69.4496 kg.
    const CrClResult obese = computeCrCl(80, Sex::female, 95, 160, 0.9);
    EXPECT_NEAR(obese.idealWeightKg, 52.416, 1e-9);
    EXPECT_EQ(obese.basis, WeightBasis::adjusted);
    EXPECT_NEAR(obese.usedWeightKg, 69.4496, 1e-9);
    EXPECT_NEAR(obese.crcl, 54.66, 0.005);
    EXPECT_NEAR(obese.crclActual, 74.77, 0.005);
    EXPECT_NEAR(obese.crclIdeal, 41.25, 0.005);
    EXPECT_NEAR(obese.egfrCkdEpi, 64.63, 0.005);
    EXPECT_NEAR(obese.egfrMdrd, 60.24, 0.005);

    // Here the ideal weight is 56.966 kg; a patient below it is calculated with the actual 50 kg.
    const CrClResult light = computeCrCl(45, Sex::female, 50, 165, 0.7);
    EXPECT_EQ(light.basis, WeightBasis::actual);
    EXPECT_NEAR(light.crcl, 80.11, 0.005);
    EXPECT_EQ(light.stage, RenalStage::mild);
    EXPECT_NEAR(light.egfrCkdEpi, 108.62, 0.005);
}

TEST(CreatinineClearance, WeightAtEitherEndOfTheIdealRangeIsIdeal)
{
    // 177.4 cm gives an ideal weight of exactly 72.75 for a man.
    const double ideal = 50.0 + 0.91 * (177.4 - 152.4);
    // Both ends are inclusive: 72.75 kg and 1.2 times that, 87.3 kg, still use the ideal weight.
    EXPECT_EQ(computeCrCl(60, Sex::male, ideal, 177.4, 1).basis, WeightBasis::ideal);
    EXPECT_EQ(computeCrCl(60, Sex::male, 1.2 * ideal, 177.4, 1).basis, WeightBasis::ideal);
}

TEST(CreatinineClearance, CkdEpiAtKappaHasNoCreatinineFactor)
{
    // Creatinine equal to kappa makes the ratio 1, and 1 to a power stays 1. Only the age factor
    // remains, and 1.012 for women.
    EXPECT_NEAR(ckdEpi2021(50, Sex::male, 0.9), 142 * std::pow(0.9938, 50), 1e-9);
    EXPECT_NEAR(ckdEpi2021(50, Sex::female, 0.7), 142 * std::pow(0.9938, 50) * 1.012, 1e-9);
}

TEST(CreatinineClearance, CreatinineNotAboveZeroIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double scr : {0.0, -1.0, nan}) {
        try {
            computeCrCl(65, Sex::male, 78.5, 170, scr);
            // ADD_FAILURE lets the loop go on to the remaining values, where FAIL would end the
            // test.
            ADD_FAILURE() << scr;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Serum kreatinin 0'dan büyük olmalıdır."));
        }
        EXPECT_THROW(cockcroftGault(65, Sex::male, scr, 70), ArgumentError);
    }
}

TEST(CreatinineClearance, StageIsTakenOnTheOneDecimalValue)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Rounding comes first: 14.95 counts as 15.0 and is severe, 14.94 as 14.9 and is end stage.
    // NaN must land in the end stage too, not in a better one.
    const struct {
        double value;
        RenalStage stage;
    } cases[] = {
        {89.95, RenalStage::normal},
        {89.96, RenalStage::normal},
        {89.94, RenalStage::mild},
        {59.95, RenalStage::mild},
        {30.0, RenalStage::moderate},
        {14.95, RenalStage::severe},
        {14.94, RenalStage::endStage},
        {-3.0, RenalStage::endStage},
        {inf, RenalStage::normal},
        {-inf, RenalStage::endStage},
        {std::numeric_limits<double>::quiet_NaN(), RenalStage::endStage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyRenal(c.value), c.stage) << c.value;
}
