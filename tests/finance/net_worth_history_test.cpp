// The net-worth history (month keys, snapshots, the overall change, the stored
// list), the liquidity cushion, the average monthly expense and the pure
// investment analysis.
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "finance/expense.h"
#include "finance/investment_analysis.h"
#include "finance/net_worth_history_repository.h"
#include "finance_test_support.h"
#include "personal/locked_box.h"
#include "storage/safe_decode.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Checks the net-worth history from the bottom up: month keys, then the pure snapshot functions,
// then the repository on an open box, and last the calculations that take plain lists. record() is
// given no date, so tests that depend on the month pin TrClock first, and that clock is shared by
// the whole process. NetWorthHistoryTest opens the box and clears the clock afterwards; tests
// written with plain TEST do their own set-up and clean-up.
QDateTime historyDay(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

class NetWorthHistoryTest : public test::FinanceBoxesTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before the box is opened; the locked-box test below has no fixture
        // and calls BoxStore::init itself at this point.
        FinanceBoxesTest::SetUp();
        BoxStore::openBox(kNetWorthBox);
    }
    void TearDown() override
    {
        // The pinned time would otherwise leak into the next test. GoogleTest runs TearDown even
        // after a failed ASSERT, so it is cleared here and not at the end of each test.
        TrClock::setNow({});
        FinanceBoxesTest::TearDown();
    }
    // Reads the raw record past the repository, so a test can see what was really written. The
    // result of get() is dereferenced, so the key must already hold a value.
    static Record stored() { return *BoxStore::box(kNetWorthBox)->get(NetWorthHistoryRepository::kSnapshotsKey); }
};

// An empty optional means the amount was not entered, which the tests keep apart from an entered
// 0. Untitled assets share the id "id", so give titles where a test has to tell them apart.
Investment asset(InvestmentKind kind, std::optional<double> purchase, std::optional<double> current, QString title = {})
{
    Investment i;
    i.id = title.isEmpty() ? QStringLiteral("id") : title;
    i.title = title;
    i.kind = kind;
    i.purchaseAmount = purchase;
    i.currentAmount = current;
    return i;
}

Expense expense(double amount, const QDateTime& date, bool included = true)
{
    Expense e;
    e.amount = amount;
    e.date = date;
    e.includeInTotal = included;
    return e;
}

} // namespace

TEST(MonthKey, WritesAndReadsTheMonth)
{
    EXPECT_EQ(monthKey(QDate(2025, 3, 7)), QStringLiteral("2025-03"));
    EXPECT_EQ(monthKey(QDate(2024, 12, 1)), QStringLiteral("2024-12"));
    // Reading is more lenient than writing: the unpadded month is accepted, although monthKey pads
    // to two digits.
    EXPECT_EQ(parseMonthKey(QStringLiteral("2025-3")), historyDay(2025, 3, 1));
    EXPECT_EQ(parseMonthKey(QStringLiteral("2025-03")), historyDay(2025, 3, 1));
    // Covers a wrong separator, a third part, an empty part on either side, a hex prefix, an inner
    // space, empty text and a year too large for a 32-bit int.
    for (const char* bad : {"2025/03", "2025-03-01", "2025-", "-03", "2025-0x3", "2025- 3", "", "99999999999-01"})
        EXPECT_THROW(parseMonthKey(QString::fromLatin1(bad)), FormatError) << bad;
}

TEST(NetWorthSnapshots, UpsertKeepsOnePerMonthInOrder)
{
    const std::vector<NetWorthSnapshot> before{{historyDay(2025, 1, 1), 10, 1}, {historyDay(2025, 3, 1), 30, 3}};
    // 17 February 09:00 comes back as 1 February 00:00 and lands between January and March, so
    // March moves to index 2.
    const auto after = upsertSnapshot(before, {historyDay(2025, 2, 17, 9), 20, 2});
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1].month, historyDay(2025, 2, 1));
    EXPECT_EQ(after[2].assets, 30);
    // 31 March falls in the month already held as 1 March, so the entry is replaced and the size
    // stays 3.
    const auto replaced = upsertSnapshot(after, {historyDay(2025, 3, 31), 99, 9});
    ASSERT_EQ(replaced.size(), 3u);
    EXPECT_EQ(replaced[2].assets, 99);
    EXPECT_EQ(before.size(), 2u);
}

