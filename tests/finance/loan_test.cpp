// Banks and loans: the equal-installment plan, the stored loan's map form and
// derived values, the repository's writes and this month's summary.
#include "common/test_support.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "finance/bank_repository.h"
#include "finance/finance_boxes.h"
#include "finance/loan_repository.h"
#include "finance/loan_schedule.h"
#include "finance_test_support.h"
#include "personal/locked_box.h"
#include "personal/record_box.h"
#include "storage/safe_decode.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Builds local times, at noon unless an hour is given, so the sample dates stay well away from the
// edges of a day.
QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// Adds up the amounts actually due, interest included, and so gives the total cost of the loan.
double sumOf(const LoanSchedule& s)
{
    double total = 0;
    for (const LoanInstallmentPreview& r : s.installments)
        total += r.amount;
    return total;
}

class LoanTest : public test::FinanceBoxesTest {};

} // namespace

TEST(LoanSchedule, TheWorkedExampleKeepsFullPrecisionAndTheLastRowTakesTheRest)
{
    // Twelve installments at 2 percent a month on 100, the first due on 31 January. The equal
    // payment is 100 * 0.02 / (1 - 1.02^-12), or about 9.455960.
    const LoanSchedule s = buildLoanSchedule(QDate(2025, 1, 31), 12, 2, 100);
    ASSERT_EQ(s.installments.size(), 12u);
    EXPECT_NEAR(s.payment, 9.455960, 1e-6);
    // Interest is charged on what is still owed: 100 * 0.02 = 2. The other 7.455960 of the payment
    // goes to the principal.
    EXPECT_DOUBLE_EQ(s.installments[0].interestPortion, 2.0);
    EXPECT_NEAR(s.installments[0].principalPortion, 7.455960, 1e-6);
    // The balance is now 92.544040, and 2 percent of that is 1.850881. The interest share shrinks
    // from row to row while the payment stays equal.
    EXPECT_NEAR(s.installments[1].interestPortion, 1.850881, 1e-6);
    // The last row takes what is left of the principal, 9.270549, and adds 2 percent interest on
    // it, 0.185411. Together they match the usual payment to within rounding.
    EXPECT_NEAR(s.installments[11].principalPortion, 9.270549, 1e-6);
    EXPECT_NEAR(s.installments[11].interestPortion, 0.185411, 1e-6);
    EXPECT_NEAR(s.installments[11].amount, s.payment, 1e-9);
    EXPECT_NEAR(sumOf(s), 113.47, 0.005);
    double principal = 0;
    for (const auto& r : s.installments)
        principal += r.principalPortion;
    // The principal portions must add up to the amount borrowed, or a loan with all its rows
    // ticked would still show a small balance.
    EXPECT_NEAR(principal, 100.0, 1e-9);
    // Month ends: 31 January, 28 February, 31 March, 30 April.
    EXPECT_EQ(s.installments[1].dueDate, QDate(2025, 2, 28).startOfDay());
    // Each date is counted from the first one and not from the row before. Stepping on from 28
    // February would give 28 March and lose the 31st for good.
    EXPECT_EQ(s.installments[2].dueDate, QDate(2025, 3, 31).startOfDay());
    EXPECT_EQ(s.installments[3].dueDate, QDate(2025, 4, 30).startOfDay());
    // The index shown on a row starts at 1, so it is one more than the position in the vector.
    EXPECT_EQ(s.installments[11].index, 12);
}

TEST(LoanSchedule, ZeroRateOneInstallmentAndLeapDayStart)
{
    // At a zero rate the equal-payment formula would divide zero by zero, so this case needs its
    // own rule, the principal divided by the count.
    const LoanSchedule flat = buildLoanSchedule(QDate(2025, 5, 10), 12, 0, 100);
    EXPECT_DOUBLE_EQ(flat.payment, 100.0 / 12);
    for (const auto& r : flat.installments)
        EXPECT_EQ(r.interestPortion, 0.0);
    // The last row is the principal less eleven payments, which can differ from 100 / 12 in the
    // last digits of a double. The tolerance allows for that.
    EXPECT_NEAR(flat.installments.back().principalPortion, 100.0 - 11 * (100.0 / 12), 1e-12);
    EXPECT_NEAR(sumOf(flat), 100.0, 1e-9);

    // The only row is also the last one, so it repays all 1000 and adds 3 percent, which makes
    // 1030.
    const LoanSchedule one = buildLoanSchedule(QDate(2025, 5, 10), 1, 3, 1000);
    ASSERT_EQ(one.installments.size(), 1u);
    EXPECT_DOUBLE_EQ(one.installments[0].principalPortion, 1000.0);
    EXPECT_NEAR(one.installments[0].amount, 1030.0, 1e-9);

    // Starting on 29 February 2028, the second row keeps the 29th in March. The thirteenth falls
    // in 2029, which has no such day, and moves back to the 28th.
    const LoanSchedule leap = buildLoanSchedule(QDate(2028, 2, 29), 13, 1, 1000);
    EXPECT_EQ(leap.installments[1].dueDate, QDate(2028, 3, 29).startOfDay());
    EXPECT_EQ(leap.installments[12].dueDate, QDate(2029, 2, 28).startOfDay());

    // A count of zero gives an empty plan, so callers must not take the first row without
    // checking.
    EXPECT_TRUE(buildLoanSchedule(QDate(2025, 5, 10), 0, 1, 100).installments.empty());
}

