/*
 * Checks the path from a measurement to a growth result: the z-score formulas, the table an age
 * selects, the length or height correction, rounding, categories and input errors. The z-score and
 * weight-for-age tests work from literal or compiled-in LMS values, while the WhoGrowth fixture
 * loads the asset tables first. The test of lookups before the load needs the tables still absent
 * when it starts. Ages go in as days in most calls but as months in whoWfaLms and
 * computeWeightForAge, so days() converts where a limit is stated in months.
 */
#include "common/test_support.h"

#include "calculators/who_growth.h"
#include "calculators/who_lms.h"
#include "core/app_errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rudo;
using rudo::test::runTask;

namespace {

// The message of the error the call throws, as UTF-8 for readable failures.
template <typename F>
std::string growthErrorOf(F&& f)
{
    // An exception of another type is not caught here and fails the test by itself. The fixed text
    // at the end makes a call that threw nothing show up plainly as a mismatch.
    try {
        f();
    } catch (const AppError& e) {
        return e.message().toStdString();
    }
    return "(no error)";
}

void expectLms(const Lms& got, const Lms& want)
{
    EXPECT_DOUBLE_EQ(got.l, want.l);
    EXPECT_DOUBLE_EQ(got.m, want.m);
    EXPECT_DOUBLE_EQ(got.s, want.s);
}

Lms row(std::span<const double> table, int r) { return {table[3 * r], table[3 * r + 1], table[3 * r + 2]}; }

double days(double months) { return months * kDaysPerMonth; }

// The measurement whose adjusted z-score is z (beyond ±3 SD by the WHO rule).
double atAdjustedZ(const Lms& lms, double z)
{
    // Above +3 the WHO rule counts in units of SD3 - SD2, and this turns it round: a z of 5.004
    // becomes sd3 + 2.004 * (sd3 - sd2).
    if (z > 3) {
        const double sd3 = lmsValueAtZ(lms, 3);
        return sd3 + (z - 3) * (sd3 - lmsValueAtZ(lms, 2));
    }
    return lmsValueAtZ(lms, z);
}

class WhoGrowth : public ::testing::Test {
protected:
    // Runs before each test of the fixture, and runTask waits for the load to end, so the lookups
    // in the test bodies find their tables.
    void SetUp() override { runTask(WhoLms::load()); }
};

} // namespace

TEST(WhoZScore, MedianLogarithmicFormsAndPercentile)
{
    const Lms lms{-0.5, 12.0, 0.1};
    EXPECT_EQ(lmsZScore(lms, 12.0), 0.0);
    // The approximation does not give exactly one half at zero, so the median's percentile is
    // 50.00000005 rather than 50. The tight tolerance pins that value.
    EXPECT_NEAR(normalCdf(0) * 100, 50.00000005, 1e-9);
    EXPECT_NEAR(lmsZScore(lms, lmsValueAtZ(lms, 1.7)), 1.7, 1e-12);

    // L = 0 (or below 1e-12 in size) takes the logarithmic forms.
    for (const double l : {0.0, 1e-13, -1e-13}) {
        const Lms logLms{l, 10.0, 0.1};
        // The general formula divides by L, which breaks down near zero. The logarithmic form is M
        // * exp(S * z), here 10 * exp(0.1 * 1.5); the inverse gives ln(X / M) / S = -0.25 / 0.1 =
        // -2.5.
        EXPECT_NEAR(lmsValueAtZ(logLms, 1.5), 10.0 * std::exp(0.15), 1e-12);
        EXPECT_NEAR(lmsZScore(logLms, 10.0 * std::exp(-0.25)), -2.5, 1e-12);
    }
    // The approximation is good to a few millionths.
    EXPECT_NEAR(normalCdf(1.96), 0.975, 5e-6);
    EXPECT_NEAR(normalCdf(-1.96), 0.025, 5e-6);
    // The two tails must add up to one far more closely than either of them matches the true
    // value, so the approximation has to be symmetric around zero.
    EXPECT_NEAR(normalCdf(1.96) + normalCdf(-1.96), 1.0, 1e-12);
}