TEST(NetWorthSnapshots, OverallChange)
{
    EXPECT_FALSE(overallChange({{historyDay(2025, 1, 1), 100000, 0}}));
    // Only the first and last months matter: net goes from 150000 - 50000 = 100000 to 130000 -
    // 10000 = 120000, a change of 20000 or 20 percent. The middle month, with net 0, has no
    // effect.
    const auto up = overallChange({{historyDay(2025, 1, 1), 150000, 50000},
                                   {historyDay(2025, 2, 1), 1, 1},
                                   {historyDay(2025, 3, 1), 130000, 10000}});
    ASSERT_TRUE(up);
    EXPECT_DOUBLE_EQ(up->change, 20000);
    EXPECT_DOUBLE_EQ(*up->percent, 20);
    EXPECT_EQ(up->fromMonth, historyDay(2025, 1, 1));
    EXPECT_EQ(up->toMonth, historyDay(2025, 3, 1));
    // A percentage needs a positive starting net. From -5000 to 10000 the change is still reported
    // as 15000, but percent stays empty.
    for (const double firstNet : {0.0, -5000.0}) {
        const auto c = overallChange({{historyDay(2025, 1, 1), firstNet, 0}, {historyDay(2025, 2, 1), 10000, 0}});
        ASSERT_TRUE(c);
        EXPECT_DOUBLE_EQ(c->change, 10000 - firstNet);
        EXPECT_FALSE(c->percent);
    }
}

TEST_F(NetWorthHistoryTest, RecordReplacesTheMonthAndAddsTheNext)
{
    const NetWorthHistoryRepository repo;
    EXPECT_TRUE(repo.all().empty());
    TrClock::setNow(historyDay(2025, 3, 7, 10));
    repo.record(100, 10);
    // Same pinned month as the call before, so this overwrites 100 and 10 and does not add a
    // second March entry.
    repo.record(200, 20);
    TrClock::setNow(historyDay(2025, 4, 2, 10));
    const auto list = repo.record(300, 30);
    ASSERT_EQ(list.size(), 2u);
    const auto read = repo.all();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].month, historyDay(2025, 3, 1));
    EXPECT_EQ(read[0].assets, 200);
    EXPECT_EQ(read[0].debts, 20);
    EXPECT_EQ(read[1].month, historyDay(2025, 4, 1));
    // Pins the stored format: a list with the oldest month first, zero-padded keys, and no fields
    // beyond these three.
    const Record expected = Record::parse(R"([{"month":"2025-03","assets":200.0,"debts":20.0},
                                              {"month":"2025-04","assets":300.0,"debts":30.0}])");
    EXPECT_EQ(stored(), expected);
}

TEST_F(NetWorthHistoryTest, UnreadableEntriesAreSkippedCountedAndKept)
{
    const Record bad = Record::parse(R"({"month":"2025/03","assets":1,"debts":0})");
    const Record wrongAmount = Record::parse(R"({"month":"2025-02","assets":"çok","debts":0})");
    Record list = Record::array();
    // Has no debts field, yet it is readable: a missing amount counts as 0, while a text amount
    // makes the entry unreadable.
    list.push_back(Record::parse(R"({"month":"2025-01","assets":5})"));
    list.push_back(bad);
    list.push_back(wrongAmount);
    list.push_back("not a map");
    BoxStore::box(kNetWorthBox)->put(NetWorthHistoryRepository::kSnapshotsKey, list);

    const auto read = NetWorthHistoryRepository().all();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].assets, 5);
    EXPECT_EQ(read[0].debts, 0);
    // The bad month key, the text amount and the bare string count once each; the January entry
    // does not.
    EXPECT_EQ(CorruptRecords::counts().value(kNetWorthBox), 3);

    TrClock::setNow(historyDay(2025, 5, 1));
    NetWorthHistoryRepository().record(7, 1);
    const Record after = stored();
    // Saving writes the readable months first, January and the new May, and then the three
    // unreadable entries unchanged and in their old order: 2 + 3 = 5. Dropping them here would
    // lose user data on the next record().
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[1]["month"], "2025-05");
    EXPECT_EQ(after[2], bad);
    EXPECT_EQ(after[3], wrongAmount);
    EXPECT_EQ(after[4], "not a map");
}

