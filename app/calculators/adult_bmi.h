#pragma once
// The adult body-mass index with the WHO adult categories, the healthy weight
// range for the height and the kilograms to lose or gain to reach it.
namespace rudo {

enum class AdultBmiCategory { underweight, normal, overweight, obese1, obese2, obese3 };

struct AdultBmiResult {
    double bmi;                // kg/m², unrounded
    AdultBmiCategory category; // classifyAdultBmi(bmi)
    double healthyMinKg;       // 18.5 × height²
    double healthyMaxKg;       // 24.9 × height²
    double kgToLose;           // above normal only: down to healthyMaxKg, rounded up to 0.1; else 0
    double kgToGain;           // underweight only: up to healthyMinKg, rounded up to 0.1; else 0
};

// The category of a BMI judged on its value with one decimal (as shown):
// < 18.5, < 25, < 30, < 35, < 40, else morbid.
AdultBmiCategory classifyAdultBmi(double bmi);

// Height in cm, weight in kg; the caller checks the ranges.
AdultBmiResult computeAdultBmi(double heightCm, double weightKg);

} // namespace rudo
