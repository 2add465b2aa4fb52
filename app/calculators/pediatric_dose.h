#pragma once
// The paediatric dose: a child's weight, a dose in mg/kg per single dose or
// per day and a daily frequency give the single dose and the daily total, in
// mg and, for a liquid, in mL, optionally capped by a maximum daily dose. The
// values come from the user; nothing here holds drug data.
#include <QString>

#include <array>
#include <optional>

namespace rudo {

enum class DoseType { perDose, perDay };
enum class DrugForm { solid, liquid };

// "DoseType.perDose", "DrugForm.liquid".
QString toString(DoseType type);
QString toString(DrugForm form);

// The frequencies a day that the screen offers and the routine accepts.
inline constexpr std::array<int, 5> kPediatricFrequencies{1, 2, 3, 4, 6};

// Nothing is rounded here; rounding happens only when a value becomes text.
struct PediatricDoseResult {
    double weightKg;
    double doseMgPerKg;
    DoseType doseType;
    int timesPerDay;
    DrugForm form;
    double uncappedDailyMg;
    double perDoseMg;                // after the cap
    double dailyMg;                  // after the cap
    std::optional<double> perDoseMl; // liquid only
    std::optional<double> dailyMl;   // liquid only
    bool capped;
    std::optional<double> maxDailyMg;
};

struct PediatricDoseInput {
    double weightKg;
    double doseMgPerKg;
    DoseType doseType;
    int timesPerDay;
    DrugForm form;
    std::optional<double> concentrationMg{}; // the liquid holds this many mg …
    std::optional<double> concentrationMl{}; // … in this many mL
    std::optional<double> maxDailyMg{};
};

// Throws ArgumentError with a Turkish message on a bad argument (a
// not-a-number counts as not greater than 0).
PediatricDoseResult computePediatricDose(const PediatricDoseInput& input);

// trimmedDecimals with two decimals by default: 187.5, 15, 0.13.
QString formatDoseNumber(double value, int maxDecimals = 2);
// One decimal from 10 mg on, else two: "7.46 mg", "187.5 mg".
QString formatMg(double value);
// One decimal from 1 mL on, else two: "0.38 mL", "3.8 mL".
QString formatMl(double value);

} // namespace rudo