TEST(WhoZScore, BeyondThreeSdTheWhoRuleApplies)
{
    const Lms lms{-1.4864, 16.6133, 0.12307};
    const double y = lmsValueAtZ(lms, 3.5);
    const double sd3 = lmsValueAtZ(lms, 3);
    const double sd2 = lmsValueAtZ(lms, 2);
    EXPECT_NEAR(whoAdjustedZ(lms, y), 3 + (y - sd3) / (sd3 - sd2), 1e-12);
    // Shows that the rule really changes the result for this skewed L: the plain z would be 3.5,
    // so a function that skipped the adjustment fails here.
    EXPECT_GT(std::fabs(whoAdjustedZ(lms, y) - 3.5), 0.05);
    const double low = lmsValueAtZ(lms, -3.5);
    // Below -3 the unit is the distance from SD-3 to SD-2. The numerator is negative there, so the
    // result falls further below -3.
    EXPECT_NEAR(whoAdjustedZ(lms, low),
                -3 + (low - lmsValueAtZ(lms, -3)) / (lmsValueAtZ(lms, -2) - lmsValueAtZ(lms, -3)), 1e-12);
    // Within ±3 the plain z-score stands; L = 1 makes both rules one.
    EXPECT_DOUBLE_EQ(whoAdjustedZ(lms, lmsValueAtZ(lms, 2.5)), lmsZScore(lms, lmsValueAtZ(lms, 2.5)));
    const Lms plain{1, 100, 0.1};
    // With these values one SD is 10: SD2 is 120 and SD3 is 130, so 140 gives 3 + 10 / 10 = 4. The
    // plain formula gives (1.4 - 1) / 0.1 = 4 as well.
    EXPECT_NEAR(whoAdjustedZ(plain, 140), 4.0, 1e-12);
}

TEST(WhoZScore, IndicatorsRoundHalvesAwayAndFlagOnTheUnroundedZ)
{
    // With L = 1, M = 8, S = 0.25 these measurements give z = ±2.125 exactly.
    const Lms lms{1, 8, 0.25};
    // 12.25 / 8 - 1 = 0.53125, and divided by 0.25 that is 2.125. All of these are exact in
    // binary, so this is a true tie; rounding halves to even would give 2.12.
    EXPECT_EQ(growthIndicator(false, lms, 6, -6, 12.25).zScore, 2.13);
    EXPECT_EQ(growthIndicator(false, lms, 6, -6, 3.75).zScore, -2.13);

    const Lms wfa = whoWfaLms(WhoSex::boy, 24);
    // 5.004 is shown as 5.00, which equals the limit, yet it is flagged because the unrounded
    // value is above 5. The 4.996 below also rounds to 5.00 but is not flagged.
    const IndicatorResult high = growthIndicator(true, wfa, 5, -6, atAdjustedZ(wfa, 5.004));
    EXPECT_EQ(high.zScore, 5.0);
    EXPECT_TRUE(high.implausible);
    EXPECT_FALSE(growthIndicator(true, wfa, 5, -6, atAdjustedZ(wfa, 4.996)).implausible);
    // The category takes the rounded z and the percentile the unrounded one: -2.004 is classed as
    // -2.00 and so normal, while its percentile is that of -2.004.
    const IndicatorResult low = growthIndicator(true, wfa, 5, -6, lmsValueAtZ(wfa, -2.004));
    EXPECT_EQ(low.zScore, -2.0);
    EXPECT_FALSE(low.implausible);
    EXPECT_EQ(wfaCategory(low.zScore), WfaCategory::normal);
    EXPECT_NEAR(low.percentile, normalCdf(-2.004) * 100, 1e-9);
}