TEST(LoanSchedule, TheFormsRateReadsCommaAndPointAndRefusesTheRest)
{
    EXPECT_EQ(parseLoanRate(QStringLiteral("1,5")), 1.5);
    EXPECT_EQ(parseLoanRate(QStringLiteral("1.5")), 1.5);
    EXPECT_EQ(parseLoanRate(QStringLiteral("0")), 0.0);
    // "inf" is on the list because number parsers commonly accept it, and an infinite rate would
    // spoil every row of the plan. Zero is allowed but negative rates are not.
    for (const char* bad : {"-1", "abc", "", "inf", "1,5,2"})
        EXPECT_FALSE(parseLoanRate(QString::fromUtf8(bad))) << bad;
}

TEST(LoanRecord, DerivedValuesAndTheDownPaymentLeftOutOfTheBalance)
{
    // A record with nothing but an id is still readable, and every derived value has to cope with
    // a loan that has no installments.
    Record map = Record::object();
    map["id"] = "a";
    Loan bare = Loan::fromMap(map);
    // A test that all installments are paid would be true of an empty list, so the empty loan has
    // to be ruled out separately.
    EXPECT_FALSE(bare.isFullyPaid());
    EXPECT_EQ(bare.monthlyPayment(), 0.0);
    // The result is a pointer that is null when nothing is left to pay, so callers must check it
    // before use.
    EXPECT_EQ(bare.nextUnpaidInstallment(), nullptr);
    EXPECT_EQ(bare.bankNameFallback, QString());
    EXPECT_FALSE(bare.disbursementDate);

    Loan loan;
    loan.principalAmount = 1000;
    loan.downPaymentAmount = 300;
    // The fields run index, due date, amount, principal part, interest part, paid flag and payment
    // time. Each 110 is made of 100 principal and 10 interest.
    loan.installments = {{1, at(2025, 1, 5), 110, 100, 10, true, at(2025, 1, 5)},
                         {2, at(2025, 2, 5), 110, 100, 10, false, std::nullopt},
                         {3, at(2025, 3, 5), 110, 100, 10, false, std::nullopt}};
    EXPECT_EQ(loan.paidCount(), 1);
    EXPECT_EQ(loan.monthlyPayment(), 110.0);
    EXPECT_EQ(loan.nextUnpaidInstallment()->index, 2);
    // The down payment is stored and shown, never subtracted.
    EXPECT_DOUBLE_EQ(loan.remainingBalance(), 900.0);
    // The extra payment is far above the 900 still owed, and the balance stops at 0 instead of
    // going negative.
    loan.extraPayments.push_back({QStringLiteral("x"), at(2025, 2, 1), 5000, std::nullopt});
    EXPECT_EQ(loan.remainingBalance(), 0.0);
    // Being fully paid goes by the ticks alone. Two installments are open, so a balance of zero
    // does not close the loan.
    EXPECT_FALSE(loan.isFullyPaid());

    // The map keeps the thirteen keys in order and reads back equal.
    const Record stored = loan.toMap();
    std::vector<std::string> keys;
    for (auto it = stored.begin(); it != stored.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "bankId", "bankNameFallback", "principalAmount", "installmentCount",
                                              "monthlyInterestRatePercent", "firstInstallmentDate", "disbursementDate",
                                              "downPaymentAmount", "isBusiness", "extraPayments", "installments",
                                              "createdAt"}));
    EXPECT_TRUE(stored["disbursementDate"].is_null());
    // An unpaid installment keeps its paidAt key with a null value, just as the loan does with an
    // unset disbursement date.
    EXPECT_TRUE(stored["installments"][1]["paidAt"].is_null());
    const Loan back = Loan::fromMap(stored);
    EXPECT_EQ(back.installments.size(), 3u);
    EXPECT_EQ(back.installments[0].paidAt, at(2025, 1, 5));
    EXPECT_EQ(back.extraPayments.front().amount, 5000.0);
}

