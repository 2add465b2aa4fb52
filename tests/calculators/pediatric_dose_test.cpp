/*
 * Checks a child's dose from weight and mg/kg, its daily cap, the liquid volumes, the refusal of
 * bad input and the printed numbers. The calculation runs one way: dose per kilogram to daily
 * amount, cap on the daily amount, then back to the single dose and to millilitres. Bad arguments
 * end in an ArgumentError with a Turkish message in place of a result. Formatting comes afterwards
 * and works on plain doubles, so rounding for display does not alter the computed dose.
 */
#include "calculators/pediatric_dose.h"

#include "core/app_errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rudo;

TEST(PediatricDose, PerDoseAndPerDayWithLiquidVolumes)
{
    // 12.5 kg x 15 mg/kg = 187.5 mg a dose, times 3 = 562.5 mg a day. With no maximum given, the
    // capped and uncapped daily amounts are the same.
    const PediatricDoseResult tablet = computePediatricDose({.weightKg = 12.5,
                                                             .doseMgPerKg = 15,
                                                             .doseType = DoseType::perDose,
                                                             .timesPerDay = 3,
                                                             .form = DrugForm::solid});
    EXPECT_DOUBLE_EQ(tablet.perDoseMg, 187.5);
    EXPECT_DOUBLE_EQ(tablet.dailyMg, 562.5);
    EXPECT_DOUBLE_EQ(tablet.uncappedDailyMg, 562.5);
    // A solid form leaves the volumes without a value instead of zero, so a caller must test them
    // before reading.
    EXPECT_FALSE(tablet.perDoseMl);
    EXPECT_FALSE(tablet.dailyMl);
    EXPECT_FALSE(tablet.capped);

    const PediatricDoseResult syrup = computePediatricDose({.weightKg = 12.5,
                                                            .doseMgPerKg = 15,
                                                            .doseType = DoseType::perDose,
                                                            .timesPerDay = 3,
                                                            .form = DrugForm::liquid,
                                                            .concentrationMg = 250,
                                                            .concentrationMl = 5});
    // 250 mg in 5 mL is 50 mg/mL: 187.5 / 50 = 3.75 mL, and 562.5 / 50 = 11.25 mL. The stored
    // values keep full precision; the texts below round to one decimal.
    EXPECT_DOUBLE_EQ(*syrup.perDoseMl, 3.75);
    EXPECT_DOUBLE_EQ(*syrup.dailyMl, 11.25);
    EXPECT_EQ(formatMl(*syrup.perDoseMl), QStringLiteral("3.8 mL"));
    EXPECT_EQ(formatMl(*syrup.dailyMl), QStringLiteral("11.3 mL"));

    // Here the mg/kg figure is for the whole day, so the daily amount comes first, 10 x 60 = 600
    // mg, and is divided by the four doses.
    const PediatricDoseResult perDay = computePediatricDose(
        {.weightKg = 10, .doseMgPerKg = 60, .doseType = DoseType::perDay, .timesPerDay = 4, .form = DrugForm::solid});
    EXPECT_DOUBLE_EQ(perDay.dailyMg, 600);
    EXPECT_DOUBLE_EQ(perDay.perDoseMg, 150);
    // The text carries the type name as well as the value, so renaming either would change it.
    EXPECT_EQ(toString(DoseType::perDay), QStringLiteral("DoseType.perDay"));
    EXPECT_EQ(toString(DrugForm::liquid), QStringLiteral("DrugForm.liquid"));
}

TEST(PediatricDose, CapAppliesOnlyAboveTheMaximumAndVolumesFollowIt)
{
    // 40 x 15 x 4 = 2400 mg is above the 2000 mg allowed, so the day is cut to 2000 and each dose
    // becomes 2000 / 4 = 500 mg.
    const PediatricDoseResult capped = computePediatricDose({.weightKg = 40,
                                                             .doseMgPerKg = 15,
                                                             .doseType = DoseType::perDose,
                                                             .timesPerDay = 4,
                                                             .form = DrugForm::liquid,
                                                             .concentrationMg = 250,
                                                             .concentrationMl = 5,
                                                             .maxDailyMg = 2000});
    EXPECT_TRUE(capped.capped);
    // The amount before the cut is kept beside the capped one, so a caller can still tell how far
    // it was exceeded.
    EXPECT_DOUBLE_EQ(capped.uncappedDailyMg, 2400);
    EXPECT_DOUBLE_EQ(capped.dailyMg, 2000);
    EXPECT_DOUBLE_EQ(capped.perDoseMg, 500);
    // Volumes follow the capped dose: 500 mg at 50 mg/mL is 10 mL. Worked out from the uncapped
    // 600 mg it would be 12 mL.
    EXPECT_DOUBLE_EQ(*capped.perDoseMl, 10);
    EXPECT_DOUBLE_EQ(*capped.dailyMl, 40);
    EXPECT_EQ(*capped.maxDailyMg, 2000);

    // A daily amount equal to the maximum is allowed and does not set the flag.
    const PediatricDoseResult equal = computePediatricDose({.weightKg = 40,
                                                            .doseMgPerKg = 15,
                                                            .doseType = DoseType::perDose,
                                                            .timesPerDay = 4,
                                                            .form = DrugForm::solid,
                                                            .maxDailyMg = 2400});
    EXPECT_FALSE(equal.capped);
    EXPECT_DOUBLE_EQ(equal.dailyMg, 2400);
    EXPECT_DOUBLE_EQ(equal.perDoseMg, 600);
}

