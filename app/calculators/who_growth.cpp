/*
 * Scores a child's measurement against the WHO growth references. Each path checks its input,
 * picks the table for the age, blends two neighbouring rows into one L, M, S triple and turns the
 * measurement into a z-score, from which come the percentile and the category. The two public
 * lookups clamp the age to their table, so the age limits are enforced earlier, in the functions
 * that choose a table. Percentiles and the implausible flag use the raw z-score, categories the
 * rounded one.
 */
#include "calculators/who_growth.h"

#include "calculators/who_lms.h"
#include "calculators/who_weight_for_age_table.h"
#include "core/app_errors.h"
#include "core/calc_number.h"

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

// The last row index, not a row count. Month 61 starts at day 1856.6875, so the daily rows end
// just before the monthly ones begin.
constexpr int kDailyLastDay = 1856;
constexpr int kLastLengthDay = 730;
constexpr int kFirstMonthlyMonth = 61;
constexpr int kLastMonth5to19 = 228;
constexpr int kLastWfaMonth = 120;
constexpr int kLastUnderFiveMonth = 60;

RangeError shortTable() { return RangeError(QStringLiteral("DSÖ LMS tablosu eksik.")); }

RangeError notANumber() { return RangeError(QStringLiteral("Yaş geçerli bir sayı olmalıdır.")); }

// Rows i0 and i1 blended: value(i0) + (value(i1) − value(i0)) · t for each of L, M, S.
Lms blend(std::span<const double> table, std::size_t i0, std::size_t i1, double t)
{
    // Rows are three consecutive doubles. Nothing is bounds-checked here, so callers must pass row
    // indices inside the table; i0 equal to i1 is allowed and returns that row unchanged for any
    // finite t.
    const double* a = table.data() + 3 * i0;
    const double* b = table.data() + 3 * i1;
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

double monthsOf(double days) { return days / kDaysPerMonth; }

RangeError ageRange228(double days)
{
    return RangeError(QStringLiteral("Yaş 0-228 ay arasında olmalıdır: ") + fixedDecimals(monthsOf(days), 2)
                      + QStringLiteral(" ay"));
}

Lms dailyLms(std::span<const double> table, double days) { return whoDailyLmsLookup(table, days); }
Lms monthlyLms(std::span<const double> table, double months)
{
    // Fixes the last month for the 5-to-19 tables. The weight table ends at month 120, so it calls
    // whoMonthlyLmsLookup directly.
    return whoMonthlyLmsLookup(table, kLastMonth5to19, months);
}

using Table = std::span<const double> (*)();

// The daily table by days up to 60 whole months, the 5-to-19 table by months
// from 61 to 228; a range error outside. Only the table used is fetched.
Lms dailyOrMonthly(double days, Table daily, Table monthly)
{
    const double months = monthsOf(days);
    // The negated comparison also catches NaN, which would pass a plain days < 0. The upper test
    // uses whole months: 228.9 is accepted and the lookup then clamps it to 228.
    if (!(days >= 0) || std::floor(months) > kLastMonth5to19)
        throw ageRange228(days);
    // Day 1856 is 60.98 months and uses the daily table; day 1857 is 61.01 months and uses the
    // monthly one. Flooring leaves no gap between the two.
    if (std::floor(months) <= kLastUnderFiveMonth)
        return dailyLms(daily(), days);
    return monthlyLms(monthly(), months);
}

ArgumentError heightNotPositive() { return ArgumentError(QStringLiteral("Boy 0'dan büyük olmalıdır.")); }
ArgumentError weightNotPositive() { return ArgumentError(QStringLiteral("Ağırlık 0'dan büyük olmalıdır.")); }

// The category functions receive this value, so a raw z of -2.004 becomes -2.00 and counts as
// normal.
double rounded(double z) { return roundHalfAway(z, 2); }

} // namespace

