#pragma once
// The arithmetic behind the enteral-nutrition calculator: the weight the adult
// ESPEN energy and protein targets use, the weight element of the adult
// malnutrition criterion of the reimbursement rules (SUT 4.2.8.A), the child
// criterion (WHO weight-for-age under five, BMI-for-age from five to under
// eighteen, below −2 SD) and the product plan per day and per 30 days.
// Heights are in cm, weights in kg, BMI = weight / (height / 100)².
#include "calculators/who_growth.h"

#include <QString>

#include <optional>

namespace rudo {

struct EspenWeightBasis {
    double weightKg = 0;     // the weight the targets are multiplied by
    bool isAdjusted = false; // the ESPEN adjusted weight (BMI ≥ 30)
    QString note;            // empty for a non-obese patient with a height
};

struct AdultWeightCriterion {
    double bmi = 0;
    double bmiThreshold = 0; // 20 below 70 years, 22 from 70
    bool lowBmi = false;     // bmi < bmiThreshold
    bool weightLossMet = false;
};

enum class ChildBasis { weightForAge, bmiForAge };

struct ChildCriterion {
    ChildBasis basis = ChildBasis::weightForAge;
    double zScore = 0;         // rounded to two decimals
    double percentile = 0;     // 0-100
    bool meets = false;        // zScore < −2
    double cutoff = 0;         // the weight (kg) or BMI at z = −2
    double median = 0;         // the LMS M
    std::optional<double> bmi; // bmiForAge only
};

enum class ProductForm { liquid, powder }; // mL or g

struct EnteralProduct {
    ProductForm form = ProductForm::liquid;
    double energyPer100 = 0;              // kcal per 100 mL or per 100 g
    std::optional<double> packageContent; // mL or g of one package
};

struct EnteralPlan {
    double dailyKcal = 0;     // energy the product supplies per day
    double dailyAmount = 0;   // mL or g per day
    double monthlyAmount = 0; // mL or g for 30 days
    // Packages for 30 days, a whole number (held as a double so that absurd
    // inputs cannot overflow an integer); none without a package content.
    std::optional<double> packages;
    // Days the prescribed packages last; none without a count or a content.
    std::optional<double> prescriptionDays;
    std::optional<bool> exceeds30Days; // set exactly with prescriptionDays
};

// The actual weight, or the ESPEN adjusted weight (BMI-25 weight + 33 % of the
// excess) from BMI 30 on; a height of 100 cm or less counts as not entered.
// Checks nothing: callers pass a height of at least 30 and a weight above 0.
EspenWeightBasis espenWeightBasis(double weightKg, double heightCm);

// Low BMI (below 20, from 70 years below 22) and an involuntary weight loss
// above 5 % within 6 months or above 10 % over a longer period.
AdultWeightCriterion adultWeightCriterion(int ageYears, bool longPeriod, std::optional<double> weightLossPercent,
                                          double heightCm, double weightKg);

// ArgumentError "Yaş negatif olamaz." below 0 days and "18 yaş ve üstü için
// yetişkin ölçütü kullanılır." from 216 months; the errors of the growth
// computations pass through. From 60 months BMI-for-age reads the WHO tables,
// which must be loaded (WhoLms::load).
ChildCriterion childSutCriterion(WhoSex sex, double ageDays, double heightCm, double weightKg);

// ArgumentError for a need or a product energy not above 0, a coverage outside
// 0 < c ≤ 100 or a package content not above 0.
EnteralPlan planEnteral(double dailyNeedKcal, double coveragePercent, const EnteralProduct& product,
                        std::optional<int> prescribedPackages);

} // namespace rudo
