// The personal net worth: its lines, totals, net value and debt ratio.
#include "finance/credit_card.h"
#include "finance/investment.h"
#include "finance/loan.h"
#include "finance/net_worth.h"
#include "office/vehicle.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Feeds hand-built cards, investments, loans and vehicles to computeNetWorth and compares the
// resulting lines, totals and ratio. The arguments go in that order, followed by an optional
// business position; an empty {} fits any of the lists, so a misplaced one still compiles. No box
// or clock is involved, so the tests are independent of each other.
Investment worthAsset(InvestmentKind kind, std::optional<double> purchase, std::optional<double> current,
                      bool included = true)
{
    Investment i;
    i.kind = kind;
    i.purchaseAmount = purchase;
    i.currentAmount = current;
    i.includeInNetWorth = included;
    return i;
}

// Splits the principal evenly, without interest, and marks the first `paid` installments as paid.
// loan(100000, 50, 100) makes 100 installments of 1000 and leaves 50000 owing.
Loan loan(double principal, int paid, int count, bool business = false)
{
    Loan l;
    l.principalAmount = principal;
    l.isBusiness = business;
    for (int k = 1; k <= count; ++k) {
        LoanInstallment i;
        i.index = k;
        i.principalPortion = principal / count;
        i.amount = i.principalPortion;
        i.isPaid = k <= paid;
        l.installments.push_back(i);
    }
    return l;
}

CreditCard card(std::optional<double> amount, bool included, bool business = false)
{
    CreditCard c;
    c.statementAmount = amount;
    c.includeInTotal = included;
    c.isBusiness = business;
    return c;
}

Vehicle vehicle(std::optional<double> value)
{
    Vehicle v;
    v.currentValue = value;
    return v;
}

// Turns each line into "label=amount", so one comparison checks text, order and value.
// QString::number keeps six significant digits: 400000 prints in full, but 1000000 would become
// "1e+06".
QStringList labels(const std::vector<NetWorthLine>& lines)
{
    QStringList out;
    for (const NetWorthLine& l : lines)
        out << l.label + QLatin1Char('=') + QString::number(l.amount);
    return out;
}

} // namespace

TEST(NetWorth, EmptyAndOneSided)
{
    const NetWorth none = computeNetWorth({}, {}, {}, {});
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.totalAssets, 0);
    EXPECT_EQ(none.totalDebts, 0);
    EXPECT_EQ(none.net(), 0);
    EXPECT_FALSE(none.debtRatio());

    const NetWorth debts = computeNetWorth({card(3000, true)}, {}, {loan(12000, 0, 12)}, {});
    EXPECT_FALSE(debts.isEmpty());
    EXPECT_EQ(labels(debts.debts), QStringList({"Banka kredileri=12000", "Kredi kartları=3000"}));
    EXPECT_EQ(debts.net(), -15000);
    // The ratio divides by the assets, so with none it is empty, however large the debts are.
    EXPECT_FALSE(debts.debtRatio());

    const NetWorth both = computeNetWorth({}, {worthAsset(InvestmentKind::tasinmaz, std::nullopt, 200000)},
                                          {loan(100000, 50, 100)}, {});
    EXPECT_EQ(both.net(), 150000);
    // The ratio is a percentage: 50000 still owed against 200000 of assets gives 25.
    EXPECT_DOUBLE_EQ(*both.debtRatio(), 25);
}

TEST(NetWorth, AssetLinesInKindOrder)
{
    const std::vector<Investment> investments{
        worthAsset(InvestmentKind::diger, 10, std::nullopt),
        worthAsset(InvestmentKind::mevduat, 1, 10000),
        worthAsset(InvestmentKind::mevduat, 5000, std::nullopt),
        worthAsset(InvestmentKind::altin, 999, 999, false), // excluded: no line even as the only gold
        worthAsset(InvestmentKind::arac, std::nullopt, 400000),
        worthAsset(InvestmentKind::hisse, std::nullopt, std::nullopt), // value 0: no line
        worthAsset(InvestmentKind::tasinmaz, std::nullopt, -50),       // a negative sum still gives a line
    };
    const NetWorth w = computeNetWorth({}, investments, {}, {vehicle(300000), vehicle(std::nullopt)});
    // Deposits merge into one line, 10000 + 5000, where the current amount beats the purchase
    // amount of 1. Vehicle records get their own line after the investment kinds, apart from the
    // "Araç" kind, and the one without a value adds nothing.
    EXPECT_EQ(labels(w.assets),
              QStringList({"Taşınmaz=-50", "Mevduat=15000", "Araç=400000", "Diğer=10", "Araçlar=300000"}));
    EXPECT_EQ(w.totalAssets, 714960);
}

TEST(NetWorth, BusinessPositionAndWhatDoesNotCount)
{
    // None of these may give a debt line: a repaid loan, a business loan, a loan without
    // installments, an excluded card, a card without a statement amount and a business card.
    const std::vector<Loan> loans{loan(9000, 3, 3), loan(50000, 0, 10, true), Loan{}};
    const std::vector<CreditCard> cards{card(2000, false), card(std::nullopt, true), card(7000, true, true)};
    const NetWorth negative = computeNetWorth(cards, {}, loans, {}, -12000);
    EXPECT_TRUE(negative.assets.empty());
    // A negative position becomes a debt with its sign turned; a positive one is an asset, and 0
    // gives no line.
    EXPECT_EQ(labels(negative.debts), QStringList({"Eczane net pozisyonu=12000"}));
    const NetWorth positive = computeNetWorth({}, {}, {}, {}, 8000);
    EXPECT_EQ(labels(positive.assets), QStringList({"Eczane net pozisyonu=8000"}));
    EXPECT_TRUE(positive.debts.empty());
    EXPECT_TRUE(computeNetWorth({}, {}, {}, {}, 0).isEmpty());
}