Lms whoDailyLmsLookup(std::span<const double> table, double days)
{
    // Clamping lets NaN through, and converting it to a row index would be undefined, so it is
    // refused first.
    if (std::isnan(days))
        throw notANumber();
    if (table.size() < std::size_t(3 * (kDailyLastDay + 1)))
        throw shortTable();
    double x = std::clamp(days, 0.0, double(kDailyLastDay));
    std::size_t i0 = 0;
    std::size_t i1 = 0;
    // No blending across the seam between length (to day 730) and height rows.
    if (x < kLastLengthDay + 0.5) {
        // Ages from 730 up to 730.5 are pulled back to 730. The upper neighbour then stays on the
        // same row, because row 731 already holds heights.
        x = std::min(x, double(kLastLengthDay));
        i0 = std::size_t(std::floor(x));
        i1 = i0 < std::size_t(kLastLengthDay) ? i0 + 1 : i0;
    } else {
        // Ages from 730.5 up to 731 are raised to 731, which keeps the lower neighbour off the
        // last length row.
        x = std::max(x, double(kLastLengthDay + 1));
        i0 = std::size_t(std::floor(x));
        i1 = i0 < std::size_t(kDailyLastDay) ? i0 + 1 : i0;
    }
    return blend(table, i0, i1, x - double(i0));
}

Lms whoMonthlyLmsLookup(std::span<const double> table, int lastMonth, double months)
{
    if (std::isnan(months))
        throw notANumber();
    // The lastMonth test comes first because a negative row count would turn into a huge unsigned
    // number. Month 228 needs 168 rows, month 120 needs 60.
    if (lastMonth < kFirstMonthlyMonth || table.size() < std::size_t(3 * (lastMonth - kFirstMonthlyMonth + 1)))
        throw shortTable();
    const double x = std::clamp(months, double(kFirstMonthlyMonth), double(lastMonth));
    const int m0 = int(std::floor(x));
    const int m1 = m0 < lastMonth ? m0 + 1 : m0;
    // Month 61.5 blends rows 0 and 1 half and half. At lastMonth both indices are the last row.
    return blend(table, std::size_t(m0 - kFirstMonthlyMonth), std::size_t(m1 - kFirstMonthlyMonth), x - m0);
}

double lmsZScore(const Lms& lms, double y)
{
    // The power form divides by L, so near zero its logarithmic limit is used. lmsValueAtZ
    // switches at the same threshold, which keeps the two functions inverse to each other.
    if (std::fabs(lms.l) < 1e-12)
        return std::log(y / lms.m) / lms.s;
    // With L = 1, M = 10 and S = 0.1, a measurement of 12 gives (1.2 - 1) / 0.1 = 2, and
    // lmsValueAtZ turns 2 back into 12.
    return (std::pow(y / lms.m, lms.l) - 1) / (lms.l * lms.s);
}

double lmsValueAtZ(const Lms& lms, double z)
{
    if (std::fabs(lms.l) < 1e-12)
        return lms.m * std::exp(lms.s * z);
    return lms.m * std::pow(1 + lms.l * lms.s * z, 1 / lms.l);
}

double whoAdjustedZ(const Lms& lms, double y)
{
    const double z = lmsZScore(lms, y);
    // With L = 0, M = 10 and S = 0.1, a measurement of 16 has a plain z of 4.70. The +2 and +3 SD
    // values are 12.21 and 13.50, so the result is 3 + 2.50 / 1.28, about 4.95. At the +3 SD value
    // itself the result is 3, so the scale has no jump.
    if (z > 3) {
        const double sd3 = lmsValueAtZ(lms, 3);
        const double sd2 = lmsValueAtZ(lms, 2);
        return 3 + (y - sd3) / (sd3 - sd2);
    }
    if (z < -3) {
        // Mirrors the upper side: y - sd3 is negative and the gap positive, so the result
        // continues downwards from -3.
        const double sd3 = lmsValueAtZ(lms, -3);
        const double sd2 = lmsValueAtZ(lms, -2);
        return -3 + (y - sd3) / (sd2 - sd3);
    }
    return z;
}

double normalCdf(double z)
{
    // The polynomial approximates the error function for x of 0 or more, hence the absolute value
    // and the division by the square root of 2. The sign is restored below through erf(-x) =
    // -erf(x).
    const double x = std::fabs(z) / 1.4142135623730951;
    const double k = 1 / (1 + 0.3275911 * x);
    double e = 1
               - (((((1.061405429 * k - 1.453152027) * k + 1.421413741) * k - 0.284496736) * k + 0.254829592) * k)
                     * std::exp(-x * x);
    if (z < 0)
        e = -e;
    return (1 + e) * 0.5;
}