TEST_F(NetWorthHistoryTest, AValueThatIsNoListIsReadAsEmptyAndNeverOverwritten)
{
    BoxStore::box(kNetWorthBox)->put(NetWorthHistoryRepository::kSnapshotsKey, Record("eski biçim"));
    EXPECT_TRUE(NetWorthHistoryRepository().all().empty());
    // Reading tolerates the wrong shape, but writing has to refuse it, since saving a fresh list
    // would destroy the old value.
    EXPECT_THROW(NetWorthHistoryRepository().record(1, 0), StorageError);
    EXPECT_EQ(stored(), Record("eski biçim"));
}

TEST(NetWorthHistoryLocked, RecordIntoALockedBoxIsRefused)
{
    BoxStore::init(AppPaths::documentsDir());
    test::openWithLockedBox(kNetWorthBox);
    EXPECT_THROW(NetWorthHistoryRepository().record(1, 0), StorageError);
    EXPECT_TRUE(NetWorthHistoryRepository().all().empty());
    // With no fixture, the test must drop the placeholders and close the boxes itself, or the
    // static store would carry them into later tests.
    PersonalBoxes::discardPlaceholders();
    BoxStore::closeAll();
}

TEST(AverageMonthlyExpense, DividesByTheMonthsThatHaveExpenses)
{
    TrClock::setNow(historyDay(2025, 3, 10, 15));
    // No expenses means no months to divide by, so the answer is 0.
    EXPECT_EQ(averageMonthlyExpense({}), 0);
    std::vector<Expense> list{expense(3000, historyDay(2025, 3, 2)), expense(1000, historyDay(2025, 2, 27))};
    EXPECT_DOUBLE_EQ(averageMonthlyExpense(list), 2000);
    // Six months back (September) is outside; October 1st is inside; a
    // non-included one never counts; a later date counts in its own month.
    list.push_back(expense(9000, historyDay(2024, 9, 30, 23)));
    list.push_back(expense(50000, historyDay(2025, 3, 5), false));
    EXPECT_DOUBLE_EQ(averageMonthlyExpense(list), 2000);
    list.push_back(expense(2000, historyDay(2024, 10, 1)));
    list.push_back(expense(2000, historyDay(2025, 6, 1)));
    // 3000 + 1000 + 2000 + 2000 = 8000 over four months (March, February, October, June) gives
    // 2000. Counting the September 9000 as well would give 17000 / 5 = 3400.
    EXPECT_DOUBLE_EQ(averageMonthlyExpense(list), 2000);
    TrClock::setNow({});
}

TEST(LiquidityCushion, CountsQuickAssetsAgainstTheExpense)
{
    std::vector<Investment> assets{
        asset(InvestmentKind::mevduat, std::nullopt, 50000), asset(InvestmentKind::fon, 20000, std::nullopt),
        asset(InvestmentKind::tasinmaz, 800000, 1000000), asset(InvestmentKind::altin, std::nullopt, 40000)};
    assets.back().includeInNetWorth = false;
    // The deposit gives 50000 at once and the fund 20000 soon, using its purchase amount because
    // no current one is set. Property is illiquid and the last asset is excluded, so 70000 / 35000
    // = 2 months.
    const LiquidityCushion thin = computeLiquidityCushion(assets, 35000);
    EXPECT_EQ(thin.immediateAmount, 50000);
    EXPECT_EQ(thin.shortTermAmount, 20000);
    EXPECT_DOUBLE_EQ(*thin.months, 2);
    EXPECT_TRUE(thin.isThin);
    // Without a positive expense there is nothing to divide by: months stays empty, the cushion is
    // not called thin, and a negative expense is reported as 0.
    for (const double none : {0.0, -10.0}) {
        const LiquidityCushion c = computeLiquidityCushion(assets, none);
        EXPECT_FALSE(c.months);
        EXPECT_FALSE(c.isThin);
        EXPECT_EQ(c.monthlyExpense, 0);
    }
    EXPECT_FALSE(computeLiquidityCushion(assets, 20000).isThin); // 3.5 months
    EXPECT_EQ(liquidityOf(InvestmentKind::doviz), Liquidity::immediate);
    EXPECT_EQ(liquidityOf(InvestmentKind::hisse), Liquidity::shortTerm);
    EXPECT_EQ(liquidityOf(InvestmentKind::arac), Liquidity::illiquid);
    EXPECT_EQ(liquidityOf(InvestmentKind::diger), Liquidity::illiquid);
}

