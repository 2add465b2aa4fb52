#pragma once
// Classification of an albumin-corrected serum calcium.
namespace rudo {

enum class CalciumCategory { hypocalcemia, normal, hypercalcemia };

// The category of a corrected calcium in mg/dL, judged on the value rounded to
// two decimals (the digits the screen shows): below 8.5 low, up to 10.5
// normal, above that high.
CalciumCategory classifyCalcium(double correctedMgDl);

} // namespace rudo