TEST(WhoWeightForAge, CompiledTablesHoldTheWhoRows)
{
    expectLms(whoWfaLms(WhoSex::boy, 0), {0.3487, 3.3464, 0.14602});
    expectLms(whoWfaLms(WhoSex::boy, 60), {-0.1506, 18.3366, 0.13517});
    expectLms(whoWfaLms(WhoSex::girl, 0), {0.3809, 3.2322, 0.14171});
    expectLms(whoWfaLms(WhoSex::girl, 60), {-0.3518, 18.2193, 0.14821});
    // The result is optional and is read without a check here, which holds because months 61 to
    // 120 have a row.
    expectLms(*whoWeightLmsForAge(WhoSex::boy, days(61)), {-0.2026, 18.5057, 0.12988});
    expectLms(*whoWeightLmsForAge(WhoSex::boy, days(120)), {-0.6764, 31.1586, 0.16305});
    expectLms(*whoWeightLmsForAge(WhoSex::girl, days(61)), {-0.4681, 18.2579, 0.14295});
    expectLms(*whoWeightLmsForAge(WhoSex::girl, days(120)), {-0.5958, 31.8578, 0.17262});

    // 59.5 months: rows 59 and 60 half and half (boys month 59: -0.1477, 18.1722, 0.13453).
    expectLms(whoWfaLms(WhoSex::boy, 59.5), {(-0.1477 - 0.1506) / 2, (18.1722 + 18.3366) / 2, (0.13453 + 0.13517) / 2});
    // From 60 up to 61 months the under-five table's month 60; 120.9 months month 120; 121 none.
    expectLms(*whoWeightLmsForAge(WhoSex::girl, days(60.7)), whoWfaLms(WhoSex::girl, 60));
    expectLms(*whoWeightLmsForAge(WhoSex::boy, days(120.9)), {-0.6764, 31.1586, 0.16305});
    EXPECT_FALSE(whoWeightLmsForAge(WhoSex::boy, days(121)).has_value());
}

TEST(WhoWeightForAge, ResultAndErrors)
{
    const Lms lms = whoWfaLms(WhoSex::girl, 12);
    const WfaResult r = computeWeightForAge(WhoSex::girl, 12, lms.m);
    EXPECT_EQ(r.zScore, 0.0);
    EXPECT_NEAR(r.percentile, 50.00000005, 1e-9);
    EXPECT_EQ(r.median, lms.m);
    EXPECT_DOUBLE_EQ(r.weightAtMinus2, lmsValueAtZ(lms, -2));

    // The age of 100 months is out of range too; getting the weight message shows that the weight
    // is checked before the age.
    EXPECT_EQ(growthErrorOf([] { computeWeightForAge(WhoSex::boy, 100, 0); }),
              std::string("Ağırlık 0'dan büyük olmalıdır."));
    EXPECT_THROW(computeWeightForAge(WhoSex::boy, 10, -1), ArgumentError);
    // The limit of 60 is exact, so 60.01 already fails. The message keeps the decimals of the age,
    // and a whole number still shows one, as in 61.0 below.
    EXPECT_EQ(growthErrorOf([] { computeWeightForAge(WhoSex::boy, 60.01, 10); }),
              std::string("Yaş 0-60 ay arasında olmalıdır: 60.01"));
    EXPECT_EQ(growthErrorOf([] { whoWfaLms(WhoSex::boy, 61); }), std::string("Yaş 0-60 ay arasında olmalıdır: 61.0"));
    EXPECT_THROW(whoWfaLms(WhoSex::boy, -0.5), RangeError);
    // Every ordered comparison with a NaN is false, so a test for below 0 or above 60 alone would
    // let it through; it needs a case of its own.
    EXPECT_THROW(whoWfaLms(WhoSex::boy, std::nan("")), RangeError);
    EXPECT_THROW(whoWeightLmsForAge(WhoSex::boy, -1), RangeError);
    EXPECT_THROW(whoWeightLmsForAge(WhoSex::boy, std::nan("")), RangeError);
    // The compiled-in weight-for-age needs no loaded tables.
    EXPECT_TRUE(computeWeightForAgeAssessment(WhoSex::boy, 400, 10).has_value());
}

TEST(WhoGrowthTables, AssetLookupsFailBeforeTheLoad)
{
    // The message names the table the lookup wanted, so it also shows that a boy of 100 days is
    // sent to the daily height table.
    EXPECT_EQ(growthErrorOf([] { computeHeightForAge(MeasureMode::lying, WhoSex::boy, 100, 60); }),
              std::string("DSÖ LMS tablosu yüklenmedi (hfa_boys_daily). Önce WhoLms.load() bekleyin."));
    // 3000 days are about 98.6 months, so this takes the path for ages from five, which must fail
    // the same way as the daily one.
    EXPECT_THROW(computeBmiForAge(WhoSex::girl, 3000, 120, 25), StateError);
}