TEST(InvestmentAnalysis, AllocationGroupsPositiveValuesByKind)
{
    const std::vector<Investment> list{
        asset(InvestmentKind::mevduat, 1000, std::nullopt), asset(InvestmentKind::tasinmaz, std::nullopt, 6000),
        asset(InvestmentKind::mevduat, std::nullopt, 3000), asset(InvestmentKind::altin, 500, 0),
        asset(InvestmentKind::hisse, std::nullopt, std::nullopt)};
    // The deposits add up to 1000 + 3000 = 4000 beside 6000 of property, so property's share is
    // 6000 / 10000 = 0.6. An entered current amount of 0 wins over the purchase amount of 500, so
    // that asset gets no slice.
    const auto slices = investmentAllocation(list);
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0].kind, InvestmentKind::tasinmaz);
    EXPECT_DOUBLE_EQ(slices[0].share, 0.6);
    EXPECT_EQ(slices[1].kind, InvestmentKind::mevduat);
    EXPECT_EQ(slices[1].count, 2);
    EXPECT_EQ(slices[1].value, 4000);
    EXPECT_TRUE(investmentAllocation({asset(InvestmentKind::altin, std::nullopt, -5)}).empty());
}

TEST(InvestmentAnalysis, ReturnsAndPortfolio)
{
    const std::vector<Investment> list{asset(InvestmentKind::hisse, 1000, 800, QStringLiteral("a")),
                                       asset(InvestmentKind::mevduat, 1000, std::nullopt, QStringLiteral("b")),
                                       asset(InvestmentKind::fon, 2000, 3000, QStringLiteral("c")),
                                       asset(InvestmentKind::altin, 0, 500, QStringLiteral("d")),
                                       asset(InvestmentKind::diger, std::nullopt, 100, QStringLiteral("e"))};
    // Only assets with a positive cost have a return, which leaves out "d" and "e". The rest run
    // from best to worst: "c" +50 percent, "b" 0 because its missing current amount counts as its
    // cost, "a" -20.
    const auto returns = investmentReturns(list);
    ASSERT_EQ(returns.size(), 3u);
    EXPECT_EQ(returns[0].investment.title, QStringLiteral("c"));
    EXPECT_EQ(returns[1].investment.title, QStringLiteral("b"));
    EXPECT_EQ(returns[1].gain(), 0);
    EXPECT_EQ(*returns[1].percent(), 0);
    EXPECT_DOUBLE_EQ(*returns[2].percent(), -20);
    // Covers the same three assets: cost 1000 + 1000 + 2000 = 4000, value 800 + 1000 + 3000 =
    // 4800, so 800 / 4000 = 20 percent.
    const PortfolioReturn total = portfolioReturn(list);
    EXPECT_EQ(total.totalCost, 4000);
    EXPECT_EQ(total.totalValue, 4800);
    EXPECT_DOUBLE_EQ(*total.percent, 20);
    EXPECT_FALSE(portfolioReturn({}).percent);
}

TEST(InvestmentAnalysis, StaleValuationsAreMarketPricedAndOlderThanAWeek)
{
    const QDateTime now = historyDay(2025, 3, 10, 12);
    auto valued = [&](InvestmentKind kind, std::optional<QDateTime> at, QString title) {
        Investment i = asset(kind, std::nullopt, 100, title);
        i.valuedAt = at;
        return i;
    };
    std::vector<Investment> list{valued(InvestmentKind::altin, now.addDays(-8), QStringLiteral("8 gün")),
                                 valued(InvestmentKind::altin, now.addDays(-6), QStringLiteral("6 gün")),
                                 valued(InvestmentKind::tasinmaz, now.addYears(-3), QStringLiteral("ev")),
                                 valued(InvestmentKind::doviz, now.addDays(-30), QStringLiteral("30 gün")),
                                 valued(InvestmentKind::hisse, std::nullopt, QStringLiteral("hiç"))};
    Investment worthless = valued(InvestmentKind::fon, std::nullopt, QStringLiteral("boş"));
    // With no current amount there is no valuation to go stale, so this one must not be listed
    // even though it has no date.
    worthless.currentAmount.reset();
    list.push_back(worthless);
    QStringList titles;
    for (const Investment& i : staleValuations(list, now))
        titles << i.title;
    // Undated valuations come first, then the oldest. Six days is still fresh, and property is not
    // market priced, so even three years does not list it.
    EXPECT_EQ(titles, QStringList({QStringLiteral("hiç"), QStringLiteral("30 gün"), QStringLiteral("8 gün")}));
}
