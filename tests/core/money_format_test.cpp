/*
 * Checks money text in the Turkish form, dots between thousands and a comma before the cents, in
 * both directions. Whole cents and doubles are turned into text, and the parser gives a double or
 * nothing. The last loop ties the two together by parsing what the cents formatter wrote.
 */
#include "common/utf8_text.h"
#include "core/money_format.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace rudo;

namespace {} // namespace

TEST(MoneyFormatTest, FromCentsGroupsThousands)
{
    // The smallest qint64 has no positive counterpart, so negating it to get at the digits would
    // overflow; its row demands all nineteen digits.
    const struct {
        qint64 in;
        const char* out;
    } cases[] = {
        {0, "0,00"},
        {5, "0,05"},
        {99, "0,99"},
        {-5, "-0,05"},
        {-1500, "-15,00"},
        {123456, "1.234,56"},
        {100000, "1.000,00"},
        {10000000, "100.000,00"},
        {100000000, "1.000.000,00"},
        {99999999, "999.999,99"},
        {999999999999999, "9.999.999.999.999,99"},
        {std::numeric_limits<qint64>::min(), "-92.233.720.368.547.758,08"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMoneyFromCents(c.in), q(c.out)) << c.in;
}

TEST(MoneyFormatTest, DisplayRoundsHalvesAwayFromZero)
{
    // 0.125 is exact in binary and so a true half: 12.5 cents becomes 13, and -13 on the negative
    // side.
    EXPECT_EQ(formatMoneyDisplay(0.125), q("0,13 TL"));
    EXPECT_EQ(formatMoneyDisplay(-0.125), q("-0,13 TL"));
    EXPECT_EQ(formatMoneyDisplay(0.004), q("0,00 TL"));
    EXPECT_EQ(formatMoneyDisplay(-0.004), q("0,00 TL")); // no "-0,00"
    EXPECT_EQ(formatMoneyDisplay(1234.5), q("1.234,50 TL"));
    EXPECT_EQ(formatMoneyDisplay(1234.5, QString()), q("1.234,50"));
    EXPECT_EQ(formatMoneyDisplay(7, q(" ₺")), q("7,00 ₺"));
    // A broken amount must not crash a list that shows it.
    EXPECT_EQ(formatMoneyDisplay(std::nan("")), q("0,00 TL"));
    // Far more cents than a qint64 can hold, so a plain conversion would be undefined; the test
    // asks for some text, not for a particular one.
    EXPECT_FALSE(formatMoneyDisplay(1e300).isEmpty());
}

TEST(MoneyFormatTest, ParseTurkishMoney)
{
    EXPECT_EQ(parseTurkishMoney(q("1.234,56")), 1234.56);
    EXPECT_EQ(parseTurkishMoney(q("12,5")), 12.5);
    EXPECT_EQ(parseTurkishMoney(q("12.5")), 125.0); // the dot is always a group separator
    EXPECT_EQ(parseTurkishMoney(q("  -1.234,50 ")), -1234.5);
    EXPECT_EQ(parseTurkishMoney(q("0,00")), 0.0);
    EXPECT_EQ(parseTurkishMoney(q("9.999.999.999.999,99")), 9999999999999.99);
    for (const char* bad : {"", "   ", "abc", "12,5 TL", "1,2,3", "-", "nan", "inf", "1e999"})
        EXPECT_EQ(parseTurkishMoney(q(bad)), std::nullopt) << bad;
    // Every shown amount reads back as itself.
    for (qint64 k : {0LL, 1LL, 99LL, 123456LL, -1500LL, 999999999999999LL})
        EXPECT_EQ(parseTurkishMoney(formatMoneyFromCents(k)), double(k) / 100.0) << k;
}
