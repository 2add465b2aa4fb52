/*
 * Scores head circumference, arm circumference and weight-for-length through one shared lookup,
 * and supplies their display texts. Each indicator picks a table by sex, and weight-for-length
 * also by position, then passes the table's first value and step to lmsAtStep. The two
 * circumferences use the plain z-score, weight-for-length the adjusted one. Since the lookups
 * clamp silently, a caller that must detect a length outside the table has to compare it with
 * weightForLengthRange.
 */
#include "calculators/who_growth_extra.h"

#include "calculators/who_lms.h"
#include "core/app_errors.h"

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

// The axis value of row 0. It must match the table: 1 cm too much in a length start would shift
// every lookup by ten rows.
constexpr double kFirstArmDay = 91;
constexpr double kFirstLyingCm = 45;
constexpr double kFirstStandingCm = 65;
constexpr double kLengthStep = 0.1;

} // namespace

QString extraGrowthLabel(ExtraGrowthIndicator indicator)
{
    switch (indicator) {
    case ExtraGrowthIndicator::headCircumference:
        return QStringLiteral("Baş çevresi");
    case ExtraGrowthIndicator::armCircumference:
        return QStringLiteral("Kol çevresi (MUAC)");
    case ExtraGrowthIndicator::weightForLength:
        // Leaves the switch for the final return, which also gives every path a value.
        break;
    }
    return QStringLiteral("Boya göre ağırlık");
}

QString extraGrowthResultTitle(ExtraGrowthIndicator indicator)
{
    switch (indicator) {
    case ExtraGrowthIndicator::headCircumference:
        return QStringLiteral("Yaşa göre baş çevresi");
    case ExtraGrowthIndicator::armCircumference:
        return QStringLiteral("Yaşa göre orta üst kol çevresi");
    case ExtraGrowthIndicator::weightForLength:
        break;
    }
    return QStringLiteral("Boya göre ağırlık");
}

Lms lmsAtStep(std::span<const double> table, double firstValue, double step, double value)
{
    // Integer division ignores an incomplete last row, so the blend never reads past the table.
    const std::size_t rows = table.size() / 3;
    // Must come before rows - 1, which would wrap around for an empty table.
    if (rows == 0)
        throw RangeError(QStringLiteral("DSÖ LMS tablosu eksik."));
    // The fractional row number: 45.25 cm in a table from 45 in steps of 0.1 gives 2.5, halfway
    // between rows 2 and 3.
    const double p = (value - firstValue) / step;
    // Infinite values are clamped to an end row, but NaN would survive the clamp and make the
    // index conversion undefined.
    if (std::isnan(p))
        throw RangeError(QStringLiteral("Ölçüm geçerli bir sayı olmalıdır."));
    const std::size_t last = rows - 1;
    const double x = std::clamp(p, 0.0, double(last));
    const std::size_t i0 = std::size_t(std::floor(x));
    const std::size_t i1 = i0 < last ? i0 + 1 : i0;
    const double t = x - double(i0);
    const double* a = table.data() + 3 * i0;
    const double* b = table.data() + 3 * i1;
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

Lms headCircumferenceLms(WhoSex sex, double days)
{
    return lmsAtStep(sex == WhoSex::boy ? WhoLms::hcfaBoys() : WhoLms::hcfaGirls(), 0, 1, days);
}

double headCircumferenceZ(WhoSex sex, double days, double cm) { return lmsZScore(headCircumferenceLms(sex, days), cm); }

Lms armCircumferenceLms(WhoSex sex, double days)
{
    // Day 100.5 falls at row 9.5; any day before 91 takes row 0.
    return lmsAtStep(sex == WhoSex::boy ? WhoLms::acfaBoys() : WhoLms::acfaGirls(), kFirstArmDay, 1, days);
}

double armCircumferenceZ(WhoSex sex, double days, double cm) { return lmsZScore(armCircumferenceLms(sex, days), cm); }

Lms weightForLengthLms(bool lying, WhoSex sex, double cm)
{
    // No position correction is applied here, so the flag must describe how cm was measured: 65 cm
    // is row 200 of the lying table but row 0 of the standing one.
    if (lying)
        return lmsAtStep(sex == WhoSex::boy ? WhoLms::wflBoys() : WhoLms::wflGirls(), kFirstLyingCm, kLengthStep, cm);
    return lmsAtStep(sex == WhoSex::boy ? WhoLms::wfhBoys() : WhoLms::wfhGirls(), kFirstStandingCm, kLengthStep, cm);
}

double whoWeightForLengthZ(bool lying, WhoSex sex, double cm, double kg)
{
    return whoAdjustedZ(weightForLengthLms(lying, sex, cm), kg);
}

LengthRange weightForLengthRange(bool lying)
{
    return lying ? rangeOf(WhoLms::wflBoys(), kFirstLyingCm) : rangeOf(WhoLms::wfhBoys(), kFirstStandingCm);
}

LengthRange rangeOf(std::span<const double> table, double firstValue)
{
    // 651 rows from 45 give 45 + 650 / 10 = 110. An empty table yields a range whose two ends are
    // both firstValue.
    const std::size_t rows = table.size() / 3;
    // Dividing by 10 rather than multiplying by 0.1 keeps whole tenths exact (110, not 110.00000000000001).
    return {firstValue, rows == 0 ? firstValue : firstValue + double(rows - 1) / 10};
}

} // namespace rudo