TEST(PediatricDose, RefusesBadArgumentsWithTheirMessages)
{
    // NaN fails every ordered comparison, so a check written as "refuse when <= 0" would let it
    // through. The table has it as weight and as concentration.
    const double nan = std::nan("");
    // A valid input that the loop at the end varies in one field only.
    const PediatricDoseInput ok{
        .weightKg = 10, .doseMgPerKg = 10, .doseType = DoseType::perDose, .timesPerDay = 2, .form = DrugForm::solid};
    // Each row breaks a single argument, so its message names the cause without depending on the
    // order of the checks. A maximum of 0 is refused, which differs from giving none, and a liquid
    // needs both halves of its concentration.
    const struct {
        PediatricDoseInput input;
        const char* message;
    } cases[] = {
        {{.weightKg = 0, .doseMgPerKg = 10, .doseType = DoseType::perDose, .timesPerDay = 2, .form = DrugForm::solid},
         "Kilo 0'dan büyük olmalıdır."},
        {{.weightKg = nan, .doseMgPerKg = 10, .doseType = DoseType::perDose, .timesPerDay = 2, .form = DrugForm::solid},
         "Kilo 0'dan büyük olmalıdır."},
        {{.weightKg = 10, .doseMgPerKg = -1, .doseType = DoseType::perDose, .timesPerDay = 2, .form = DrugForm::solid},
         "Doz (mg/kg) 0'dan büyük olmalıdır."},
        {{.weightKg = 10, .doseMgPerKg = 10, .doseType = DoseType::perDose, .timesPerDay = 5, .form = DrugForm::solid},
         "Geçersiz kullanım sıklığı: 5"},
        {{.weightKg = 10,
          .doseMgPerKg = 10,
          .doseType = DoseType::perDose,
          .timesPerDay = 2,
          .form = DrugForm::solid,
          .maxDailyMg = 0},
         "Maksimum günlük doz 0'dan büyük olmalıdır."},
        {{.weightKg = 10,
          .doseMgPerKg = 10,
          .doseType = DoseType::perDose,
          .timesPerDay = 2,
          .form = DrugForm::liquid,
          .concentrationMg = 250},
         "Sıvı konsantrasyonundaki mg ve mL değerleri 0'dan büyük olmalıdır."},
        {{.weightKg = 10,
          .doseMgPerKg = 10,
          .doseType = DoseType::perDose,
          .timesPerDay = 2,
          .form = DrugForm::liquid,
          .concentrationMg = nan,
          .concentrationMl = 5},
         "Sıvı konsantrasyonundaki mg ve mL değerleri 0'dan büyük olmalıdır."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            computePediatricDose(c.input);
            // Reached only when no exception was thrown; without it an accepted bad input would
            // pass the test unseen.
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    // The counterpart of the refused 5: each frequency on offer must be accepted, so the list and
    // the check cannot drift apart.
    for (int n : kPediatricFrequencies) {
        PediatricDoseInput input = ok;
        input.timesPerDay = n;
        EXPECT_NO_THROW(computePediatricDose(input)) << n;
    }
}

TEST(PediatricDose, NumberTexts)
{
    // Trailing zeros and a bare decimal point are dropped, but the zeros of a whole number such as
    // 2400 must stay.
    EXPECT_EQ(formatDoseNumber(187.5), QStringLiteral("187.5"));
    EXPECT_EQ(formatDoseNumber(15), QStringLiteral("15"));
    EXPECT_EQ(formatDoseNumber(2400), QStringLiteral("2400"));
    // Two decimals are the default, and a half goes up: 0.125 becomes 0.13, and with one decimal
    // 11.25 becomes 11.3.
    EXPECT_EQ(formatDoseNumber(0.125), QStringLiteral("0.13"));
    EXPECT_EQ(formatDoseNumber(11.25, 1), QStringLiteral("11.3"));
    EXPECT_EQ(formatDoseNumber(12.5), QStringLiteral("12.5"));
    // Milligrams get two decimals below 10 and one from there on: 7.456 gives 7.46, while 10.04
    // gives 10. 9.999 still belongs to the two-decimal range and rounds up to 10 without trailing
    // zeros.
    EXPECT_EQ(formatMg(7.456), QStringLiteral("7.46 mg"));
    EXPECT_EQ(formatMg(9.999), QStringLiteral("10 mg"));
    EXPECT_EQ(formatMg(10.04), QStringLiteral("10 mg"));
    EXPECT_EQ(formatMg(562.5), QStringLiteral("562.5 mg"));
    // For millilitres the change comes at 1 instead of 10: 0.375 keeps two decimals as 0.38, while
    // 1.05 is cut to one and becomes 1.1.
    EXPECT_EQ(formatMl(0.375), QStringLiteral("0.38 mL"));
    EXPECT_EQ(formatMl(1.05), QStringLiteral("1.1 mL"));
    EXPECT_EQ(formatMl(0.999), QStringLiteral("1 mL"));
}
