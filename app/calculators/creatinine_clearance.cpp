/*
 * Estimates kidney function from creatinine, age and sex, with body weight used for the clearance
 * alone. computeCrCl picks one of three weights, passes it to cockcroftGault, stages that
 * clearance with classifyRenal, and adds the clearances for all three weights and the two eGFR
 * values for comparison. The eGFR functions do not check the creatinine themselves; within
 * computeCrCl they rely on the check at its top.
 */
#include "calculators/creatinine_clearance.h"

#include "core/app_errors.h"

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

void requirePositiveCreatinine(double scr)
{
    // Negated so that NaN is rejected too; scr <= 0 would be false for it.
    if (!(scr > 0))
        throw ArgumentError(QStringLiteral("Serum kreatinin 0'dan büyük olmalıdır."));
}

} // namespace

double cockcroftGault(int age, Sex sex, double scrMgDl, double weightKg)
{
    requirePositiveCreatinine(scrMgDl);
    const double clearance = (140.0 - age) * weightKg / (scrMgDl * 72.0);
    return sex == Sex::female ? clearance * 0.85 : clearance;
}

CrClResult computeCrCl(int age, Sex sex, double actualWeightKg, double heightCm, double scrMgDl)
{
    requirePositiveCreatinine(scrMgDl);
    const double ideal = (sex == Sex::male ? 50.0 : 45.5) + 0.91 * (heightCm - 152.4);
    const double adjusted = ideal + 0.4 * (actualWeightKg - ideal);
    WeightBasis basis = WeightBasis::ideal;
    // A man of 170 cm has an ideal weight of 50 + 0.91 * 17.6 = 66.0 kg, so the adjusted weight
    // applies above 79.2 kg; at 100 kg it is 66.0 + 0.4 * 34.0 = 79.6 kg.
    if (actualWeightKg < ideal)
        basis = WeightBasis::actual;
    else if (actualWeightKg > 1.2 * ideal)
        basis = WeightBasis::adjusted;
    const double used = basis == WeightBasis::actual ? actualWeightKg : basis == WeightBasis::ideal ? ideal : adjusted;
    const double crcl = cockcroftGault(age, sex, scrMgDl, used);
    return CrClResult{
        .actualWeightKg = actualWeightKg,
        .idealWeightKg = ideal,
        .adjustedWeightKg = adjusted,
        .basis = basis,
        .usedWeightKg = used,
        .crcl = crcl,
        .crclActual = cockcroftGault(age, sex, scrMgDl, actualWeightKg),
        .crclIdeal = cockcroftGault(age, sex, scrMgDl, ideal),
        .crclAdjusted = cockcroftGault(age, sex, scrMgDl, adjusted),
        .stage = classifyRenal(crcl),
        .egfrCkdEpi = ckdEpi2021(age, sex, scrMgDl),
        .egfrMdrd = mdrd(age, sex, scrMgDl),
    };
}

double ckdEpi2021(int age, Sex sex, double scrMgDl)
{
    const bool female = sex == Sex::female;
    const double kappa = female ? 0.7 : 0.9;
    const double alpha = female ? -0.241 : -0.302;
    const double ratio = scrMgDl / kappa;
    // At most one of the two ratio powers differs from 1: below kappa only the alpha term acts,
    // above it only the -1.2 term.
    double egfr = 142.0 * std::pow(std::min(ratio, 1.0), alpha) * std::pow(std::max(ratio, 1.0), -1.2)
                  * std::pow(0.9938, static_cast<double>(age));
    return female ? egfr * 1.012 : egfr;
}

double mdrd(int age, Sex sex, double scrMgDl)
{
    const double egfr = 175.0 * std::pow(scrMgDl, -1.154) * std::pow(static_cast<double>(age), -0.203);
    return sex == Sex::female ? egfr * 0.742 : egfr;
}

RenalStage classifyRenal(double clearance)
{
    if (std::isnan(clearance))
        return RenalStage::endStage;
    // Tenths by multiplying by 10 and rounding halves away from zero, so that
    // 14.95 counts as 15.0 (severe) as written, whatever its binary value.
    const double shown = std::isinf(clearance) ? clearance : std::round(clearance * 10) / 10;
    // The limits must be tested from the highest down; 59.96 is taken as 60.0 and is mild.
    if (shown >= 90)
        return RenalStage::normal;
    if (shown >= 60)
        return RenalStage::mild;
    if (shown >= 30)
        return RenalStage::moderate;
    if (shown >= 15)
        return RenalStage::severe;
    return RenalStage::endStage;
}

} // namespace rudo
