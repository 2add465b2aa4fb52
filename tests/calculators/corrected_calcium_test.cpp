/*
 * Checks that a calcium value is sorted into low, normal or high after rounding to two decimals,
 * so the category agrees with the number shown.
 */
#include "calculators/corrected_calcium.h"

#include <gtest/gtest.h>

using namespace rudo;

TEST(CorrectedCalcium, ClassifiesOnTheValueRoundedToTwoDecimals)
{
    // Both limits belong to normal: 8.496 becomes 8.50 and 10.504 becomes 10.50, while 10.506
    // becomes 10.51 and is high.
    const struct {
        double value;
        CalciumCategory category;
    } cases[] = {
        {8.494, CalciumCategory::hypocalcemia},
        {8.496, CalciumCategory::normal},
        {8.5, CalciumCategory::normal},
        {9.4, CalciumCategory::normal},
        {10.5, CalciumCategory::normal},
        {10.504, CalciumCategory::normal},
        {10.506, CalciumCategory::hypercalcemia},
        {4.0, CalciumCategory::hypocalcemia},
        {15.0, CalciumCategory::hypercalcemia},
        // 8.495 is stored just below itself and shown as 8.49: low, as shown.
        {8.495, CalciumCategory::hypocalcemia},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyCalcium(c.value), c.category) << c.value;
}
