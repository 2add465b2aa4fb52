/*
 * Checks the steps of planning tube or sip feeding: the weight that energy targets are based on,
 * the criteria for adults and children, and the amounts, packages and days of a product plan.
 * Child results are compared with the growth functions they rest on, so these tests follow the WHO
 * tables instead of repeating their numbers. BMI-for-age needs WhoLms::load() to have finished
 * first, while weight-for-age works without it. Refusals are compared by message, which also fixes
 * the order of the checks.
 */
#include "common/test_support.h"

#include "calculators/enteral_nutrition.h"
#include "calculators/who_growth.h"
#include "calculators/who_lms.h"
#include "core/app_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rudo;
using rudo::test::runTask;

namespace {

// The message of the error the call throws, as UTF-8 for readable failures.
template <typename E = AppError, typename F>
std::string errorOf(F&& f)
{
    // Only E is caught, so naming ArgumentError, StateError or RangeError also tests the class of
    // the error. Another type escapes and fails the test.
    try {
        f();
    } catch (const E& e) {
        return e.message().toStdString();
    }
    return "(no error)";
}

// The note expected whenever the height counts as not entered and the actual weight is kept.
const std::string kNoHeight = "Boy girilmedi: hedef gerçek ağırlıkla hesaplandı. Obez hastada bu değer YÜKSEK çıkar.";

// The weight at which a 200 cm adult has exactly the BMI (h² = 4 keeps it exact).
double weightAtBmi(double bmi) { return bmi * 4; }

EnteralProduct liquid(double energy, std::optional<double> content = std::nullopt)
{
    return {ProductForm::liquid, energy, content};
}

} // namespace

TEST(EspenWeightBasis, ObeseAdultsGetTheAdjustedWeight)
{
    // BMI 25 at 170 cm is 72.25 kg. The excess is 27.75 kg, and 72.25 + 0.33 × 27.75 = 81.4075.
    const EspenWeightBasis obese = espenWeightBasis(100, 170);
    EXPECT_TRUE(obese.isAdjusted);
    EXPECT_NEAR(obese.weightKg, 81.4075, 1e-9);
    EXPECT_EQ(obese.note.toStdString(), "VKİ 34.6 (≥30): hedefler ESPEN düzeltilmiş ağırlığıyla (81.4 kg = VKİ 25 "
                                        "ağırlığı + fazlanın %33'ü) hesaplandı; gerçek ağırlık aşırı beslemeye "
                                        "götürürdü.");

    // BMI exactly 30 is adjusted; 29.99 keeps the actual weight without a note.
    const EspenWeightBasis at30 = espenWeightBasis(weightAtBmi(30), 200);
    EXPECT_TRUE(at30.isAdjusted);
    // At 200 cm, BMI 30 is 120 kg and BMI 25 is 100 kg, so 20 kg of excess count at 33 %, giving
    // 106.6 kg.
    EXPECT_NEAR(at30.weightKg, 100 + 0.33 * 20, 1e-12);
    const EspenWeightBasis below = espenWeightBasis(weightAtBmi(29.99), 200);
    EXPECT_FALSE(below.isAdjusted);
    EXPECT_DOUBLE_EQ(below.weightKg, weightAtBmi(29.99));
    EXPECT_TRUE(below.note.isEmpty());
}

TEST(EspenWeightBasis, AHeightOfOneHundredOrLessCountsAsNotEntered)
{
    // 100 kg at these heights would be an enormous BMI, so a missing guard would show up as an
    // adjusted weight. Exactly 100 cm still counts as not entered.
    for (const double height : {100.0, 60.0, 30.0, 0.0}) {
        SCOPED_TRACE(height);
        const EspenWeightBasis b = espenWeightBasis(100, height);
        EXPECT_FALSE(b.isAdjusted);
        EXPECT_EQ(b.weightKg, 100);
        EXPECT_EQ(b.note.toStdString(), kNoHeight);
    }
    // 100.1 cm is a height: 100 kg there is far above BMI 30.
    EXPECT_TRUE(espenWeightBasis(100, 100.1).isAdjusted);
}