TEST_F(LoanTest, UnreadableLoansAreSkippedAndCountedUnderTheBox)
{
    // Records are put into the box directly, because the repository takes a typed loan and could
    // not write these faults.
    const auto box = BoxStore::box(kLoansBox);
    Record good = Record::object();
    good["id"] = "ok";
    good["principalAmount"] = 5; // a whole number reads as an amount
    box->put(QStringLiteral("ok"), good);
    Record noId = Record::object();
    noId["bankNameFallback"] = "X";
    // The key in the box does not make up for an id missing inside the record.
    box->put(QStringLiteral("noid"), noId);
    // The remaining bad records start as copies of the good one with their own ids, so each is
    // refused for its one wrong value: text for the principal, numbers in the list of installments
    // and a fraction for a count.
    Record textAmount = good;
    textAmount["id"] = "t";
    textAmount["principalAmount"] = "100";
    box->put(QStringLiteral("t"), textAmount);
    Record badList = good;
    badList["id"] = "l";
    badList["installments"] = Record::array({1, 2});
    box->put(QStringLiteral("l"), badList);
    Record floatCount = good;
    floatCount["id"] = "f";
    floatCount["installmentCount"] = 12.5;
    box->put(QStringLiteral("f"), floatCount);

    const std::vector<Loan> loans = LoanRepository().all();
    ASSERT_EQ(loans.size(), 1u);
    EXPECT_EQ(loans[0].principalAmount, 5.0);
    // The four are noid, t, l and f, each counted once.
    EXPECT_EQ(CorruptRecords::counts().value(kLoansBox), 4);
}

TEST_F(LoanTest, AddStoresTheWholePlanAndTicksAndExtraPaymentsRewriteTheLoan)
{
    // Both createdAt and the payment time of a tick are taken from this pinned clock, so they can
    // be compared exactly.
    TrClock::setNow(at(2025, 3, 10));
    NewLoan input;
    input.bankId = QStringLiteral("b1");
    input.bankName = QStringLiteral("Ziraat");
    // Half the principal on purpose. If add took it off the 100, the payment checked below would
    // come out at half its size.
    input.downPaymentAmount = 50;
    input.firstInstallmentDate = QDate(2025, 4, 15).startOfDay();
    input.installmentCount = 12;
    input.monthlyInterestRatePercent = 2;
    input.principalAmount = 100;
    LoanRepository repo;
    const Loan added = repo.add(input);
    EXPECT_EQ(added.installments.size(), 12u);
    EXPECT_NEAR(added.monthlyPayment(), 9.455960, 1e-6); // the down payment does not shrink the plan

    // The loan is read again after the writes, so the checks look at what the box holds and not at
    // the copy in memory.
    Loan loan = repo.all().at(0);
    EXPECT_EQ(loan.id, added.id);
    EXPECT_EQ(loan.createdAt, at(2025, 3, 10));
    EXPECT_FALSE(loan.disbursementDate);
    // The number is the installment's index, which starts at 1, so this ticks the element at
    // position 0.
    repo.setInstallmentPaid(loan, 1, true);
    loan = repo.all().at(0);
    EXPECT_TRUE(loan.installments[0].isPaid);
    EXPECT_EQ(loan.installments[0].paidAt, at(2025, 3, 10));
    // Only the principal part of the payment lowers the balance. The 2.0 of interest in it does
    // not.
    EXPECT_NEAR(loan.remainingBalance(), 100 - 7.455960, 1e-6);
    // Taking the tick off also clears the payment time, and the balance returns to the full 100.
    repo.setInstallmentPaid(loan, 1, false);
    loan = repo.all().at(0);
    EXPECT_FALSE(loan.installments[0].paidAt);
    EXPECT_DOUBLE_EQ(loan.remainingBalance(), 100.0);

    repo.addExtraPayment(loan, at(2025, 3, 1), QStringLiteral("erken"), 30);
    repo.addExtraPayment(loan, at(2025, 3, 2), std::nullopt, 20);
    loan = repo.all().at(0);
    ASSERT_EQ(loan.extraPayments.size(), 2u);
    EXPECT_EQ(loan.extraPayments[0].note, QStringLiteral("erken"));
    // The extra payments of 30 and 20 come off in full: 100 - 50 = 50. They have no interest part
    // and leave the installments unticked.
    EXPECT_DOUBLE_EQ(loan.remainingBalance(), 50.0);
    // An extra payment is removed by its own id, so the second one stays whatever its position in
    // the list.
    repo.deleteExtraPayment(loan, loan.extraPayments[0].id);
    repo.deleteExtraPayment(loan, QStringLiteral("none")); // still rewrites, changes nothing
    loan = repo.all().at(0);
    ASSERT_EQ(loan.extraPayments.size(), 1u);
    EXPECT_EQ(loan.extraPayments[0].amount, 20.0);

    repo.remove(loan.id);
    EXPECT_TRUE(repo.all().empty());
}

