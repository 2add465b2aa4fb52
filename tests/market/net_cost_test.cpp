/*
 * Tests the purchase cost arithmetic from the inside out: parseMf turns the text a+b into two
 * counts, validatePurchaseCondition names the first rule a condition breaks, netUnitCost turns a
 * valid condition into a cost, and compareNetCosts ranks several. The last two throw ArgumentError
 * with the validator's message, so the Turkish texts expected here must match it letter for
 * letter. Conditions are written as bare braces in the order price, paid count, free count,
 * discount percent, term in days.
 */
#include "core/app_errors.h"
#include "market/net_cost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rudo {
namespace {

using Pair = std::pair<qint64, qint64>;

TEST(NetCost, ParseMfReadsAPlusBAndNothingElse)
{
    // Blank text means no free goods and gives 1+0, which leaves the price unchanged, while
    // malformed text gives nullopt. Whitespace is dropped even inside a number, so "1\t0" reads as
    // 10. Thirty nines do not fit into a qint64, so either side that long is refused rather than
    // wrapped.
    const struct {
        QString text;
        std::optional<Pair> result;
    } cases[] = {
        {QString(), Pair{1, 0}},
        {QStringLiteral("   "), Pair{1, 0}},
        {QStringLiteral("10 + 3"), Pair{10, 3}},
        {QStringLiteral(" 1\t0+ 3 "), Pair{10, 3}},
        {QStringLiteral("10+0"), Pair{10, 0}},
        {QStringLiteral("0+3"), Pair{0, 3}}, // the pattern holds; validation refuses it
        {QStringLiteral("007+01"), Pair{7, 1}},
        {QStringLiteral("10-3"), std::nullopt},
        {QStringLiteral("10+"), std::nullopt},
        {QStringLiteral("+3"), std::nullopt},
        {QStringLiteral("10+3+1"), std::nullopt},
        {QStringLiteral("a+b"), std::nullopt},
        {QStringLiteral("10,5+3"), std::nullopt},
        {QStringLiteral("١٠+٣"), std::nullopt}, // digits other than ASCII
        {QString(30, QLatin1Char('9')) + QStringLiteral("+1"), std::nullopt},
        {QStringLiteral("1+") + QString(30, QLatin1Char('9')), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(parseMf(c.text), c.result);
    }
}

TEST(NetCost, ValidationReportsTheFirstBrokenRuleInOrder)
{
    // NaN compares false with every number, so a check that only looks for values below or above
    // the limits would let it pass. The cases hold both the price and the discount to refusing it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString price = QStringLiteral("Birim fiyat 0'dan büyük olmalı.");
    const QString paid = QStringLiteral("Mal fazlasında bedelli adet (a+b'nin a'sı) en az 1 olmalı.");
    const QString free = QStringLiteral("Mal fazlası adedi eksi olamaz.");
    const QString discount = QStringLiteral("İskonto 0 ile 100 arasında olmalı.");
    const QString term = QStringLiteral("Vade eksi olamaz.");
    const struct {
        PurchaseCondition c;
        std::optional<QString> message;
    } cases[] = {
        {{100, 1, 0, 0, 0}, std::nullopt}, {{100, 1, 0, 99.99, 0}, std::nullopt},
        {{0, 1, 0, 0, 0}, price},          {{-1, 0, -1, 100, -1}, price}, // the first rule wins
        {{nan, 1, 0, 0, 0}, price},        {{inf, 1, 0, 0, 0}, price},
        {{100, 0, 3, 0, 0}, paid},         {{100, 1, -1, 0, 0}, free},
        {{100, 1, 0, 100, 0}, discount},   {{100, 1, 0, -0.1, 0}, discount},
        {{100, 1, 0, nan, 0}, discount},   {{100, 1, 0, 0, -1}, term},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.value_or(QStringLiteral("geçerli")).toStdString());
        EXPECT_EQ(validatePurchaseCondition(c.c), c.message);
    }
}

// Worked through: 200 less 10 % is 180. Six boxes arrive for five paid, so 180 * 5 / 6 = 150.
// Sixty days are two months of 30 days at 2 %, so the cost is 150 / 1.04, about 144.23.
TEST(NetCost, NetUnitCostDiscountsSpreadsAndDiscountsTheTerm)
{
    // 200, 5+1, 10 %, 60 days at 2 % a month.
    const PurchaseCondition c{200, 5, 1, 10, 60};
    const NetCostResult withRate = netUnitCost(c, 2.0);
    EXPECT_DOUBLE_EQ(withRate.discountedPrice, 180.0);
    EXPECT_DOUBLE_EQ(withRate.afterFreeGoods, 150.0);
    EXPECT_DOUBLE_EQ(withRate.netCost, 150.0 / 1.04);
    // No rate, a rate of 0, a negative or an infinite one: the term has no effect.
    for (const std::optional<double> rate :
         {std::optional<double>{}, std::optional<double>{0.0}, std::optional<double>{-2.0},
          std::optional<double>{std::numeric_limits<double>::infinity()}})
        EXPECT_DOUBLE_EQ(netUnitCost(c, rate).netCost, 150.0);
    // Huge counts do not overflow.
    const qint64 big = std::numeric_limits<qint64>::max();
    // Adding the two counts as qint64 would overflow. Half of the goods are free, so 10 must come
    // out as 5.
    EXPECT_DOUBLE_EQ(netUnitCost({10, big, big, 0, 0}, std::nullopt).netCost, 5.0);
    try {
        netUnitCost({100, 1, 0, 100, 0}, std::nullopt);
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("İskonto 0 ile 100 arasında olmalı."));
    }
}

TEST(NetCost, CompareFindsTheFirstOfTheLowestAndRaisesForBadInput)
{
    // The second costs 200 * 1 / 2 = 100 and ties with the first; the lower index wins. The third
    // is 20 / 100 = 0.2 dearer.
    const NetCostComparison equal = compareNetCosts({{100, 1, 0, 0, 0}, {200, 1, 1, 0, 0}, {120, 1, 0, 0, 0}},
                                                    std::nullopt);
    EXPECT_EQ(equal.cheapestIndex, 0);
    EXPECT_DOUBLE_EQ(equal.differenceRatio(1), 0.0);
    EXPECT_DOUBLE_EQ(equal.differenceRatio(2), 0.2);

    // 412.5 * 0.925 * 10 / 13 = 293.51, and 90 days at 3.5 % divide it by 1.105, giving 265.62. So
    // 398 is about 49.8 % dearer.
    const NetCostComparison later = compareNetCosts({{398, 1, 0, 0, 0}, {412.5, 10, 3, 7.5, 90}}, 3.5);
    EXPECT_EQ(later.cheapestIndex, 1);
    EXPECT_NEAR(later.results[1].netCost, 265.62, 0.005);
    EXPECT_NEAR(later.differenceRatio(0), 0.498, 0.0005);

    try {
        compareNetCosts({}, std::nullopt);
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("En az bir koşul gerekli."));
    }
    try {
        // Two conditions are invalid; the message belongs to the earlier one, the price of 0.
        compareNetCosts({{100, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {100, 1, 0, 0, -1}}, std::nullopt);
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Birim fiyat 0'dan büyük olmalı."));
    }
}

} // namespace
} // namespace rudo