TEST(AdultWeightCriterion, ThresholdByAgeAndWeightLossByPeriod)
{
    // The BMI threshold rises from 20 to 22 at age 70, and a BMI equal to the threshold is not
    // low.
    const struct {
        int age;
        double bmi;
        double threshold;
        bool low;
    } bmis[] = {{69, 19.99, 20, true}, {69, 20, 20, false}, {70, 21.99, 22, true}, {70, 22, 22, false}};
    for (const auto& c : bmis) {
        SCOPED_TRACE(testing::Message() << c.age << " years, BMI " << c.bmi);
        const AdultWeightCriterion r = adultWeightCriterion(c.age, false, std::nullopt, 200, weightAtBmi(c.bmi));
        // Exact comparison works because multiplying and dividing by 4 loses nothing in binary
        // floating point.
        EXPECT_EQ(r.bmi, c.bmi);
        EXPECT_EQ(r.bmiThreshold, c.threshold);
        EXPECT_EQ(r.lowBmi, c.low);
        EXPECT_FALSE(r.weightLossMet);
    }

    // The loss must exceed 5 % over the short period or 10 % over the long one. A loss of 7 % over
    // the long period therefore fails, although it would meet the short limit. A loss that was not
    // entered never meets the criterion.
    const struct {
        bool longPeriod;
        std::optional<double> loss;
        bool met;
    } losses[] = {{false, 5.0, false}, {false, 5.01, true},          {true, 10.0, false},        {true, 10.01, true},
                  {true, 7.0, false},  {false, std::nullopt, false}, {true, std::nullopt, false}};
    for (const auto& c : losses) {
        SCOPED_TRACE(testing::Message() << c.longPeriod << " " << c.loss.value_or(-1));
        EXPECT_EQ(adultWeightCriterion(40, c.longPeriod, c.loss, 170, 70).weightLossMet, c.met);
    }
}

// The last check needs the tables still unloaded, so in a shared process this test has to run
// before the ones below that load them.
TEST(ChildSutCriterion, AgeLimitsComeBeforeAnyLookup)
{
    // Tables not loaded: the age checks still answer.
    EXPECT_EQ(errorOf<ArgumentError>([] { childSutCriterion(WhoSex::girl, 6575, 160, 50); }),
              "18 yaş ve üstü için yetişkin ölçütü kullanılır.");
    EXPECT_EQ(errorOf<ArgumentError>([] { childSutCriterion(WhoSex::boy, -1, 50, 3); }), "Yaş negatif olamaz.");
    // Under five uses the built-in weight-for-age values: no load needed.
    EXPECT_EQ(childSutCriterion(WhoSex::boy, 1826, 110, 18).basis, ChildBasis::weightForAge);
    // From five the BMI tables are read; before the load that is a state error.
    EXPECT_EQ(errorOf<StateError>([] { childSutCriterion(WhoSex::boy, 1827, 110, 18); }),
              "DSÖ LMS tablosu yüklenmedi (bmi_boys_daily). Önce WhoLms.load() bekleyin.");
}

