#pragma once
// The WHO growth arithmetic: LMS lookups by age, z-scores with the WHO rule
// beyond ±3 SD, percentiles, weight-for-age, and the weight, length/height and
// BMI-for-age assessments of a child aged 0 to 19 years. Ages are in days
// unless a name says months (months = days / 30.4375); lengths and heights in
// cm, weights in kg, BMI in kg/m². Invalid arguments throw ArgumentError, ages
// outside a table RangeError, and the lookups of the asset tables StateError
// before WhoLms::load() has completed.
#include <optional>
#include <span>

namespace rudo {

// One point of a WHO growth reference: Box-Cox power, median, coefficient of variation.
struct Lms {
    double l = 0;
    double m = 0;
    double s = 0;
};

enum class WhoSex { girl, boy };

inline constexpr double kDaysPerMonth = 30.4375;

// --- Lookups -------------------------------------------------------------

// The row of a daily table (row r is day r, 1,857 rows) for the age, which is
// clamped to 0…1856. Each of L, M and S is interpolated linearly between the
// neighbouring days, but never across the seam between the length rows (to day
// 730) and the height rows (from day 731): from 730 up to 730.5 days row 730
// holds, from 730.5 up to 731 row 731. An age that is not a number throws
// RangeError.
Lms whoDailyLmsLookup(std::span<const double> table, double days);
// The same for a table whose row 0 is month 61 and whose last row is month
// lastMonth; the age is clamped to 61…lastMonth.
Lms whoMonthlyLmsLookup(std::span<const double> table, int lastMonth, double months);

// --- Z-scores ------------------------------------------------------------

// The z-score of a measurement; the logarithmic form when |L| < 1e-12. The
// measurement is not checked: 0 or less gives a meaningless value.
double lmsZScore(const Lms& lms, double y);
// The measurement at a z-score.
double lmsValueAtZ(const Lms& lms, double z);
// The z-score under the WHO rule beyond ±3 SD: past ±3 the distance from the
// ±3 SD value in units of the gap between the ±3 and ±2 SD values.
double whoAdjustedZ(const Lms& lms, double y);
// The standard normal cumulative probability (Abramowitz and Stegun 7.1.26);
// 0.5000000005 at 0.
double normalCdf(double z);

// --- Weight-for-age under five ---------------------------------------------

// Weight-for-age L, M, S for 0 to 60 months, interpolated between whole months;
// outside (or not a number) RangeError "Yaş 0-60 ay arasında olmalıdır: <age>".
Lms whoWfaLms(WhoSex sex, double months);

struct WfaResult {
    double zScore = 0;         // rounded to two decimals, halves away from zero
    double percentile = 0;     // 0-100, from the unrounded z-score
    double median = 0;         // M, kg
    double weightAtMinus2 = 0; // kg at z = −2
};
// ArgumentError "Ağırlık 0'dan büyük olmalıdır." for a weight not above 0 (before
// the age is looked at), else the range error of whoWfaLms.
WfaResult computeWeightForAge(WhoSex sex, double months, double weightKg);

// --- Growth assessment -------------------------------------------------------

enum class MeasureMode { lying, standing };

struct IndicatorResult {
    Lms lms;
    double zScore = 0;        // rounded to two decimals
    double percentile = 0;    // from the unrounded z-score
    bool implausible = false; // the unrounded z-score beyond the indicator's limits
};

enum class WfaCategory { severelyUnderweight, underweight, normal, aboveOne, aboveTwo };
enum class HeightCategory { severeStunting, stunting, normal, tall, veryTall };
enum class BmiAgeGroup { under5, from5to19 };
enum class BmiCategory { severeThinness, thinness, normal, possibleRisk, overweight, obese };

struct WeightAssessment {
    double weight = 0;
    IndicatorResult weightForAge;
    WfaCategory category = WfaCategory::normal;
};

struct HeightAssessment {
    double entered = 0;    // the length/height as measured
    double used = 0;       // entered + correction
    double correction = 0; // +0.7, −0.7 or 0 cm
    IndicatorResult heightForAge;
    HeightCategory category = HeightCategory::normal;
};

struct GrowthAssessment {
    double entered = 0;
    double used = 0;
    double correction = 0;
    double weight = 0;
    double bmi = 0;                              // from the length/height used
    std::optional<IndicatorResult> weightForAge; // none beyond 120 months
    std::optional<WfaCategory> weightCategory;
    IndicatorResult heightForAge;
    HeightCategory heightCategory = HeightCategory::normal;
    IndicatorResult bmiForAge;
    BmiAgeGroup bmiAgeGroup = BmiAgeGroup::under5;
    BmiCategory bmiCategory = BmiCategory::normal;
};

struct BmiResult {
    double bmi = 0;
    double zScore = 0;     // rounded to two decimals
    double percentile = 0; // from the unrounded z-score
    double median = 0;
    double bmiAtMinus2 = 0;
};

// Length/height-for-age and BMI-for-age L, M, S: the daily tables up to 60 whole
// months, the 5-to-19 tables from 61 to 228 months. An age below 0, beyond 228
// whole months or not a number throws RangeError
// "Yaş 0-228 ay arasında olmalıdır: <months, two decimals> ay".
Lms whoHeightLmsForAge(WhoSex sex, double days);
Lms whoBmiLms(WhoSex sex, double days);
// Weight-for-age L, M, S: the under-five table up to 60 whole months (at most
// month 60), the 2007 table from 61 to 120 months; none beyond 120 whole months.
// A negative age throws the range error of whoWfaLms.
std::optional<Lms> whoWeightLmsForAge(WhoSex sex, double days);

// One indicator of a measurement: the plain or the adjusted z-score, rounded;
// the percentile; implausible when the unrounded z lies outside lower…upper.
IndicatorResult growthIndicator(bool adjusted, const Lms& lms, double upper, double lower, double measurement);

// The categories of a z-score rounded to two decimals.
WfaCategory wfaCategory(double roundedZ);
HeightCategory heightCategory(double roundedZ);
BmiCategory bmiCategory(double roundedZ, BmiAgeGroup group);
// from5to19 from 61 whole months on.
BmiAgeGroup bmiAgeGroup(double days);
// The position correction: +0.7 cm for a standing height under two years (below
// 730.5 days), −0.7 cm for a lying length from two years on, else 0.
double positionCorrection(MeasureMode mode, double days);

// Weight-for-age (adjusted z, implausible outside −6…+5); none beyond 120 months.
std::optional<WeightAssessment> computeWeightForAgeAssessment(WhoSex sex, double days, double weight);
// Length/height-for-age of the corrected length/height (plain z, −6…+6).
HeightAssessment computeHeightForAge(MeasureMode mode, WhoSex sex, double days, double height);
// All three indicators; BMI from the corrected length/height (adjusted z, −5…+5).
GrowthAssessment computeGrowthAssessment(MeasureMode mode, WhoSex sex, double days, double height, double weight);
// BMI-for-age of a height as given (no position correction).
BmiResult computeBmiForAge(WhoSex sex, double days, double height, double weight);

} // namespace rudo
