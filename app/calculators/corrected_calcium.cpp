/*
 * Sorts a corrected calcium into three bands after rounding it, so 8.496 becomes 8.50 and counts
 * as normal.
 */
#include "calculators/corrected_calcium.h"

#include "core/calc_number.h"

namespace rudo {

CalciumCategory classifyCalcium(double correctedMgDl)
{
    const double shown = roundHalfAway(correctedMgDl, 2);
    if (shown < 8.5)
        return CalciumCategory::hypocalcemia;
    if (shown <= 10.5)
        return CalciumCategory::normal;
    return CalciumCategory::hypercalcemia;
}

} // namespace rudo
