/*
 * Checks the age in years, months and days between two dates, along with its totals and the month
 * arithmetic for dates whose day is absent from the target month. The table sets calendar results
 * beside plain day counts, since a month may last 28 to 31 days. A measurement before the birth
 * must raise an ArgumentError.
 */
#include "calculators/clinical_age.h"
#include "core/app_errors.h"

#include <gtest/gtest.h>

using namespace rudo;

TEST(ClinicalAge, CalendarAgeAcrossShortMonthsAndLeapDays)
{
    // A month is complete once the clamped birthday is reached: 31 January to 29 February counts
    // as one month, while 15 December to 14 January is still 30 days.
    const struct {
        QDate birth;
        QDate measurement;
        const char* text;
        int totalMonths;
        qint64 totalDays;
    } cases[] = {
        {QDate(2024, 1, 31), QDate(2024, 2, 29), "0 Yıl, 1 Ay, 0 Gün", 1, 29},
        {QDate(2023, 1, 31), QDate(2023, 2, 28), "0 Yıl, 1 Ay, 0 Gün", 1, 28},
        // The month is anchored on 28 February.
        {QDate(2023, 1, 31), QDate(2023, 3, 1), "0 Yıl, 1 Ay, 1 Gün", 1, 29},
        {QDate(2020, 2, 29), QDate(2021, 2, 28), "1 Yıl, 0 Ay, 0 Gün", 12, 365},
        {QDate(2020, 2, 29), QDate(2021, 3, 1), "1 Yıl, 0 Ay, 1 Gün", 12, 366},
        {QDate(2023, 12, 15), QDate(2024, 1, 14), "0 Yıl, 0 Ay, 30 Gün", 0, 30},
        {QDate(2024, 5, 5), QDate(2024, 5, 5), "0 Yıl, 0 Ay, 0 Gün", 0, 0},
        {QDate(2005, 6, 15), QDate(2024, 6, 15), "19 Yıl, 0 Ay, 0 Gün", 228, 6940},
        {QDate(2005, 6, 15), QDate(2024, 7, 15), "19 Yıl, 1 Ay, 0 Gün", 229, 6970},
        {QDate(2024, 1, 1), QDate(2024, 7, 9), "0 Yıl, 6 Ay, 8 Gün", 6, 190},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.birth.toString(Qt::ISODate).toStdString() + " → "
                     + c.measurement.toString(Qt::ISODate).toStdString());
        const ClinicalAge age = calculateClinicalAge(c.birth, c.measurement);
        EXPECT_EQ(age.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(age.totalMonths, c.totalMonths);
        // The split and the total must agree, as in 19 × 12 + 1 = 229.
        EXPECT_EQ(age.years * 12 + age.months, age.totalMonths);
        EXPECT_EQ(age.totalDays, c.totalDays);
    }
}

TEST(ClinicalAge, MeasurementBeforeBirthIsRefused)
{
    try {
        calculateClinicalAge(QDate(2024, 3, 2), QDate(2024, 3, 1));
        // Without this line a call that returns normally would let the test pass.
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ölçüm tarihi doğum tarihinden önce olamaz."));
    }
}

TEST(ClinicalAge, MonthArithmeticClampsToTheTargetMonth)
{
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2023, 2), 28);
    // 1900 is divisible by 100 but not by 400, so it is no leap year; 2000 is one.
    EXPECT_EQ(daysInMonth(1900, 2), 28);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
    EXPECT_EQ(daysInMonth(2023, 12), 31);
    EXPECT_EQ(daysInMonth(2023, 4), 30);
    EXPECT_EQ(addMonthsClamped(QDate(2024, 1, 31), 1), QDate(2024, 2, 29));
    EXPECT_EQ(addMonthsClamped(QDate(2023, 1, 31), 1), QDate(2023, 2, 28));
    // 30 November plus three months crosses the year and would be 30 February, so it falls back to
    // the 29th.
    EXPECT_EQ(addMonthsClamped(QDate(2023, 11, 30), 3), QDate(2024, 2, 29));
    EXPECT_EQ(addMonthsClamped(QDate(2023, 12, 15), 0), QDate(2023, 12, 15));
    EXPECT_EQ(addMonthsClamped(QDate(2023, 12, 15), 13), QDate(2025, 1, 15));
}
