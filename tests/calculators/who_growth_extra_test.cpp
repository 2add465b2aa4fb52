/*
 * Checks the LMS lookup that walks a table in fixed steps, then the head, arm and
 * weight-for-length lookups against the real tables. Ramp tables carry the row number in every
 * value, so a result shows which rows were blended and how far. The second test expects a
 * StateError before it runs WhoLms::load(), so it must start with no tables loaded.
 */
#include "common/test_support.h"

#include "calculators/who_growth_extra.h"
#include "calculators/who_lms.h"
#include "core/app_errors.h"
#include "core/calc_number.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rudo;
using rudo::test::runTask;

namespace {

// Row r is (r, 1000 + r, r / 1000): a blend shows in every value.
std::vector<double> rampTable(int rows)
{
    std::vector<double> t;
    for (int r = 0; r < rows; ++r)
        t.insert(t.end(), {double(r), 1000.0 + r, r / 1000.0});
    return t;
}

void expectRow(const Lms& lms, double row)
{
    EXPECT_NEAR(lms.l, row, 1e-9);
    EXPECT_NEAR(lms.m, 1000.0 + row, 1e-9);
    EXPECT_NEAR(lms.s, row / 1000.0, 1e-12);
}

// A row is three doubles, so row r starts at index 3 * r. Nothing checks r against the table's
// size; the caller must ask for a row that exists.
Lms row(std::span<const double> table, std::size_t r) { return {table[3 * r], table[3 * r + 1], table[3 * r + 2]}; }

void expectSame(const Lms& a, const Lms& b)
{
    EXPECT_DOUBLE_EQ(a.l, b.l);
    EXPECT_DOUBLE_EQ(a.m, b.m);
    EXPECT_DOUBLE_EQ(a.s, b.s);
}

} // namespace

TEST(WhoGrowthExtra, SteppedLookupInterpolatesAndClampsToTheTable)
{
    const std::vector<double> days = rampTable(1857);
    expectRow(lmsAtStep(days, 0, 1, 0), 0);
    // 60 months: between rows 1826 and 1827 with t = 0.25.
    expectRow(lmsAtStep(days, 0, 1, 60 * kDaysPerMonth), 1826.25);
    expectRow(lmsAtStep(days, 0, 1, -4), 0);
    expectRow(lmsAtStep(days, 0, 1, 5000), 1856);
    const std::vector<double> lengths = rampTable(651);
    // 45.05 is half a step past the start: (45.05 - 45) / 0.1 = 0.5, so M lies midway between 1000
    // and 1001. The wider tolerance leaves room for 0.1 and 45.05 having no exact binary form.
    const Lms half = lmsAtStep(lengths, 45, 0.1, 45.05);
    EXPECT_NEAR(half.m, 1000.5, 1e-6);
    expectRow(lmsAtStep(lengths, 45, 0.1, 44.9), 0);
    expectRow(lmsAtStep(lengths, 45, 0.1, 110), 650);
    expectRow(lmsAtStep(lengths, 45, 0.1, 130), 650);
    const std::vector<double> arm = rampTable(1766);
    expectRow(lmsAtStep(arm, 91, 1, 91), 0);
    expectRow(lmsAtStep(arm, 91, 1, 88.27), 0);
    EXPECT_THROW(lmsAtStep({}, 0, 1, 3), RangeError);
    EXPECT_THROW(lmsAtStep(days, 0, 1, std::nan("")), RangeError);

    // The upper end follows from the row count: 651 rows give 45 + 650 * 0.1 = 110.
    const LengthRange r = rangeOf(lengths, 45);
    EXPECT_EQ(r.low, 45.0);
    EXPECT_EQ(r.high, 110.0);
}

TEST(WhoGrowthExtra, LookupsReadTheRightTablesOnceLoaded)
{
    EXPECT_THROW(headCircumferenceLms(WhoSex::boy, 10), StateError);
    runTask(WhoLms::load());

    expectSame(headCircumferenceLms(WhoSex::boy, 0), row(WhoLms::hcfaBoys(), 0));
    expectSame(headCircumferenceLms(WhoSex::girl, 0), row(WhoLms::hcfaGirls(), 0));
    expectSame(armCircumferenceLms(WhoSex::girl, 91), row(WhoLms::acfaGirls(), 0));
    // The arm tables start at day 91, so day 100 is row 100 - 91 = 9.
    expectSame(armCircumferenceLms(WhoSex::boy, 100), row(WhoLms::acfaBoys(), 9));
    expectSame(weightForLengthLms(true, WhoSex::boy, 45), row(WhoLms::wflBoys(), 0));
    // Row (80 - 45) / 0.1 = 350. The standing tables start at 65 cm instead, which puts 120 cm in
    // row 550.
    expectSame(weightForLengthLms(true, WhoSex::girl, 80), row(WhoLms::wflGirls(), 350));
    expectSame(weightForLengthLms(false, WhoSex::boy, 65), row(WhoLms::wfhBoys(), 0));
    expectSame(weightForLengthLms(false, WhoSex::girl, 120), row(WhoLms::wfhGirls(), 550));

    const LengthRange lying = weightForLengthRange(true);
    const LengthRange standing = weightForLengthRange(false);
    EXPECT_EQ(lying.low, 45.0);
    EXPECT_EQ(lying.high, 110.0);
    EXPECT_EQ(standing.low, 65.0);
    EXPECT_EQ(standing.high, 120.0);

    // A boy lying at 80.0 cm weighing 8.0 kg is below −3 SD, adjusted by the WHO rule.
    const double z = whoWeightForLengthZ(true, WhoSex::boy, 80, 8);
    EXPECT_EQ(fixedDecimals(z, 2), QStringLiteral("-3.34"));
    // The plain z-score must differ at two decimals; otherwise the check above would also pass
    // without the adjustment.
    EXPECT_NE(fixedDecimals(lmsZScore(weightForLengthLms(true, WhoSex::boy, 80), 8), 2), QStringLiteral("-3.34"));
    // The median gives z = 0; circumferences use the plain z-score.
    const Lms head = headCircumferenceLms(WhoSex::girl, 365);
    EXPECT_NEAR(headCircumferenceZ(WhoSex::girl, 365, head.m), 0, 1e-12);
    const Lms arm = armCircumferenceLms(WhoSex::boy, 400);
    EXPECT_DOUBLE_EQ(armCircumferenceZ(WhoSex::boy, 400, lmsValueAtZ(arm, 3.5)), lmsZScore(arm, lmsValueAtZ(arm, 3.5)));
}