TEST_F(LoanTest, MonthlySummaryCountsTicksByTheirMonthAndDueInstallmentsByTheirs)
{
    TrClock::setNow(at(2025, 6, 15));
    Loan loan;
    loan.id = QStringLiteral("l1");
    // Each amount is double the one before, so any sum shows exactly which rows went into it.
    loan.installments = {
        {1, at(2025, 5, 5), 100, 90, 10, true, at(2025, 6, 2)},   // due last month, ticked this month
        {2, at(2025, 6, 5), 200, 190, 10, true, at(2025, 5, 30)}, // due this month, ticked last month
        {3, at(2025, 6, 25), 400, 390, 10, false, std::nullopt},  // due this month, unpaid
        {4, at(2025, 4, 5), 800, 790, 10, false, std::nullopt},   // overdue from an earlier month
        {5, at(2025, 6, 1), 1600, 1590, 10, true, std::nullopt},  // paid without paidAt
    };
    LoanRepository repo;
    // Nothing was stored under this id before. Writing the loan with update lets the test choose
    // each row, which add would have worked out itself.
    repo.update(loan);
    const LoanMonthlySummary s = repo.monthlySummary();
    // Only row 1 was ticked in June. Row 2 was ticked in May, and row 5 has no time that would
    // place it in a month.
    EXPECT_DOUBLE_EQ(s.paid, 100.0);
    // 100 ticked this month plus the 400 due on 25 June and unpaid. Row 2 is due in June but was
    // paid in May, and the overdue 800 belongs to April.
    EXPECT_DOUBLE_EQ(s.total, 500.0);
    EXPECT_DOUBLE_EQ(s.remaining, 400.0);
}

TEST_F(LoanTest, BanksAreTrimmedOrderedByTheGeneralLowerCaseAndMayShareANameWithLoansKeepingTheirs)
{
    BankRepository banks;
    const Bank ziraat = banks.add(QStringLiteral("  Ziraat  "), std::nullopt);
    EXPECT_EQ(ziraat.name, QStringLiteral("Ziraat"));
    banks.add(QStringLiteral("Şekerbank"), QStringLiteral("şube"));
    // The next two names differ only in case and both are kept, since a bank is told apart by its
    // id.
    banks.add(QStringLiteral("akbank"), std::nullopt);
    banks.add(QStringLiteral("Akbank"), std::nullopt);
    QStringList names;
    for (const Bank& b : banks.all())
        names << b.name;
    EXPECT_EQ(names.size(), 4);
    // "Şekerbank" follows "Ziraat" because the order goes by character code, where ş lies beyond
    // z. This is not the Turkish alphabetical order.
    EXPECT_EQ(names.mid(2), (QStringList{QStringLiteral("Ziraat"), QStringLiteral("Şekerbank")}));
    // Which spelling of the pair comes first is left open, so the two are joined and compared in
    // lower case.
    EXPECT_EQ(QStringList(names.mid(0, 2)).join(QLatin1Char(',')).toLower(), QStringLiteral("akbank,akbank"));

    // A loan keeps the name it was made with after the bank's rename.
    NewLoan input;
    // The loan takes the bank's id together with a copy of its name, and that copy is what keeps
    // it readable once the bank changes.
    input.bankId = ziraat.id;
    input.bankName = ziraat.name;
    input.firstInstallmentDate = QDate(2025, 1, 1).startOfDay();
    input.installmentCount = 2;
    input.principalAmount = 10;
    LoanRepository().add(input);
    Bank renamed = ziraat;
    renamed.name = QStringLiteral("Ziraat Bankası");
    banks.update(renamed);
    EXPECT_EQ(LoanRepository().all().at(0).bankNameFallback, QStringLiteral("Ziraat"));
    // Removing a bank does not remove its loans, which still have the stored name to show.
    banks.remove(ziraat.id);
    EXPECT_EQ(LoanRepository().all().size(), 1u);
}

// A plain test without the fixture, because the loan box has to be opened as locked. It therefore
// starts the store and closes it again by itself.
TEST(LoanLockedBox, WritesIntoALockedLoanBoxAreRefusedAndReadsAreEmpty)
{
    BoxStore::init(AppPaths::documentsDir());
    test::openWithLockedBox(kLoansBox);
    NewLoan input;
    input.firstInstallmentDate = QDate(2025, 1, 1).startOfDay();
    input.installmentCount = 1;
    input.principalAmount = 1;
    // The refusal must be an exception. A quiet return would let the caller believe that the loan
    // had been stored.
    EXPECT_THROW(LoanRepository().add(input), StorageError);
    // Reading does not throw, so for a locked box an empty list does not mean that there are no
    // loans.
    EXPECT_TRUE(LoanRepository().all().empty());
    // The placeholders are dropped before the boxes close, so the locked state does not reach the
    // next test.
    PersonalBoxes::discardPlaceholders();
    BoxStore::closeAll();
}
