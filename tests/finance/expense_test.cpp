// Expenses and expense categories: reading, totals, the seed and the export rows.
#include "common/test_support.h"
#include "core/tr_date.h"
#include "finance/expense_category_repository.h"
#include "finance/expense_repository.h"
#include "finance_test_support.h"
#include "storage/box.h"
#include "storage/safe_decode.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace Qt::Literals::StringLiterals;

namespace {

// All relative dates below count from this moment, 15 May 2025, so the month sums do not depend on
// the day the tests run.
const QDateTime kNow(QDate(2025, 5, 15), QTime(10, 0));

class ExpenseTest : public test::FinanceBoxesTest {
protected:
    // The base class opens the boxes and has to run first; the clock is then fixed for each test.
    void SetUp() override
    {
        FinanceBoxesTest::SetUp();
        TrClock::setNow(kNow);
    }
    // The description has blanks around it on purpose: a stored expense must come back with them
    // trimmed.
    Expense store(const QString& categoryId, double amount, const QDateTime& date, bool included)
    {
        NewExpense in;
        in.categoryId = categoryId;
        in.categoryName = QStringLiteral("Tür");
        in.amount = amount;
        in.date = date;
        in.description = QStringLiteral("  açıklama ");
        in.includeInTotal = included;
        return ExpenseRepository().add(in);
    }
};

} // namespace

TEST_F(ExpenseTest, TheSeedWritesSixteenDefaultsIntoAnEmptyBoxOnlyListedByCodeUnit)
{
    // The seed is a task and is run to its end here, so the names are in the box before they are
    // read.
    test::runTask(ExpenseCategoryRepository::seedDefaultsIfEmpty());
    QStringList names;
    for (const ExpenseCategory& c : ExpenseCategoryRepository().all())
        names << c.name;
    // "Sabit" stands before "SGK", so case does not count in the order: by raw code units the
    // capital G would come before the small a.
    EXPECT_EQ(names,
              (QStringList{u"Bağ-Kur Primi"_s, u"Cep Telefonu Gideri"_s, u"Cezalar"_s, u"Doğal Gaz Gideri"_s,
                           u"Elektrik Gideri"_s, u"KDV"_s, u"Kırtasiye Giderleri"_s, u"Muhasebe Ücreti"_s,
                           u"Personel Maaşları"_s, u"Sabit Telefon Gideri"_s, u"SGK Primi"_s, u"Stopaj"_s,
                           u"Su Gideri"_s, u"Temsil ve Ağırlama Giderleri"_s, u"Vergi"_s, u"Yemek Giderleri"_s}));

    const auto box = BoxStore::box(kExpenseCategoriesBox);
    box->clear();
    // One category of the user's own is enough to stop the seed: the count must stay 1 and not
    // become 17.
    ExpenseCategoryRepository().add(QStringLiteral("Kira"));
    test::runTask(ExpenseCategoryRepository::seedDefaultsIfEmpty());
    EXPECT_EQ(ExpenseCategoryRepository().all().size(), 1u);
}

// Month sums go by date and ignore the include flag; the included total goes by the flag and
// ignores the date. The records are chosen so that mixing up the two gives other numbers.
TEST_F(ExpenseTest, ReadingTotalsAndMonthSumsFollowTheDateAndTheIncludeFlag)
{
    const auto box = BoxStore::box(kExpensesBox);
    // No date: dated now, first in the list, counted this month.
    box->put(QStringLiteral("n"), Record{{"id", "n"}, {"categoryId", "c1"}, {"amount", 7}});
    // An amount stored as text fails the record everywhere.
    box->put(QStringLiteral("t"), Record{{"id", "t"}, {"categoryId", "c1"}, {"amount", "12"}});
    const Expense notIncluded = store(QStringLiteral("c1"), 10, kNow.addDays(-3), false);
    store(QStringLiteral("c1"), 100, kNow.addMonths(-1), true); // last month, included
    store(QStringLiteral("c2"), 1000, kNow.addYears(-1), true); // last year, included
    store(QStringLiteral("gone"), 5, kNow.addDays(-1), true);   // a deleted category

    const ExpenseRepository repo;
    const std::vector<Expense> all = repo.all();
    // Six records are in the box; the one with the text amount is dropped on reading and counted
    // as corrupt.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all.front().id, QStringLiteral("n"));
    EXPECT_EQ(all.front().date, kNow);
    EXPECT_EQ(CorruptRecords::counts().value(kExpensesBox), 1);
    EXPECT_EQ(notIncluded.description, QStringLiteral("açıklama"));

    // 7 from the undated record plus 10 from three days ago. The 10 counts although it is not
    // included, and the 100 falls in April.
    EXPECT_DOUBLE_EQ(repo.totalForCategoryThisMonth(QStringLiteral("c1")), 17);
    EXPECT_DOUBLE_EQ(repo.totalForCategoryThisMonth(QStringLiteral("c2")), 0);
    // 100 + 1000 + 5, whatever the date. The undated record has no include flag and does not
    // count.
    EXPECT_DOUBLE_EQ(repo.totalIncludedAmount(), 1105);
    EXPECT_EQ(repo.byCategory(QStringLiteral("c1")).size(), 3u);

    // The overview's one pass gives the same sums and the orphaned expense.
    const ExpenseOverview o = repo.overview({QStringLiteral("c1"), QStringLiteral("c2")});
    EXPECT_DOUBLE_EQ(o.includedTotal, 1105);
    EXPECT_DOUBLE_EQ(o.monthTotals.value(QStringLiteral("c1")), 17);
    // A category without expenses this month has no entry here, while totalForCategoryThisMonth()
    // answers 0 for it.
    EXPECT_FALSE(o.monthTotals.contains(QStringLiteral("c2")));
    ASSERT_EQ(o.uncategorized.size(), 1u);
    EXPECT_EQ(o.uncategorized.front().categoryId, QStringLiteral("gone"));
}