Lms whoWfaLms(WhoSex sex, double months)
{
    // Written as a negation so that NaN is refused too. This check is what keeps the row indices
    // below inside the table.
    if (!(months >= 0 && months <= kLastUnderFiveMonth))
        throw RangeError(QStringLiteral("Yaş 0-60 ay arasında olmalıdır: ") + shortestDecimal(months));
    const std::span<const double> table = sex == WhoSex::boy ? std::span<const double>(kWhoWfaBoys0to60)
                                                             : std::span<const double>(kWhoWfaGirls0to60);
    const int m0 = int(std::floor(months));
    // At exactly 60 months there is no next row, so row 60 is blended with itself.
    const int m1 = std::min(m0 + 1, kLastUnderFiveMonth);
    return blend(table, std::size_t(m0), std::size_t(m1), months - m0);
}

WfaResult computeWeightForAge(WhoSex sex, double months, double weightKg)
{
    if (!(weightKg > 0))
        throw weightNotPositive();
    const Lms lms = whoWfaLms(sex, months);
    const double z = whoAdjustedZ(lms, weightKg);
    return {rounded(z), normalCdf(z) * 100, lms.m, lmsValueAtZ(lms, -2)};
}

Lms whoHeightLmsForAge(WhoSex sex, double days)
{
    return sex == WhoSex::boy ? dailyOrMonthly(days, &WhoLms::hfaBoysDaily, &WhoLms::hfaBoys5to19)
                              : dailyOrMonthly(days, &WhoLms::hfaGirlsDaily, &WhoLms::hfaGirls5to19);
}

Lms whoBmiLms(WhoSex sex, double days)
{
    return sex == WhoSex::boy ? dailyOrMonthly(days, &WhoLms::bmiBoysDaily, &WhoLms::bmiBoys5to19)
                              : dailyOrMonthly(days, &WhoLms::bmiGirlsDaily, &WhoLms::bmiGirls5to19);
}

std::optional<Lms> whoWeightLmsForAge(WhoSex sex, double days)
{
    // An age of 60.4 months still belongs to month 60, so it is capped at 60; whoWfaLms would
    // otherwise throw. The argument order of std::min matters: with months first, NaN is passed on
    // and refused, while the reverse order would turn it into 60.
    const double months = monthsOf(days);
    // Not a number or negative: the range error of the under-five lookup.
    if (!(months >= 0) || std::floor(months) <= kLastUnderFiveMonth)
        return whoWfaLms(sex, std::min(months, double(kLastUnderFiveMonth)));
    // 120.9 months still passes and is clamped to month 120 by the lookup; from 121 on there is no
    // reference.
    if (std::floor(months) > kLastWfaMonth)
        return std::nullopt;
    const std::span<const double> table = sex == WhoSex::boy ? std::span<const double>(kWhoWfaBoys61to120)
                                                             : std::span<const double>(kWhoWfaGirls61to120);
    return whoMonthlyLmsLookup(table, kLastWfaMonth, months);
}

// The upper limit comes before the lower one. Both are doubles, so swapped limits would compile
// and flag every ordinary z-score.
IndicatorResult growthIndicator(bool adjusted, const Lms& lms, double upper, double lower, double measurement)
{
    const double z = adjusted ? whoAdjustedZ(lms, measurement) : lmsZScore(lms, measurement);
    return {lms, rounded(z), normalCdf(z) * 100, z < lower || z > upper};
}

WfaCategory wfaCategory(double z)
{
    if (z < -3)
        return WfaCategory::severelyUnderweight;
    if (z < -2)
        return WfaCategory::underweight;
    if (z <= 1)
        return WfaCategory::normal;
    if (z <= 2)
        return WfaCategory::aboveOne;
    return WfaCategory::aboveTwo;
}

HeightCategory heightCategory(double z)
{
    if (z < -3)
        return HeightCategory::severeStunting;
    if (z < -2)
        return HeightCategory::stunting;
    if (z <= 2)
        return HeightCategory::normal;
    if (z <= 3)
        return HeightCategory::tall;
    return HeightCategory::veryTall;
}

