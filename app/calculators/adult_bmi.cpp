#include "calculators/adult_bmi.h"

#include "core/calc_number.h"

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

// Up to the next tenth; the billionth taken off first keeps a value that is a
// whole number of tenths (up to floating error) where it is.
double ceilTenth(double kg) { return std::max(0.0, std::ceil(kg * 10 - 0.000000001) / 10); }

} // namespace

AdultBmiCategory classifyAdultBmi(double bmi)
{
    const double shown = roundHalfAway(bmi, 1);
    if (shown < 18.5)
        return AdultBmiCategory::underweight;
    if (shown < 25)
        return AdultBmiCategory::normal;
    if (shown < 30)
        return AdultBmiCategory::overweight;
    if (shown < 35)
        return AdultBmiCategory::obese1;
    if (shown < 40)
        return AdultBmiCategory::obese2;
    return AdultBmiCategory::obese3;
}

AdultBmiResult computeAdultBmi(double heightCm, double weightKg)
{
    const double h = heightCm / 100;
    const double h2 = h * h;
    AdultBmiResult r{};
    r.bmi = weightKg / h2;
    r.category = classifyAdultBmi(r.bmi);
    r.healthyMinKg = 18.5 * h2;
    r.healthyMaxKg = 24.9 * h2;
    if (r.category == AdultBmiCategory::underweight)
        r.kgToGain = ceilTenth(std::max(0.0, r.healthyMinKg - weightKg));
    else if (r.category != AdultBmiCategory::normal)
        r.kgToLose = ceilTenth(std::max(0.0, weightKg - r.healthyMaxKg));
    return r;
}

} // namespace rudo
