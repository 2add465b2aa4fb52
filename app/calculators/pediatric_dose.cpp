/*
 * Turns a weight-based dose into milligrams per dose and per day, applies an optional daily
 * maximum, and converts to millilitres for liquids. computePediatricDose rejects bad input before
 * any arithmetic, and the cap comes before the volumes so that they follow the reduced dose. The
 * formatting functions work on single values and do not change the result.
 */
#include "calculators/pediatric_dose.h"

#include "core/app_errors.h"
#include "core/calc_number.h"

#include <algorithm>

namespace rudo {
namespace {

// False for 0, negatives and not-a-number.
bool positive(double x) { return x > 0; }

} // namespace

QString toString(DoseType type)
{
    return type == DoseType::perDose ? QStringLiteral("DoseType.perDose") : QStringLiteral("DoseType.perDay");
}

QString toString(DrugForm form)
{
    return form == DrugForm::solid ? QStringLiteral("DrugForm.solid") : QStringLiteral("DrugForm.liquid");
}

PediatricDoseResult computePediatricDose(const PediatricDoseInput& in)
{
    if (!positive(in.weightKg))
        throw ArgumentError(QStringLiteral("Kilo 0'dan büyük olmalıdır."));
    if (!positive(in.doseMgPerKg))
        throw ArgumentError(QStringLiteral("Doz (mg/kg) 0'dan büyük olmalıdır."));
    // timesPerDay is a divisor below, so the list of allowed frequencies must never contain 0.
    if (std::find(kPediatricFrequencies.begin(), kPediatricFrequencies.end(), in.timesPerDay)
        == kPediatricFrequencies.end())
        throw ArgumentError(QStringLiteral("Geçersiz kullanım sıklığı: ") + QString::number(in.timesPerDay));
    if (in.maxDailyMg && !positive(*in.maxDailyMg))
        throw ArgumentError(QStringLiteral("Maksimum günlük doz 0'dan büyük olmalıdır."));
    const bool liquid = in.form == DrugForm::liquid;
    // Both halves of the concentration are required for a liquid only; a solid may leave them
    // empty or wrong without an error.
    if (liquid
        && (!in.concentrationMg || !positive(*in.concentrationMg) || !in.concentrationMl
            || !positive(*in.concentrationMl)))
        throw ArgumentError(QStringLiteral("Sıvı konsantrasyonundaki mg ve mL değerleri 0'dan büyük olmalıdır."));

    const double base = in.weightKg * in.doseMgPerKg;
    double perDose = 0;
    double uncappedDaily = 0;
    // The same base means different things: 300 mg with three doses is 900 mg a day under perDose,
    // but 100 mg per dose under perDay.
    if (in.doseType == DoseType::perDose) {
        perDose = base;
        uncappedDaily = base * in.timesPerDay;
    } else {
        uncappedDaily = base;
        perDose = base / in.timesPerDay;
    }
    double daily = uncappedDaily;
    // A daily dose equal to the maximum is not marked as capped.
    const bool capped = in.maxDailyMg && uncappedDaily > *in.maxDailyMg;
    if (capped) {
        daily = *in.maxDailyMg;
        // The single dose must shrink with the daily one: 1200 mg in four doses capped at 1000 mg
        // drops from 300 to 250 mg each.
        perDose = *in.maxDailyMg / in.timesPerDay;
    }
    std::optional<double> perDoseMl;
    std::optional<double> dailyMl;
    if (liquid) {
        // At 120 mg per 5 mL, 250 mg is 5 * 250 / 120 = 10.4 mL.
        perDoseMl = *in.concentrationMl * perDose / *in.concentrationMg;
        dailyMl = *in.concentrationMl * daily / *in.concentrationMg;
    }
    // Filled by position, so the order must match the fields of PediatricDoseResult; two swapped
    // doubles would compile unnoticed.
    return {in.weightKg, in.doseMgPerKg, in.doseType, in.timesPerDay, in.form, uncappedDaily,
            perDose,     daily,          perDoseMl,   dailyMl,        capped,  in.maxDailyMg};
}

QString formatDoseNumber(double value, int maxDecimals) { return trimmedDecimals(value, maxDecimals); }

QString formatMg(double value) { return formatDoseNumber(value, value >= 10 ? 1 : 2) + QStringLiteral(" mg"); }

QString formatMl(double value) { return formatDoseNumber(value, value >= 1 ? 1 : 2) + QStringLiteral(" mL"); }

} // namespace rudo