BmiCategory bmiCategory(double z, BmiAgeGroup group)
{
    if (z < -3)
        return BmiCategory::severeThinness;
    if (z < -2)
        return BmiCategory::thinness;
    if (z <= 1)
        return BmiCategory::normal;
    // The age groups part only above +1: a z of 1.5 is overweight from 61 months on but
    // possibleRisk before, and 2.5 is obese against overweight.
    if (group == BmiAgeGroup::from5to19)
        return z <= 2 ? BmiCategory::overweight : BmiCategory::obese;
    if (z <= 2)
        return BmiCategory::possibleRisk;
    if (z <= 3)
        return BmiCategory::overweight;
    return BmiCategory::obese;
}

BmiAgeGroup bmiAgeGroup(double days)
{
    // The same whole-month test as in dailyOrMonthly, so the BMI category scale and the BMI table
    // change on the same day.
    return std::floor(monthsOf(days)) > kLastUnderFiveMonth ? BmiAgeGroup::from5to19 : BmiAgeGroup::under5;
}

double positionCorrection(MeasureMode mode, double days)
{
    // The same 730.5-day boundary as in whoDailyLmsLookup, so the corrected value matches the kind
    // of row it is compared with. A standing 84.3 cm at day 700 becomes 85.0 cm.
    const bool underTwo = days < kLastLengthDay + 0.5;
    if (underTwo && mode == MeasureMode::standing)
        return 0.7;
    if (!underTwo && mode == MeasureMode::lying)
        return -0.7;
    return 0;
}

std::optional<WeightAssessment> computeWeightForAgeAssessment(WhoSex sex, double days, double weight)
{
    if (!(weight > 0))
        throw weightNotPositive();
    const std::optional<Lms> lms = whoWeightLmsForAge(sex, days);
    // An age past the weight reference is an empty result, not an error, unlike a negative age,
    // which throws.
    if (!lms)
        return std::nullopt;
    const IndicatorResult indicator = growthIndicator(true, *lms, 5, -6, weight);
    return WeightAssessment{weight, indicator, wfaCategory(indicator.zScore)};
}

HeightAssessment computeHeightForAge(MeasureMode mode, WhoSex sex, double days, double height)
{
    if (!(height > 0))
        throw heightNotPositive();
    const double correction = positionCorrection(mode, days);
    const double used = height + correction;
    const IndicatorResult indicator = growthIndicator(false, whoHeightLmsForAge(sex, days), 6, -6, used);
    return {height, used, correction, indicator, heightCategory(indicator.zScore)};
}

GrowthAssessment computeGrowthAssessment(MeasureMode mode, WhoSex sex, double days, double height, double weight)
{
    if (!(height > 0))
        throw heightNotPositive();
    if (!(weight > 0))
        throw weightNotPositive();
    GrowthAssessment a;
    a.entered = height;
    a.correction = positionCorrection(mode, days);
    a.used = height + a.correction;
    a.weight = weight;
    // This lookup also rejects ages outside 0 to 228 months, so the weight lookup below can only
    // succeed or return none.
    a.heightForAge = growthIndicator(false, whoHeightLmsForAge(sex, days), 6, -6, a.used);
    a.heightCategory = heightCategory(a.heightForAge.zScore);
    if (const std::optional<Lms> wfa = whoWeightLmsForAge(sex, days)) {
        a.weightForAge = growthIndicator(true, *wfa, 5, -6, weight);
        a.weightCategory = wfaCategory(a.weightForAge->zScore);
    }
    // BMI needs metres. With 85.0 cm used and 12 kg it is 12 / 0.7225, about 16.6.
    const double metres = a.used / 100;
    a.bmi = weight / (metres * metres);
    a.bmiForAge = growthIndicator(true, whoBmiLms(sex, days), 5, -5, a.bmi);
    a.bmiAgeGroup = bmiAgeGroup(days);
    a.bmiCategory = bmiCategory(a.bmiForAge.zScore, a.bmiAgeGroup);
    return a;
}

BmiResult computeBmiForAge(WhoSex sex, double days, double height, double weight)
{
    if (!(height > 0))
        throw heightNotPositive();
    if (!(weight > 0))
        throw weightNotPositive();
    // For a child whose position needs a correction, this BMI differs from that of
    // computeGrowthAssessment, which divides by the corrected height.
    const Lms lms = whoBmiLms(sex, days);
    const double metres = height / 100;
    const double bmi = weight / (metres * metres);
    const double z = whoAdjustedZ(lms, bmi);
    return {bmi, rounded(z), normalCdf(z) * 100, lms.m, lmsValueAtZ(lms, -2)};
}

} // namespace rudo
