/*
 * Works out the weight, malnutrition criteria and product amounts for enteral feeding. The four
 * public functions are independent of each other and keep no state, so a caller can use them in
 * any order. The two weight functions for adults check nothing, while childSutCriterion and
 * planEnteral throw ArgumentError on input they cannot use.
 */
#include "calculators/enteral_nutrition.h"

#include "core/app_errors.h"
#include "core/calc_number.h"

#include <cmath>

namespace rudo {
namespace {

constexpr double kHeightNotEntered = 100; // cm; at or below it the height counts as missing
constexpr double kObeseBmi = 30;
constexpr double kReferenceBmi = 25;
constexpr double kExcessShare = 0.33;
constexpr double kAdultMonths = 216; // 18 years
constexpr double kBmiForAgeMonths = 60;
// Keeps a result that is whole up to rounding noise from gaining a package,
// and exactly 30 days from counting as more.
constexpr double kTolerance = 1e-9;

double bmiOf(double weightKg, double heightCm)
{
    const double h = heightCm / 100;
    return weightKg / (h * h);
}

} // namespace

EspenWeightBasis espenWeightBasis(double weightKg, double heightCm)
{
    // Tested before the division, so a height of 0 never reaches the BMI; the note tells the user
    // that the actual weight was used.
    if (heightCm <= kHeightNotEntered)
        return {weightKg, false,
                QStringLiteral("Boy girilmedi: hedef gerçek ağırlıkla hesaplandı. Obez hastada bu değer YÜKSEK "
                               "çıkar.")};
    const double h = heightCm / 100;
    const double bmi = weightKg / (h * h);
    // The unrounded BMI decides: 29.96 stays on the actual weight although it would read 30.0 at
    // one decimal.
    if (bmi < kObeseBmi)
        return {weightKg, false, QString()};
    // The weight that gives BMI 25 at this height. At 170 cm and 100 kg the BMI is 34.6, the
    // reference 72.25 kg and the adjusted weight 72.25 + 0.33 * 27.75 = 81.4 kg.
    const double reference = kReferenceBmi * h * h;
    const double adjusted = reference + kExcessShare * (weightKg - reference);
    return {adjusted, true,
            QStringLiteral("VKİ ") + fixedDecimals(bmi, 1)
                + QStringLiteral(" (≥30): hedefler ESPEN düzeltilmiş ağırlığıyla (") + fixedDecimals(adjusted, 1)
                + QStringLiteral(" kg = VKİ 25 ağırlığı + fazlanın %33'ü) hesaplandı; gerçek ağırlık aşırı "
                                 "beslemeye götürürdü.")};
}

AdultWeightCriterion adultWeightCriterion(int ageYears, bool longPeriod, std::optional<double> weightLossPercent,
                                          double heightCm, double weightKg)
{
    AdultWeightCriterion c;
    c.bmi = bmiOf(weightKg, heightCm);
    c.bmiThreshold = ageYears < 70 ? 20 : 22;
    c.lowBmi = c.bmi < c.bmiThreshold;
    const double limit = longPeriod ? 10 : 5;
    // A loss that was not entered counts as not met, and so does one exactly at the limit, such as
    // 5 % in the short period.
    c.weightLossMet = weightLossPercent && *weightLossPercent > limit;
    return c;
}

ChildCriterion childSutCriterion(WhoSex sex, double ageDays, double heightCm, double weightKg)
{
    const double months = ageDays / kDaysPerMonth;
    if (months < 0)
        throw ArgumentError(QStringLiteral("Yaş negatif olamaz."));
    if (months >= kAdultMonths)
        throw ArgumentError(QStringLiteral("18 yaş ve üstü için yetişkin ölçütü kullanılır."));
    ChildCriterion c;
    if (months >= kBmiForAgeMonths) {
        // This computation takes the age in days, the weight-for-age one below takes months;
        // swapping the units would still compile.
        const BmiResult r = computeBmiForAge(sex, ageDays, heightCm, weightKg);
        c.basis = ChildBasis::bmiForAge;
        c.zScore = r.zScore;
        c.percentile = r.percentile;
        c.cutoff = r.bmiAtMinus2;
        c.median = r.median;
        c.bmi = r.bmi;
    } else {
        const WfaResult r = computeWeightForAge(sex, months, weightKg);
        c.basis = ChildBasis::weightForAge;
        c.zScore = r.zScore;
        c.percentile = r.percentile;
        c.cutoff = r.weightAtMinus2;
        c.median = r.median;
    }
    // The z-score is already rounded to two decimals, so -2.004 is held as -2.00 and does not meet
    // the criterion.
    c.meets = c.zScore < -2;
    return c;
}

EnteralPlan planEnteral(double dailyNeedKcal, double coveragePercent, const EnteralProduct& product,
                        std::optional<int> prescribedPackages)
{
    // Written as negated comparisons so that not-a-number fails them too.
    if (!(dailyNeedKcal > 0))
        throw ArgumentError(QStringLiteral("Günlük enerji ihtiyacı 0'dan büyük olmalıdır."));
    if (!(coveragePercent > 0 && coveragePercent <= 100))
        throw ArgumentError(QStringLiteral("Karşılama yüzdesi 0-100 arasında olmalıdır."));
    if (!(product.energyPer100 > 0))
        throw ArgumentError(QStringLiteral("Ürünün enerji değeri 0'dan büyük olmalıdır."));
    // A missing content is allowed and only leaves out the package figures; a given one must be
    // positive because it becomes a divisor.
    if (product.packageContent && !(*product.packageContent > 0))
        throw ArgumentError(QStringLiteral("Ambalaj içeriği 0'dan büyük olmalıdır."));

    EnteralPlan plan;
    plan.dailyKcal = dailyNeedKcal * coveragePercent / 100;
    // A need of 1500 kcal covered at 100 % by a product of 150 kcal per 100 mL gives 1000 mL a day
    // and 30000 mL a month.
    plan.dailyAmount = plan.dailyKcal / product.energyPer100 * 100;
    plan.monthlyAmount = 30 * plan.dailyAmount;
    // Without a content the prescribed count is ignored as well, and all the package fields stay
    // empty.
    if (!product.packageContent)
        return plan;
    const double content = *product.packageContent;
    // 30000 mL in 200 mL packages is 150; without the tolerance, rounding noise just above 150
    // would make it 151.
    plan.packages = std::ceil(plan.monthlyAmount / content - kTolerance);
    if (prescribedPackages) {
        // 160 packages of 200 mL at 1000 mL a day last 32 days, which exceeds the 30.
        plan.prescriptionDays = *prescribedPackages * content / plan.dailyAmount;
        plan.exceeds30Days = *plan.prescriptionDays > 30 + kTolerance;
    }
    return plan;
}

} // namespace rudo
