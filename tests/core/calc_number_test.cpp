/*
 * Checks how calculator numbers are read, written and rounded, and how laboratory values change
 * units. Reading gives no value for anything but one whole finite number. The two ways of writing
 * differ in purpose: one gives the shortest text that reads back to the same double, the other a
 * fixed count of decimals. Rounding to a number must agree with the fixed text.
 */
#include "core/calc_number.h"
#include "core/lab_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rudo;

TEST(CalcNumberTest, ReadsACommaOrAPointAndOnlyWholeFiniteNumbers)
{
    // Space around the number is dropped, but space inside it is refused. Comma and point both
    // mark decimals and never group thousands, so "1.000,5" has no value. "1e400" has the right
    // form but overflows a double, and is refused as well.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {" 96 ", 96.0},
        {"1,5", 1.5},
        {"1.5", 1.5},
        {"-5", -5.0},
        {"1e3", 1000.0},
        {"+2", 2.0},
        {"0,25", 0.25},
        {"\t7\n", 7.0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"NaN", std::nullopt},
        {"nan", std::nullopt},
        {"Infinity", std::nullopt},
        {"-Infinity", std::nullopt},
        {"inf", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.000,5", std::nullopt},
        {"12abc", std::nullopt},
        {"1e", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"1e400", std::nullopt},
        {"0x10", std::nullopt},
        {"1 000", std::nullopt},
        {"+", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseCalcNumber(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(CalcNumberTest, ShortestDecimalReadsBackAndAlwaysHasAFraction)
{
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {20, "20.0"},        {60.5, "60.5"},
        {151, "151.0"},      {0.25, "0.25"},
        {90, "90.0"},        {-5, "-5.0"},
        {0.1, "0.1"},        {1e21, "1000000000000000000000.0"},
        {1e-7, "0.0000001"}, {1.0 / 3, "0.3333333333333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shortestDecimal(c.x), QString::fromLatin1(c.text));
    }
    // These are hard cases for a round trip: a sum that is not exactly 0.3, a quotient without a
    // short decimal, and the largest and smallest positive doubles. The comparison is exact, so a
    // single lost digit fails.
    for (double x : {0.1 + 0.2, 106 / 88.4, std::numeric_limits<double>::max(), 5e-324}) {
        const QString text = shortestDecimal(x);
        EXPECT_EQ(parseCalcNumber(text), x) << text.toStdString();
    }
}

TEST(CalcNumberTest, FixedDecimalsRoundsHalvesAwayFromZeroOnTheExactDouble)
{
    // A tie exists only where the double holds the half exactly: 2.125 does and goes to 2.13, but
    // 2.675 is stored slightly lower and goes to 2.67. A negative value that rounds to zero loses
    // its minus sign.
    const struct {
        double x;
        int k;
        const char* text;
    } cases[] = {
        {11.25, 1, "11.3"},
        {0.125, 2, "0.13"},
        {3.75, 1, "3.8"},
        {2.125, 2, "2.13"},
        {-2.125, 2, "-2.13"},
        {0.0, 2, "0.00"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {99.96, 1, "100.0"},
        {9.995, 2, "9.99"}, // 9.995 is stored just below
        {2.675, 2, "2.67"},
        {1.005, 2, "1.00"}, // and so are these
        {1.2, 3, "1.200"},
        {-0.001, 2, "0.00"},
        {-0.0, 1, "0.0"},
        {0.5, 0, "1"},
        {1234567.891, 2, "1234567.89"},
        {1e-300, 2, "0.00"},
        {0.1, 20, "0.10000000000000000555"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fixedDecimals(c.x, c.k), QString::fromLatin1(c.text));
    }
}

TEST(CalcNumberTest, RoundHalfAwayGivesTheDoubleOfTheWrittenDigits)
{
    EXPECT_EQ(roundHalfAway(11.25, 1), 11.3);
    EXPECT_EQ(roundHalfAway(-2.125, 2), -2.13);
    EXPECT_EQ(roundHalfAway(2.675, 2), 2.67);
    EXPECT_EQ(roundHalfAway(24.95, 1), 24.9); // 24.95 is stored just below
    // Rounding happens in one step; going through one decimal first could give 18.5 and then 19.
    EXPECT_EQ(roundHalfAway(18.45, 0), 18.0);
    EXPECT_EQ(roundHalfAway(0.5, 0), 1.0);
}

TEST(LabUnitsTest, UnitsAndFactorsTurnSiValuesIntoConventionalOnes)
{
    EXPECT_EQ(labConventionalUnit(LabAnalyte::creatinine), QStringLiteral("mg/dL"));
    EXPECT_EQ(labSiUnit(LabAnalyte::creatinine), QStringLiteral("µmol/L"));
    EXPECT_EQ(labUnit(LabAnalyte::bilirubin, true), QStringLiteral("µmol/L"));
    EXPECT_EQ(labUnit(LabAnalyte::albumin, false), QStringLiteral("g/dL"));
    EXPECT_EQ(labSiUnit(LabAnalyte::albumin), QStringLiteral("g/L"));
    EXPECT_EQ(labSiFactor(LabAnalyte::bilirubin), 17.1);
    // 106 µmol/L divided by 88.4 is about 1.199 mg/dL.
    EXPECT_NEAR(labToConventional(LabAnalyte::creatinine, 106, true), 1.199, 0.0005);
    EXPECT_EQ(labToConventional(LabAnalyte::albumin, 40, true), 4.0);
    // The flag says whether the value is in SI units; without it the value is already conventional
    // and comes back unchanged.
    EXPECT_EQ(labToConventional(LabAnalyte::creatinine, 1.2, false), 1.2);
}
