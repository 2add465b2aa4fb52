// The net-profit, cash and credit tables.
#include "analytics/pharmacy_profit.h"
#include "analytics/pharmacy_trends.h"
#include "analytics/profit_cash_tables.h"
#include "analytics_fixture.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// U+2212, the typographic minus, used in the "Giderler" label and for negative credit changes. The
// net profit amount further down has a plain hyphen, so the two must not be swapped in the
// expected texts.
const QString kProfitMinus(QChar(0x2212));

QStringList titles(const AnalysisSort& sort)
{
    QStringList out;
    for (const AnalysisRow& r : sort.rows)
        out << r.title;
    return out;
}

} // namespace

// With no expenses recorded, a net profit would only repeat the gross profit, so the table stops
// there and the note says why.
TEST(ProfitTablesTest, WithoutExpensesOnlySalesProfitAndTheReceivable)
{
    NetProfit p;
    p.netSales = 1000;
    p.grossProfit = 250;
    p.months = 12;
    auto tabs = profitTabs(p);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].title, QStringLiteral("Net kâr"));
    ASSERT_EQ(tabs[0].sorts.size(), 1u);
    EXPECT_EQ(tabs[0].sorts[0].label, QStringLiteral("Hesap"));
    EXPECT_TRUE(tabs[0].note->startsWith(QStringLiteral("Bu dönem için Masraf İşlemleri'nde gider kaydı yok")));
    EXPECT_EQ(titles(tabs[0].sorts[0]), (QStringList{"Net satış", QStringLiteral("Brüt kâr")}));
    EXPECT_EQ(tabs[0].sorts[0].rows[1].subtitle, QStringLiteral("kâr oranı %25,0"));

    // The receivable adds one row at the end and leaves the rows before it alone. While it was
    // unset there was no such row, not even one with 0 TL.
    p.sgkReceivable = 4321;
    tabs = profitTabs(p);
    EXPECT_EQ(titles(tabs[0].sorts[0]),
              (QStringList{"Net satış", QStringLiteral("Brüt kâr"), "SGK'dan bekleyen alacak"}));
    EXPECT_EQ(tabs[0].sorts[0].rows[2].value, QStringLiteral("4.321 TL"));
}

TEST(ProfitTablesTest, ExpensesNetProfitAndBreakEven)
{
    NetProfit p;
    p.netSales = 120000;
    p.grossProfit = 24000;
    p.expenses = 30000;
    p.months = 12;
    p.expenseLines = {{QStringLiteral("Kira"), 20000}, {QStringLiteral("Kategorisiz"), 10000}};
    // The rows are held by value because profitTabs returns a temporary; a reference to its inner
    // vector would dangle after this statement.
    const auto rows = profitTabs(p)[0].sorts[0].rows;
    // The full order is checked here because the lines below address rows by index. Expense lines
    // are indented under their total.
    EXPECT_EQ(titles(profitTabs(p)[0].sorts[0]),
              (QStringList{"Net satış", QStringLiteral("Brüt kâr"), kProfitMinus + " Giderler", "    Kira",
                           "    Kategorisiz", QStringLiteral("= Net kâr"), "Aylık ortalama ciro",
                           QStringLiteral("Başabaş aylık ciro"), QStringLiteral("Güvenlik payı")}));
    // 30 000 of expenses over 12 months.
    EXPECT_EQ(rows[2].subtitle, QStringLiteral("ayda ortalama 2.500 TL"));
    // An expense line's bar is its part of all expenses, so Kira gets 20 000 / 30 000.
    EXPECT_DOUBLE_EQ(*rows[3].bar, 20000.0 / 30000);
    // 24 000 - 30 000 = -6 000, which is -5 % of the 120 000 net sales. A loss sets the warning.
    EXPECT_EQ(rows[5].value, QStringLiteral("-6.000 TL"));
    EXPECT_EQ(rows[5].subtitle, QStringLiteral("net kâr oranı %-5,0"));
    EXPECT_TRUE(rows[5].warn);
    // 120 000 over 12 months, the figure the break-even takings are compared with.
    EXPECT_EQ(rows[6].value, QStringLiteral("10.000 TL"));
    EXPECT_EQ(rows[7].value, QStringLiteral("12.500 TL")); // 2 500 a month at a 20 % margin
    EXPECT_TRUE(rows[7].warn);
    // The safety margin is measured against the actual takings: (10 000 - 12 500) / 10 000 = -25
    // %. Below zero the subtitle changes and the row warns.
    EXPECT_EQ(rows[8].subtitle, QStringLiteral("ciro başabaşın altında"));
    EXPECT_EQ(rows[8].value, QStringLiteral("%-25,0"));
    EXPECT_TRUE(rows[8].warn);

    // Without a period: no monthly figures at all.
    p.months = 0;
    // A period of 0 months cannot serve as a divisor, so the average disappears from the subtitle
    // and the monthly rows are dropped.
    const auto noPeriod = profitTabs(p)[0].sorts[0];
    EXPECT_EQ(noPeriod.rows[2].subtitle, QString());
    EXPECT_FALSE(titles(noPeriod).contains("Aylık ortalama ciro"));
    EXPECT_FALSE(titles(noPeriod).contains(QStringLiteral("Başabaş aylık ciro")));
}

