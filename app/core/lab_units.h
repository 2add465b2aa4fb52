#pragma once
// Laboratory values that can be entered in conventional or in SI units. The
// formulas work in conventional units; a value typed in SI units is divided by
// the analyte's factor first.
#include <QString>

#include <array>

namespace rudo {

enum class LabAnalyte { creatinine, bilirubin, albumin };

inline constexpr std::array<LabAnalyte, 3> kLabAnalytes{LabAnalyte::creatinine, LabAnalyte::bilirubin,
                                                        LabAnalyte::albumin};

// "mg/dL", "mg/dL", "g/dL".
QString labConventionalUnit(LabAnalyte analyte);
// "µmol/L", "µmol/L", "g/L".
QString labSiUnit(LabAnalyte analyte);
// The unit shown for the flag: SI when si is set, else conventional.
QString labUnit(LabAnalyte analyte, bool si);
// SI value = conventional value × factor: 88.4, 17.1, 10.
double labSiFactor(LabAnalyte analyte);
// The value in conventional units of a value typed in the unit the flag names.
double labToConventional(LabAnalyte analyte, double value, bool si);

} // namespace rudo