// Values worked out by hand from the WHO text files with the same formulas.
TEST_F(WhoGrowth, HandWorkedValues)
{
    // Boy, 365 days, length 80.0 cm lying: L = 1, plain z.
    const HeightAssessment h = computeHeightForAge(MeasureMode::lying, WhoSex::boy, 365, 80.0);
    expectLms(h.heightForAge.lms, {1, 75.7391, 0.03137});
    EXPECT_EQ(h.correction, 0.0);
    // (80.0 / 75.7391 - 1) / 0.03137 is about 1.793, rounded to 1.79. No correction applies, since
    // a child under two is expected to be measured lying.
    EXPECT_EQ(h.heightForAge.zScore, 1.79);
    EXPECT_EQ(h.category, HeightCategory::normal);
    EXPECT_FALSE(h.heightForAge.implausible);

    // Girl, 120 months, BMI 30.0: +3.28 by the rule beyond +3 SD (plain z +3.20).
    const BmiResult girl = computeBmiForAge(WhoSex::girl, days(120), 100, 30);
    const Lms girlLms{-1.4864, 16.6133, 0.12307};
    expectLms(whoBmiLms(WhoSex::girl, days(120)), girlLms);
    EXPECT_EQ(girl.bmi, 30.0);
    EXPECT_EQ(girl.zScore, 3.28);
    EXPECT_NEAR(lmsZScore(girlLms, 30), 3.20, 0.005);
    EXPECT_EQ(girl.median, 16.6133);
    EXPECT_DOUBLE_EQ(girl.bmiAtMinus2, lmsValueAtZ(girlLms, -2));

    // Boy, 150 months, BMI 12.0: −4.45 (plain z −4.91).
    const BmiResult boy = computeBmiForAge(WhoSex::boy, days(150), 100, 12);
    const Lms boyLms{-1.7511, 17.8704, 0.11720};
    expectLms(whoBmiLms(WhoSex::boy, days(150)), boyLms);
    EXPECT_EQ(boy.zScore, -4.45);
    EXPECT_NEAR(lmsZScore(boyLms, 12), -4.91, 0.005);
    // The percentile comes from the adjusted z before rounding, not from the -4.45 that is shown.
    EXPECT_NEAR(boy.percentile, normalCdf(whoAdjustedZ(boyLms, 12)) * 100, 1e-12);
}

TEST_F(WhoGrowth, PositionCorrectionAroundTwoYears)
{
    const auto hfa = WhoLms::hfaBoysDaily();
    // Up to day 730 the table holds lengths measured lying, so a standing height gains 0.7 cm
    // before it is compared.
    const HeightAssessment standing = computeHeightForAge(MeasureMode::standing, WhoSex::boy, 730, 85.0);
    EXPECT_DOUBLE_EQ(standing.correction, 0.7);
    EXPECT_DOUBLE_EQ(standing.used, 85.7);
    EXPECT_EQ(standing.entered, 85.0);
    expectLms(standing.heightForAge.lms, row(hfa, 730));
    EXPECT_DOUBLE_EQ(lmsZScore(row(hfa, 730), 85.7), lmsZScore(standing.heightForAge.lms, standing.used));

    // From day 731 the table holds standing heights, so the correction turns round and a lying
    // length loses 0.7 cm.
    const HeightAssessment lying = computeHeightForAge(MeasureMode::lying, WhoSex::boy, 731, 85.0);
    EXPECT_DOUBLE_EQ(lying.correction, -0.7);
    EXPECT_DOUBLE_EQ(lying.used, 84.3);
    expectLms(lying.heightForAge.lms, row(hfa, 731));

    // Day 730.5 already reads row 731, the first row of standing heights, so a standing child
    // needs no correction. Correction and row must switch at the same age; otherwise a height
    // would be compared with a length row, or the other way round.
    const HeightAssessment half = computeHeightForAge(MeasureMode::standing, WhoSex::boy, 730.5, 85.0);
    EXPECT_EQ(half.correction, 0.0);
    EXPECT_EQ(half.used, 85.0);
    expectLms(half.heightForAge.lms, row(hfa, 731));

    // The assessment's BMI uses the corrected length; computeBmiForAge never corrects.
    const GrowthAssessment g = computeGrowthAssessment(MeasureMode::standing, WhoSex::boy, 730, 85.0, 12.0);
    EXPECT_DOUBLE_EQ(g.used, 85.7);
    EXPECT_DOUBLE_EQ(g.bmi, 12.0 / (0.857 * 0.857));
    EXPECT_DOUBLE_EQ(computeBmiForAge(WhoSex::boy, 730, 85.0, 12.0).bmi, 12.0 / (0.85 * 0.85));
    expectLms(g.bmiForAge.lms, row(WhoLms::bmiBoysDaily(), 730));
}