TEST(CashTablesTest, MonthsAndYearsNewestFirst)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    // After the empty code come receipts, takings, cash and card. Cash and card may add up to less
    // than the takings, and these rows test how that remainder is shown.
    data.facts[PharmacyDataKind::salesDaily] = {fact("2023-12-02", "P", "", 10, 500, 250, 250),
                                                fact("2024-01-02", "P", "", 12, 1000.40, 700, 300),
                                                fact("2024-02-02", "P", "", 3, 1002, 700, 300)};
    const PharmacyAnalysis a(data, {});
    const PharmacyTrends t(a);
    const auto tabs = cashTabs(t);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].title, QStringLiteral("Aylar"));
    EXPECT_FALSE(tabs[1].note);
    const auto& months = tabs[0].sorts[0].rows;
    EXPECT_EQ(titles(tabs[0].sorts[0]), (QStringList{"Şubat 2024", "Ocak 2024", QStringLiteral("Aralık 2023")}));
    // The remainder is 1 002 - 700 - 300 = 2 TL. The card share is 300 of the 1 000 paid in cash
    // or by card; over the full takings it would read 29,9 %.
    EXPECT_EQ(months[0].subtitle, QStringLiteral("nakit 700 TL · kart 300 TL (kart payı %30,0) · diğer 2 TL · 3 fiş"));
    // Here only 0.40 TL remains, too little to show as "diğer".
    EXPECT_EQ(months[1].subtitle, QStringLiteral("nakit 700 TL · kart 300 TL (kart payı %30,0) · 12 fiş"));
    EXPECT_DOUBLE_EQ(*months[0].bar, 1.0);
    EXPECT_EQ(titles(tabs[1].sorts[0]), (QStringList{"2024", "2023"}));
    // 1 000.40 + 1 002 = 2 002.40, rounded after summing.
    EXPECT_EQ(tabs[1].sorts[0].rows[0].value, QStringLiteral("2.002 TL"));
}

TEST(CreditTablesTest, TheOpenBalanceChange)
{
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    // The numbers are the amount given, the amount collected, and the slip count of each.
    data.facts[PharmacyDataKind::credit] = {fact("2024-01", "", "", 500, 800, 3, 4),
                                            fact("2024-02", "", "", 800, 500, 1, 2),
                                            fact("2024-03", "", "", 200, 200, 1, 1)};
    const PharmacyAnalysis a(data, {});
    const auto tabs = creditTabs(PharmacyTrends(a));
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[1].title, QStringLiteral("Veresiye (yıllar)"));
    EXPECT_EQ(tabs[0].note, tabs[1].note);
    const auto& rows = tabs[0].sorts[0].rows; // March, February, January
    // The change is given minus collected. Zero takes a plus sign and no warning; only a growing
    // balance warns, as in February with 800 - 500 = +300.
    EXPECT_EQ(rows[0].value, QStringLiteral("+0 TL"));
    EXPECT_FALSE(rows[0].warn);
    EXPECT_EQ(rows[1].value, QStringLiteral("+300 TL"));
    EXPECT_TRUE(rows[1].warn);
    EXPECT_EQ(rows[2].value, kProfitMinus + QStringLiteral("300 TL"));
    EXPECT_FALSE(rows[2].warn);
    EXPECT_EQ(rows[2].subtitle, QStringLiteral("verilen 500 TL (3 fiş) · tahsil edilen 800 TL (4 fiş)"));
    // The bar follows the money moved and not the change: January's 800 TL sets the scale, and
    // March, with a change of 0, still gets 200 / 800 = 0.25.
    EXPECT_DOUBLE_EQ(*rows[2].bar, 1.0);
    EXPECT_DOUBLE_EQ(*rows[0].bar, 0.25);
}
