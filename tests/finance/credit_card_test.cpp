// Credit cards: the due cycle and its paid mark, the map form and the included total.
#include "common/test_support.h"
#include "core/tr_date.h"
#include "finance/credit_card_repository.h"
#include "finance_test_support.h"
#include "storage/safe_decode.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// The time is 10:00 and not midnight, so the startOfDay() values expected below also show that the
// time of day is dropped.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(10, 0)); }

class CreditCardTest : public test::FinanceBoxesTest {
protected:
    // Only the due day and what decides the total can be chosen; the statement day stays at 20.
    // Without an amount the card is stored with none, which is not the same as zero.
    CreditCard addCard(int dueDay, std::optional<double> amount = std::nullopt, bool include = false,
                       bool business = false)
    {
        NewCreditCard in;
        in.bankId = QStringLiteral("b");
        in.bankName = QStringLiteral("Garanti");
        in.dueDay = dueDay;
        in.statementDay = 20;
        in.last4Digits = QStringLiteral("0042");
        in.statementAmount = amount;
        in.includeInTotal = include;
        in.isBusiness = business;
        return CreditCardRepository().add(in);
    }
};

} // namespace

// The cycle key is the month of the next due date. A paid mark stores that key and holds as long
// as the current key equals it, so it lapses without anything being written.
TEST_F(CreditCardTest, AMarkCoversOneDueCycleAndAMarkAfterTheDueDayCoversNextMonths)
{
    CreditCardRepository repo;
    TrClock::setNow(day(2025, 3, 3));
    CreditCard card = addCard(5);
    // On 3 March the 5th is still ahead, so the current cycle is March.
    EXPECT_EQ(card.currentDueCycleKey(), QStringLiteral("2025-03"));
    repo.markPaidCurrentCycle(card);
    EXPECT_EQ(repo.all().at(0).lastPaidCycleKey, QStringLiteral("2025-03"));
    // The due day belongs to its cycle up to the last minute.
    TrClock::setNow(QDateTime(QDate(2025, 3, 5), QTime(23, 59)));
    EXPECT_TRUE(repo.all().at(0).isPaidForCurrentCycle());
    TrClock::setNow(day(2025, 3, 6));
    card = repo.all().at(0);
    // One day later the next due date is 5 April and the key 2025-04, which no longer equals the
    // stored 2025-03.
    EXPECT_FALSE(card.isPaidForCurrentCycle());
    EXPECT_EQ(card.nextDueDate(), QDate(2025, 4, 5).startOfDay());

    // Marked on the 20th: the mark belongs to the 5th of next month.
    TrClock::setNow(day(2025, 3, 20));
    repo.markPaidCurrentCycle(card);
    card = repo.all().at(0);
    EXPECT_EQ(card.lastPaidCycleKey, QStringLiteral("2025-04"));
    EXPECT_TRUE(card.isPaidForCurrentCycle());
    repo.markUnpaidCurrentCycle(card);
    // Unmarking empties the key; it does not bring back the earlier 2025-03.
    EXPECT_FALSE(repo.all().at(0).lastPaidCycleKey);
}

TEST_F(CreditCardTest, DueDayThirtyOneFallsOnTheMonthsLastDay)
{
    // Not stored at all: the dates follow from the card's own days and the clock.
    CreditCard card;
    card.dueDay = 31;
    card.statementDay = 31;
    TrClock::setNow(day(2025, 4, 10));
    EXPECT_EQ(card.nextDueDate(), QDate(2025, 4, 30).startOfDay());
    TrClock::setNow(day(2024, 2, 10));
    // In the leap year 2024 day 31 becomes 29 February. The date must neither spill into March nor
    // skip the month.
    EXPECT_EQ(card.nextDueDate(), QDate(2024, 2, 29).startOfDay());
    EXPECT_EQ(card.currentDueCycleKey(), QStringLiteral("2024-02"));
    EXPECT_EQ(card.nextStatementDate(), QDate(2024, 2, 29).startOfDay());
}

TEST_F(CreditCardTest, ReadingDefaultsWrongKindsAndTheOrderBySoonestDueDate)
{
    TrClock::setNow(day(2025, 3, 10));
    const auto box = BoxStore::box(kCreditCardsBox);
    // Written straight to the box, so that reading has to fill in what is missing.
    Record bare = Record::object();
    bare["id"] = "bare";
    box->put(QStringLiteral("bare"), bare);
    Record wrong = bare;
    wrong["id"] = "wrong";
    // Text where a number belongs: the record is left out and counted as corrupt, not read as 100.
    wrong["statementAmount"] = "100";
    box->put(QStringLiteral("wrong"), wrong);
    // Day 12 is added before day 11, so the expected order cannot come from the order of adding.
    addCard(12);
    addCard(11);

    const std::vector<CreditCard> cards = CreditCardRepository().all();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(CorruptRecords::counts().value(kCreditCardsBox), 1);
    EXPECT_EQ(cards[0].dueDay, 11);
    EXPECT_EQ(cards[1].dueDay, 12);
    const CreditCard& read = cards[2]; // due day 1: next month
    EXPECT_EQ(read.id, QStringLiteral("bare"));
    EXPECT_EQ(read.last4Digits, QStringLiteral("0000"));
    EXPECT_EQ(read.statementDay, 1);
    EXPECT_EQ(read.dueDay, 1);
    EXPECT_FALSE(read.statementAmount);
    EXPECT_FALSE(read.lastPaidCycleKey);
    EXPECT_FALSE(read.includeInTotal);

    // This card has neither an amount nor a paid mark. Both keys must still be in the map, as
    // null, to make up the 11.
    const Record map = cards[0].toMap();
    EXPECT_EQ(map.size(), 11u);
    EXPECT_TRUE(map["statementAmount"].is_null());
    EXPECT_TRUE(map["lastPaidCycleKey"].is_null());
    EXPECT_EQ(map["last4Digits"], "0042");
}

TEST_F(CreditCardTest, TheIncludedTotalAddsBusinessAndPersonalCardsWithAnAmount)
{
    EXPECT_EQ(CreditCardRepository().totalIncludedAmount(), 0.0);
    addCard(5, 1000.5, true, true);
    addCard(6, 200, true, false);
    addCard(7, 5000, false, false);
    // Included but without an amount, so it adds nothing. The sum is 1000.5 + 200 = 1200.5, and
    // the 5000 stays out because of its flag.
    addCard(8, std::nullopt, true, false);
    EXPECT_DOUBLE_EQ(CreditCardRepository().totalIncludedAmount(), 1200.5);
}