TEST(ChildSutCriterion, WeightForAgeUnderFiveBmiForAgeFromFive)
{
    // The load must be complete before the loop, because the rows from 1,827 days on read the BMI
    // tables. The days sit on both sides of the fifth birthday, and 6,574 is the last day before
    // the adult limit.
    runTask(WhoLms::load());
    const struct {
        double days;
        ChildBasis basis;
    } cases[] = {{0, ChildBasis::weightForAge},
                 {1826, ChildBasis::weightForAge},
                 {1827, ChildBasis::bmiForAge},
                 {6574, ChildBasis::bmiForAge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        for (const WhoSex sex : {WhoSex::girl, WhoSex::boy}) {
            const double height = c.days < 1000 ? 50 : 150;
            const double weight = c.days < 1000 ? 3.1 : 40;
            const ChildCriterion r = childSutCriterion(sex, c.days, height, weight);
            // Stops here on a wrong basis, since the comparisons below would then be made against
            // the wrong growth function.
            ASSERT_EQ(r.basis, c.basis);
            if (c.basis == ChildBasis::weightForAge) {
                // computeWeightForAge takes months while the criterion takes days. The results are
                // compared exactly, so both sides must convert with kDaysPerMonth.
                const WfaResult w = computeWeightForAge(sex, c.days / kDaysPerMonth, weight);
                EXPECT_EQ(r.zScore, w.zScore);
                EXPECT_EQ(r.percentile, w.percentile);
                EXPECT_EQ(r.cutoff, w.weightAtMinus2);
                EXPECT_EQ(r.median, w.median);
                // A BMI is reported only on the BMI-for-age path; here the field stays empty.
                EXPECT_FALSE(r.bmi);
            } else {
                const BmiResult b = computeBmiForAge(sex, c.days, height, weight);
                EXPECT_EQ(r.zScore, b.zScore);
                EXPECT_EQ(r.percentile, b.percentile);
                EXPECT_EQ(r.cutoff, b.bmiAtMinus2);
                EXPECT_EQ(r.median, b.median);
                // Has to hold before the optional is dereferenced below.
                ASSERT_TRUE(r.bmi);
                EXPECT_EQ(*r.bmi, b.bmi);
            }
            EXPECT_EQ(r.meets, r.zScore < -2);
        }
    }
}

TEST(ChildSutCriterion, MetStrictlyBelowMinusTwo)
{
    runTask(WhoLms::load());
    // Weight-for-age at 12 months.
    const Lms wfa = whoWfaLms(WhoSex::girl, 12);
    // The weight is built backwards from z = −2. The z-score must come back as exactly −2.0,
    // because a leftover such as −2.0000000001 would count as below the limit and turn meets true.
    const ChildCriterion atTwo = childSutCriterion(WhoSex::girl, 12 * kDaysPerMonth, 75, lmsValueAtZ(wfa, -2.0));
    EXPECT_EQ(atTwo.zScore, -2.0);
    EXPECT_FALSE(atTwo.meets);
    const ChildCriterion below = childSutCriterion(WhoSex::girl, 12 * kDaysPerMonth, 75, lmsValueAtZ(wfa, -2.01));
    EXPECT_EQ(below.zScore, -2.01);
    EXPECT_TRUE(below.meets);

    // BMI-for-age at 3,000 days, 130 cm.
    const Lms bmi = whoBmiLms(WhoSex::boy, 3000);
    // Turns the BMI at a given z-score into a weight by multiplying with the squared height in
    // metres, 1.3 × 1.3.
    const auto weightAt = [&](double z) { return lmsValueAtZ(bmi, z) * 1.3 * 1.3; };
    EXPECT_FALSE(childSutCriterion(WhoSex::boy, 3000, 130, weightAt(-2.0)).meets);
    const ChildCriterion thin = childSutCriterion(WhoSex::boy, 3000, 130, weightAt(-2.01));
    EXPECT_EQ(thin.zScore, -2.01);
    EXPECT_TRUE(thin.meets);
}

TEST(ChildSutCriterion, GrowthFailuresPassThrough)
{
    runTask(WhoLms::load());
    // At 100 days the weight-for-age path refuses the weight; the two cases after it reach the BMI
    // path at 3,000 days.
    EXPECT_EQ(errorOf<ArgumentError>([] { childSutCriterion(WhoSex::boy, 100, 60, 0); }),
              "Ağırlık 0'dan büyük olmalıdır.");
    EXPECT_EQ(errorOf<ArgumentError>([] { childSutCriterion(WhoSex::boy, 3000, 0, 20); }),
              "Boy 0'dan büyük olmalıdır.");
    EXPECT_EQ(errorOf<ArgumentError>([] { childSutCriterion(WhoSex::boy, 3000, 130, -1); }),
              "Ağırlık 0'dan büyük olmalıdır.");
    // An age that is not a number reaches the weight-for-age lookup, which refuses it.
    EXPECT_NE(
        errorOf<RangeError>([] { childSutCriterion(WhoSex::girl, std::numeric_limits<double>::quiet_NaN(), 60, 5); }),
        "(no error)");
}

TEST(PlanEnteral, DailyMonthlyPackagesAndPrescriptionDays)
{
    // 1,500 kcal at 100 kcal per 100 mL is 1,500 mL a day and 45,000 mL in 30 days, or 90 packages
    // of 500 mL. The 90 prescribed packages last exactly 30 days, which does not yet exceed the
    // limit.
    const EnteralPlan plan = planEnteral(1500, 100, liquid(100, 500), 90);
    EXPECT_EQ(plan.dailyKcal, 1500);
    EXPECT_EQ(plan.dailyAmount, 1500);
    EXPECT_EQ(plan.monthlyAmount, 45000);
    EXPECT_EQ(plan.packages, 90);
    EXPECT_EQ(plan.prescriptionDays, 30);
    EXPECT_EQ(plan.exceeds30Days, false);

    const EnteralPlan over = planEnteral(1500, 100, liquid(100, 500), 95);
    // 95 × 500 / 1,500 = 31.67 days.
    EXPECT_NEAR(*over.prescriptionDays, 31.6667, 1e-4);
    EXPECT_EQ(over.exceeds30Days, true);

    // 45,000 / 499 = 90.2, and a started package counts as a whole one.
    EXPECT_EQ(planEnteral(1500, 100, liquid(100, 499), std::nullopt).packages, 91);
    // 5,000.000000000001 mL in 500 mL packages stays 10 packages.
    const EnteralPlan noisy = planEnteral(1000, 20, liquid(120, 500), std::nullopt);
    // Makes sure the quotient really lies above 10; otherwise the next check would prove nothing.
    // Plain rounding up would give 11 packages.
    EXPECT_GT(noisy.monthlyAmount / 500, 10.0);
    EXPECT_EQ(noisy.packages, 10);
    // The package count needs only the content, but the day check also needs a prescribed number.
    EXPECT_FALSE(noisy.prescriptionDays);
    EXPECT_FALSE(noisy.exceeds30Days);

    // Part coverage of a powder: 2,000 kcal × 50 % from 400 kcal/100 g.
    const EnteralPlan powder = planEnteral(2000, 50, {ProductForm::powder, 400, 400.0}, 4);
    // 1,000 kcal is 250 g a day and 7,500 g a month. That is 18.75 packages of 400 g, rounded up
    // to 19, and 4 packages last 1,600 / 250 = 6.4 days.
    EXPECT_EQ(powder.dailyKcal, 1000);
    EXPECT_EQ(powder.dailyAmount, 250);
    EXPECT_EQ(powder.monthlyAmount, 7500);
    EXPECT_EQ(powder.packages, 19);
    EXPECT_NEAR(*powder.prescriptionDays, 6.4, 1e-12);
    EXPECT_EQ(powder.exceeds30Days, false);

    // Without a package content neither the count nor the day check exists.
    const EnteralPlan bare = planEnteral(1500, 100, liquid(100), 90);
    EXPECT_EQ(bare.monthlyAmount, 45000);
    EXPECT_FALSE(bare.packages);
    EXPECT_FALSE(bare.prescriptionDays);
    EXPECT_FALSE(bare.exceeds30Days);
}

TEST(PlanEnteral, InvalidInputsInCheckOrder)
{
    const std::string coverage = "Karşılama yüzdesi 0-100 arasında olmalıdır.";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Several rows break more than one rule, and the expected message shows which check comes
    // first: energy need, coverage, energy of the product, package content. The first row is wrong
    // in all four and must report the need.
    const struct {
        double need;
        double coverage;
        EnteralProduct product;
        std::string message;
    } cases[] = {
        {0, 0, liquid(0, 0.0), "Günlük enerji ihtiyacı 0'dan büyük olmalıdır."},
        {nan, 100, liquid(100), "Günlük enerji ihtiyacı 0'dan büyük olmalıdır."},
        {1500, 0, liquid(0, 0.0), coverage},
        {1500, 100.01, liquid(100), coverage},
        {1500, -5, liquid(100), coverage},
        {1500, 100, liquid(0, 0.0), "Ürünün enerji değeri 0'dan büyük olmalıdır."},
        {1500, 100, liquid(100, 0.0), "Ambalaj içeriği 0'dan büyük olmalıdır."},
        {1500, 100, liquid(100, -500.0), "Ambalaj içeriği 0'dan büyük olmalıdır."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(errorOf<ArgumentError>([&] { planEnteral(c.need, c.coverage, c.product, 1); }), c.message);
    }
    // Coverage is a percentage, not a fraction: 0.5 means half a percent, 7.5 of 1,500 kcal. The
    // upper end of 100 is allowed, while 100.01 is refused above.
    EXPECT_EQ(planEnteral(1500, 0.5, liquid(100), std::nullopt).dailyKcal, 7.5);
    EXPECT_EQ(planEnteral(1500, 100, liquid(100), std::nullopt).dailyKcal, 1500);
}