TEST_F(WhoGrowth, AgeDecidesTheTableAndTheBmiGroup)
{
    // 60 months (1,826.25 days): the daily tables, under five.
    const GrowthAssessment at60 = computeGrowthAssessment(MeasureMode::standing, WhoSex::girl, days(60), 110, 18);
    expectLms(at60.bmiForAge.lms, whoDailyLmsLookup(WhoLms::bmiGirlsDaily(), 1826.25));
    expectLms(at60.heightForAge.lms, whoDailyLmsLookup(WhoLms::hfaGirlsDaily(), 1826.25));
    EXPECT_EQ(at60.bmiAgeGroup, BmiAgeGroup::under5);
    // Ends the test here if the value is absent, since the next line dereferences it.
    ASSERT_TRUE(at60.weightForAge.has_value());
    expectLms(at60.weightForAge->lms, whoWfaLms(WhoSex::girl, 60));

    // 61 months: the 5-to-19 tables, from five.
    const GrowthAssessment at61 = computeGrowthAssessment(MeasureMode::standing, WhoSex::girl, days(61), 110, 18);
    // Row 0 of the 5-to-19 tables is month 61.
    expectLms(at61.bmiForAge.lms, row(WhoLms::bmiGirls5to19(), 0));
    expectLms(at61.heightForAge.lms, row(WhoLms::hfaGirls5to19(), 0));
    EXPECT_EQ(at61.bmiAgeGroup, BmiAgeGroup::from5to19);

    // Beyond 120 months no weight-for-age, which is not an error.
    const GrowthAssessment at121 = computeGrowthAssessment(MeasureMode::standing, WhoSex::boy, days(121), 140, 33);
    EXPECT_FALSE(at121.weightForAge.has_value());
    EXPECT_FALSE(at121.weightCategory.has_value());
    EXPECT_FALSE(computeWeightForAgeAssessment(WhoSex::boy, days(121), 33).has_value());
    ASSERT_TRUE(computeGrowthAssessment(MeasureMode::standing, WhoSex::boy, days(120.9), 140, 33).weightCategory);

    // 228.x months is the last row; 229 months and ages below 0 or not a number fail.
    expectLms(whoBmiLms(WhoSex::boy, days(228.9)), row(WhoLms::bmiBoys5to19(), 167));
    // 229 * 30.4375 = 6970.1875 days, the first age past the accepted range. Height and BMI must
    // report it with the same text.
    EXPECT_EQ(growthErrorOf([] { whoHeightLmsForAge(WhoSex::boy, 6970.1875); }),
              std::string("Yaş 0-228 ay arasında olmalıdır: 229.00 ay"));
    EXPECT_EQ(growthErrorOf([] { computeBmiForAge(WhoSex::girl, days(229), 160, 50); }),
              std::string("Yaş 0-228 ay arasında olmalıdır: 229.00 ay"));
    EXPECT_THROW(whoBmiLms(WhoSex::girl, -1), RangeError);
    EXPECT_THROW(computeGrowthAssessment(MeasureMode::lying, WhoSex::girl, std::nan(""), 60, 6), RangeError);
}

