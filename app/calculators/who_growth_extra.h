#pragma once
// Three WHO indicators beside the growth-for-age assessment: head
// circumference-for-age, mid-upper arm circumference-for-age (MUAC) and
// weight-for-length/height. Their tables are stepped: row r stands for
// first value + r × step on the table's axis (days, or cm of length/height).
// The lookups clamp to the first or last row and never fail on a value outside
// the table; before WhoLms::load() has completed they throw StateError.
#include "calculators/who_growth.h"

#include <QString>

#include <span>

namespace rudo {

enum class ExtraGrowthIndicator { headCircumference, armCircumference, weightForLength };

// "Baş çevresi", "Kol çevresi (MUAC)", "Boya göre ağırlık".
QString extraGrowthLabel(ExtraGrowthIndicator indicator);
// "Yaşa göre baş çevresi", "Yaşa göre orta üst kol çevresi", "Boya göre ağırlık".
QString extraGrowthResultTitle(ExtraGrowthIndicator indicator);

// The lowest and highest length/height (cm) that a table covers.
struct LengthRange {
    double low = 0;
    double high = 0;
};

// L, M and S at a value of the table's axis, each interpolated linearly between
// the neighbouring rows; a value before the first row takes row 0, one beyond
// the last row the last row. An empty table or a value that is not a number
// throws RangeError.
Lms lmsAtStep(std::span<const double> table, double firstValue, double step, double value);

// Head circumference-for-age (row r is day r) and its plain LMS z-score.
Lms headCircumferenceLms(WhoSex sex, double days);
double headCircumferenceZ(WhoSex sex, double days, double cm);
// Arm circumference-for-age (row r is day 91 + r) and its plain LMS z-score.
Lms armCircumferenceLms(WhoSex sex, double days);
double armCircumferenceZ(WhoSex sex, double days, double cm);

// Weight-for-length (lying, from 45 cm) or weight-for-height (standing, from
// 65 cm), rows 0.1 cm apart.
Lms weightForLengthLms(bool lying, WhoSex sex, double cm);
// The z-score of the weight with the WHO rule beyond ±3 SD.
double whoWeightForLengthZ(bool lying, WhoSex sex, double cm, double kg);
// The lengths that the boys' table of the position covers: 45-110 cm lying,
// 65-120 cm standing with the WHO tables.
LengthRange weightForLengthRange(bool lying);
// The first value and first value + (rows − 1) × 0.1 of a table with step 0.1.
LengthRange rangeOf(std::span<const double> table, double firstValue);

} // namespace rudo
