#include "calculators/adult_bmi.h"

#include "core/calc_number.h"

#include <gtest/gtest.h>

using namespace rudo;

TEST(AdultBmi, ComputesCategoryRangeAndKilogramsToReachIt)
{
    const struct {
        double height, weight;
        const char* bmi;
        AdultBmiCategory category;
        const char* min;
        const char* max;
        double lose, gain;
    } cases[] = {
        {175, 78.5, "25.6", AdultBmiCategory::overweight, "56.7", "76.3", 2.3, 0},
        {160, 45, "17.6", AdultBmiCategory::underweight, "47.4", "63.7", 0, 2.4},
        {170, 65, "22.5", AdultBmiCategory::normal, "53.5", "72.0", 0, 0},
        {150, 90, "40.0", AdultBmiCategory::obese3, "41.6", "56.0", 34, 0},
        // 25.01 shows as 25.0: overweight, 0.4 kg above 24.9 × h².
        {165, 68.1, "25.0", AdultBmiCategory::overweight, "50.4", "67.8", 0.4, 0},
        // 24.925 shows as 24.9: normal, no advice although above 24.9 × h².
        {200, 99.7, "24.9", AdultBmiCategory::normal, "74.0", "99.6", 0, 0},
        {170, 95, "32.9", AdultBmiCategory::obese1, "53.5", "72.0", 23.1, 0},
        {170, 105, "36.3", AdultBmiCategory::obese2, "53.5", "72.0", 33.1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " cm, " << c.weight << " kg");
        const AdultBmiResult r = computeAdultBmi(c.height, c.weight);
        EXPECT_EQ(fixedDecimals(r.bmi, 1), QString::fromUtf8(c.bmi));
        EXPECT_EQ(r.category, c.category);
        EXPECT_EQ(r.category, classifyAdultBmi(r.bmi));
        EXPECT_EQ(fixedDecimals(r.healthyMinKg, 1), QString::fromUtf8(c.min));
        EXPECT_EQ(fixedDecimals(r.healthyMaxKg, 1), QString::fromUtf8(c.max));
        EXPECT_DOUBLE_EQ(r.kgToLose, c.lose);
        EXPECT_DOUBLE_EQ(r.kgToGain, c.gain);
    }
}

TEST(AdultBmi, CategoryBoundsApplyToTheValueAsShownWithOneDecimal)
{
    // 18.45 and 24.95 are stored just below themselves and shown as 18.4 and
    // 24.9: they fall in the category of the shown value.
    const struct {
        double bmi;
        AdultBmiCategory category;
    } cases[] = {
        {18.44, AdultBmiCategory::underweight}, {18.45, AdultBmiCategory::underweight},
        {18.46, AdultBmiCategory::normal},      {24.94, AdultBmiCategory::normal},
        {24.95, AdultBmiCategory::normal},      {24.96, AdultBmiCategory::overweight},
        {29.96, AdultBmiCategory::obese1},      {34.9, AdultBmiCategory::obese1},
        {39.94, AdultBmiCategory::obese2},      {39.95, AdultBmiCategory::obese3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyAdultBmi(c.bmi), c.category) << c.bmi;
}

TEST(AdultBmi, AWholeNumberOfTenthsIsNotRoundedUpByFloatingError)
{
    // 200 cm: the upper weight is 99.6 kg and 100.8 − 99.6 comes out a hair
    // above 1.2 in floating point; it stays 1.2, not 1.3.
    EXPECT_DOUBLE_EQ(computeAdultBmi(200, 100.8).kgToLose, 1.2);
}