TEST_F(ExpenseTest, StoredMapKeepsTwelveKeysInOrderAndARenameKeepsTheFallback)
{
    ExpenseCategoryRepository categories;
    ExpenseCategory water = categories.add(QStringLiteral("Su Gideri"));
    NewExpense in;
    in.categoryId = water.id;
    in.categoryName = water.name;
    in.amount = 250;
    in.date = kNow;
    const Expense e = ExpenseRepository().add(in);
    // The rename touches only the category. The expense keeps the old name as its fallback, and
    // the new one is found through the id.
    water.name = QStringLiteral("Su");
    categories.update(water);

    // The raw record is read, because the key order and the stored kinds of value cannot be seen
    // on an Expense.
    const Record stored = *BoxStore::box(kExpensesBox)->get(e.id);
    QStringList keys;
    for (auto it = stored.begin(); it != stored.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, (QStringList{u"id"_s, u"categoryId"_s, u"categoryNameFallback"_s, u"description"_s, u"amount"_s,
                                 u"date"_s, u"includeInTotal"_s, u"isRecurring"_s, u"attachmentFileId"_s,
                                 u"attachmentPath"_s, u"attachmentName"_s, u"createdAt"_s}));
    // The amount 250 is a whole number and must still be stored as a floating-point one.
    EXPECT_TRUE(stored["amount"].is_number_float());
    EXPECT_TRUE(stored["attachmentFileId"].is_null());
    EXPECT_EQ(ExpenseRepository().all().front().categoryNameFallback, QStringLiteral("Su Gideri"));
    EXPECT_EQ(categories.byId(e.categoryId)->name, QStringLiteral("Su"));
}

TEST_F(ExpenseTest, ExportRowsAreLatestFirstWithShortDatesMoneyAndYesNo)
{
    store(QStringLiteral("c"), 1250, QDateTime(QDate(2025, 1, 5), QTime(9, 0)), true);
    // Added second but dated later, so it has to come first in the rows.
    store(QStringLiteral("c"), 3.5, QDateTime(QDate(2025, 4, 2), QTime(9, 0)), false);
    EXPECT_EQ(expenseTableHeads(), (QStringList{u"Tarih"_s, u"Tür"_s, u"Açıklama"_s, u"Tutar"_s, u"Dahil mi"_s}));
    const std::vector<QStringList> rows = expenseTableRows(ExpenseRepository().all());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{u"02.04.2025"_s, u"Tür"_s, u"açıklama"_s, u"3,50 TL"_s, u"Hayır"_s}));
    // Amounts use a point for thousands and a comma before two decimals: 1250 becomes 1.250,00 TL.
    EXPECT_EQ(rows[1], (QStringList{u"05.01.2025"_s, u"Tür"_s, u"açıklama"_s, u"1.250,00 TL"_s, u"Evet"_s}));
}

// Lists are filtered before they are sorted: each must still come latest
// first, with equal dates in stored key order.
TEST_F(ExpenseTest, CategoryAndOrphanListsAreLatestFirstWithTiesInKeyOrder)
{
    const auto box = BoxStore::box(kExpensesBox);
    // Stores the record directly under a chosen id, because ties are broken by the stored key and
    // the test must know it. A null category leaves categoryId unset.
    const auto put = [&box](const char* id, const char* category, const QDate& date) {
        Expense e;
        e.id = QString::fromLatin1(id);
        if (category)
            e.categoryId = QString::fromLatin1(category);
        e.date = QDateTime(date, QTime(9, 0));
        e.createdAt = e.date;
        box->put(e.id, e.toMap());
    };
    put("a", "c1", QDate(2025, 1, 1));
    put("b", "gone", QDate(2025, 3, 1));
    put("c", "c1", QDate(2025, 3, 1));
    put("d", nullptr, QDate(2025, 3, 1));
    put("e", "c1", QDate(2025, 3, 1));
    put("f", "gone", QDate(2025, 4, 1));
    put("g", "c2", QDate(2025, 2, 1));
    const auto ids = [](const std::vector<Expense>& list) {
        QStringList out;
        for (const Expense& e : list)
            out << e.id;
        return out;
    };
    const ExpenseRepository repo;
    // f is from April; b, c, d and e share 1 March and follow their keys; then come g from
    // February and a from January.
    EXPECT_EQ(ids(repo.all()), (QStringList{u"f"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"g"_s, u"a"_s}));
    EXPECT_EQ(ids(repo.byCategory(u"c1"_s)), (QStringList{u"c"_s, u"e"_s, u"a"_s}));
    // f and b name a category that is not passed in and d names none, so all three count as
    // orphans. The tie between b and d is again settled by key.
    EXPECT_EQ(ids(repo.overview({u"c1"_s, u"c2"_s}).uncategorized), (QStringList{u"f"_s, u"b"_s, u"d"_s}));
}