TEST_F(WhoGrowth, InputChecksComeFirstHeightBeforeWeight)
{
    const std::string height = "Boy 0'dan büyük olmalıdır.";
    const std::string weight = "Ağırlık 0'dan büyük olmalıdır.";
    // Height, weight and age are all wrong here, so the message reveals the order of the checks.
    // The next call repairs only the height and gets the weight message, still ahead of the age.
    EXPECT_EQ(growthErrorOf([] { computeGrowthAssessment(MeasureMode::lying, WhoSex::boy, -5, 0, 0); }), height);
    EXPECT_EQ(growthErrorOf([] { computeGrowthAssessment(MeasureMode::lying, WhoSex::boy, -5, 70, 0); }), weight);
    EXPECT_EQ(growthErrorOf([] { computeBmiForAge(WhoSex::boy, 99999, -1, -1); }), height);
    // A NaN weight gets the same message as a weight of zero or less.
    EXPECT_EQ(growthErrorOf([] { computeBmiForAge(WhoSex::boy, 99999, 100, std::nan("")); }), weight);
    EXPECT_EQ(growthErrorOf([] { computeHeightForAge(MeasureMode::lying, WhoSex::boy, 99999, 0); }), height);
    EXPECT_EQ(growthErrorOf([] { computeWeightForAgeAssessment(WhoSex::boy, -5, 0); }), weight);
}

TEST_F(WhoGrowth, CategoriesFollowTheRoundedZ)
{
    // The z values sit on each limit and one hundredth beyond it. A value exactly on a limit
    // belongs to the class nearer to normal: -3.00 is still underweight, and 2.00 is still
    // aboveOne.
    struct Case {
        double z;
        WfaCategory weight;
        HeightCategory height;
        BmiCategory under5;
        BmiCategory from5;
    };
    using W = WfaCategory;
    using H = HeightCategory;
    using B = BmiCategory;
    for (const Case c : {
             Case{-3.01, W::severelyUnderweight, H::severeStunting, B::severeThinness, B::severeThinness},
             Case{-3.00, W::underweight, H::stunting, B::thinness, B::thinness},
             Case{-2.01, W::underweight, H::stunting, B::thinness, B::thinness},
             Case{-2.00, W::normal, H::normal, B::normal, B::normal},
             Case{1.00, W::normal, H::normal, B::normal, B::normal},
             Case{1.01, W::aboveOne, H::normal, B::possibleRisk, B::overweight},
             Case{2.00, W::aboveOne, H::normal, B::possibleRisk, B::overweight},
             Case{2.01, W::aboveTwo, H::tall, B::overweight, B::obese},
             Case{3.00, W::aboveTwo, H::tall, B::overweight, B::obese},
             Case{3.01, W::aboveTwo, H::veryTall, B::obese, B::obese},
         }) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(wfaCategory(c.z), c.weight);
        EXPECT_EQ(heightCategory(c.z), c.height);
        // The same z can class differently by age group: 1.01 is possibleRisk under five but
        // overweight from five, and 2.01 is overweight or obese.
        EXPECT_EQ(bmiCategory(c.z, BmiAgeGroup::under5), c.under5);
        EXPECT_EQ(bmiCategory(c.z, BmiAgeGroup::from5to19), c.from5);
    }

    // Through an assessment: a z just above +1 rounds to +1.01 and is classed on that.
    const Lms wfa = *whoWeightLmsForAge(WhoSex::girl, 500);
    // Rounding can also work the other way: 1.004 would round to 1.00 and stay normal.
    const auto w = computeWeightForAgeAssessment(WhoSex::girl, 500, lmsValueAtZ(wfa, 1.0062));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->weightForAge.zScore, 1.01);
    EXPECT_EQ(w->category, WfaCategory::aboveOne);
    const Lms hfa = whoHeightLmsForAge(WhoSex::boy, 500);
    // An implausible z still gets a category; the flag is set beside it and does not replace it.
    const HeightAssessment h = computeHeightForAge(MeasureMode::lying, WhoSex::boy, 500, lmsValueAtZ(hfa, 6.2));
    EXPECT_EQ(h.category, HeightCategory::veryTall);
    EXPECT_TRUE(h.heightForAge.implausible);
}
