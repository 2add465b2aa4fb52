// Investments: the map form, the value and gain rules and the repository.
#include "common/test_support.h"
#include "core/tr_date.h"
#include "finance/investment_repository.h"
#include "finance_test_support.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Used only where a test needs the boxes. The value rules are checked with plain tests on objects
// in memory.
class InvestmentTest : public test::FinanceBoxesTest {};

// Leaves every other field at its default, because value, gain and percent are checked here from
// these two amounts alone.
Investment withAmounts(std::optional<double> purchase, std::optional<double> current)
{
    Investment i;
    i.purchaseAmount = purchase;
    i.currentAmount = current;
    return i;
}

} // namespace

TEST(Investment, ReadingFallsBackToOtherIncludedAndAnEmptyTitle)
{
    Record map = Record::object();
    map["id"] = "x";
    const Investment bare = Investment::fromMap(map);
    EXPECT_EQ(bare.kind, InvestmentKind::diger);
    EXPECT_TRUE(bare.includeInNetWorth);
    EXPECT_EQ(bare.title, QString());
    // An unknown kind is no error and reads as diger, and a date that cannot be read leaves the
    // field empty. Neither one makes the record unreadable.
    map["kind"] = "kripto";
    map["purchaseDate"] = "not a date";
    map["quantity"] = 3;
    map["symbol"] = "THYAO";
    const Investment read = Investment::fromMap(map);
    EXPECT_EQ(read.kind, InvestmentKind::diger);
    EXPECT_FALSE(read.purchaseDate);
    EXPECT_EQ(read.quantity, 3.0);

    // Quantity and symbol go back unchanged; fourteen keys in their order.
    const Record written = read.toMap();
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "kind", "title", "location", "purchaseDate", "purchaseAmount",
                                              "currentAmount", "valuedAt", "monthlyIncome", "quantity", "symbol",
                                              "includeInNetWorth", "note", "createdAt"}));
    EXPECT_EQ(written["symbol"], "THYAO");
    // The unknown "kripto" is written back as "diger", so the old text is gone once such a record
    // is saved again.
    EXPECT_EQ(written["kind"], "diger");
    // Each kind must survive a trip to its stored name and back. A kind whose name was missing
    // from the reader would turn into diger without notice.
    for (const InvestmentKind k : kInvestmentKinds)
        EXPECT_EQ(investmentKindFromString(investmentKindName(k)), k);
    EXPECT_EQ(investmentKindLabel(InvestmentKind::fon), QStringLiteral("Yatırım Fonu"));
}

TEST(Investment, ValueGainPercentAndStaleness)
{
    // Without a current amount the purchase amount stands in as the value, so the gain is zero and
    // not unknown.
    const Investment purchaseOnly = withAmounts(1000, std::nullopt);
    EXPECT_EQ(purchaseOnly.value(), 1000.0);
    EXPECT_EQ(purchaseOnly.gain(), 0.0);
    EXPECT_EQ(purchaseOnly.gainPercent(), 0.0);
    const QDateTime now(QDate(2025, 6, 1), QTime(9, 0));
    // Staleness is about an entered current amount, and there is none here to grow old.
    EXPECT_FALSE(purchaseOnly.valuationIsStale(now));

    // The gain can be told, but a percentage would divide by the purchase amount of zero, so there
    // is none.
    const Investment free = withAmounts(0, 500);
    EXPECT_EQ(free.gain(), 500.0);
    EXPECT_FALSE(free.gainPercent());
    // The gain is 100 - (-100) = 200, and dividing by the purchase amount with its sign gives -200
    // percent.
    EXPECT_EQ(withAmounts(-100, 100).gainPercent(), -200.0);
    // Without a purchase amount there is nothing to compare with, so the gain is empty instead of
    // 100.
    EXPECT_FALSE(withAmounts(std::nullopt, 100).gain());
    EXPECT_EQ(withAmounts(std::nullopt, std::nullopt).value(), 0.0);

    Investment valued = withAmounts(100, 150);
    EXPECT_TRUE(valued.valuationIsStale(now)); // a current amount without its date
    // The limit itself still counts as fresh: 365 days is not stale and 366 days is.
    valued.valuedAt = now.addDays(-365);
    EXPECT_FALSE(valued.valuationIsStale(now));
    valued.valuedAt = now.addDays(-366);
    EXPECT_TRUE(valued.valuationIsStale(now));
}

TEST_F(InvestmentTest, AddSortsByValueAndRevalueWritesTheNewAmount)
{
    TrClock::setNow(QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
    InvestmentRepository repo;
    EXPECT_TRUE(repo.all().empty());
    NewInvestment gold;
    gold.kind = InvestmentKind::altin;
    gold.title = QStringLiteral("  Bilezik ");
    gold.location = QStringLiteral(" kasa ");
    // Giving a current amount makes add stamp valuedAt with the pinned now. The house below gives
    // only its purchase amount and gets no such date.
    gold.currentAmount = 5000;
    const Investment added = repo.add(gold);
    EXPECT_EQ(added.title, QStringLiteral("Bilezik"));
    EXPECT_EQ(added.location, QStringLiteral("kasa"));
    EXPECT_EQ(added.valuedAt, TrClock::now());
    NewInvestment house;
    house.kind = InvestmentKind::tasinmaz;
    house.title = QStringLiteral("Ev");
    house.purchaseAmount = 100000;
    EXPECT_FALSE(repo.add(house).valuedAt);
    // Neither amount is set, so its value is 0 and it must sort last.
    NewInvestment empty;
    empty.title = QStringLiteral("Boş");
    repo.add(empty);

    std::vector<Investment> all = repo.all();
    ASSERT_EQ(all.size(), 3u);
    // The values are 100000, 5000 and 0, largest first. The house is ranked by its purchase
    // amount.
    EXPECT_EQ(all[0].title, QStringLiteral("Ev"));
    EXPECT_EQ(all[2].title, QStringLiteral("Boş"));

    Investment bracelet = all[1];
    const QDateTime quoteTime(QDate(2025, 5, 30), QTime(18, 0));
    // The time of the quote is passed in and stored as valuedAt, not the time of the call. At
    // 200000 the bracelet overtakes the house.
    repo.revalue(bracelet, quoteTime, 200000);
    all = repo.all();
    EXPECT_EQ(all[0].title, QStringLiteral("Bilezik"));
    EXPECT_EQ(all[0].currentAmount, 200000.0);
    EXPECT_EQ(all[0].valuedAt, quoteTime);
    repo.remove(all[0].id);
    EXPECT_EQ(repo.all().size(), 2u);
}
