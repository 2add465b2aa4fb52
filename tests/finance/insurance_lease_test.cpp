// Insurance records and lease contracts: reading odd stored values, the
// insurance tabs' orders and month summary, the lease order and total.
#include "core/tr_date.h"
#include "finance/insurance_repository.h"
#include "finance/lease_contract_repository.h"
#include "finance_test_support.h"
#include "personal/record_box.h"
#include "storage/box.h"
#include "storage/safe_decode.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace rudo;

namespace {

// The middle of a month, so a few days either way stay in May while addMonths(-1) falls in April.
const QDateTime kInsuranceNow(QDate(2025, 5, 15), QTime(10, 0));

// Pins the clock for both the insurance and the lease tests, since records stored without a due or
// start date read as now.
class InsuranceLeaseTest : public test::FinanceBoxesTest {
protected:
    void SetUp() override
    {
        FinanceBoxesTest::SetUp();
        TrClock::setNow(kInsuranceNow);
    }
    void TearDown() override
    {
        // Gives up the pinned time, so later tests do not run in May 2025.
        TrClock::setNow({});
        FinanceBoxesTest::TearDown();
    }
    // Adds an unpaid record and returns what the repository made of it, with the id that setPaid
    // and keysOf need.
    static InsuranceRecord insurance(const QString& company, const QDateTime& due, std::optional<double> amount,
                                     InsuranceType type = InsuranceType::eczane)
    {
        NewInsuranceRecord in;
        in.type = type;
        in.companyName = company;
        in.dueDate = due;
        in.amount = amount;
        return InsuranceRepository().add(in);
    }
    // Works on its own copy, so the caller's record still says unpaid. It writes through update
    // instead of markPaid, which lets a test choose any payment time or none.
    static void setPaid(InsuranceRecord r, std::optional<QDateTime> paidAt)
    {
        r.isPaid = true;
        r.paidAt = paidAt;
        InsuranceRepository().update(r);
    }
    static QStringList keysOf(const QString& box, const QString& id)
    {
        QStringList keys;
        // The record must live in a local while the loop runs, because items() only refers to it.
        const Record stored = RecordBox(box).get(id).value();
        for (const auto& [key, value] : stored.items())
            keys << QString::fromStdString(key);
        return keys;
    }
};

} // namespace

TEST_F(InsuranceLeaseTest, InsuranceRecordsStoreThirteenKeysAndReadMissingValuesAsThePartSays)
{
    const InsuranceRecord r = insurance(QStringLiteral("  Anadolu Sigorta "), kInsuranceNow.addDays(3), 1200,
                                        InsuranceType::receteKesinti);
    // The repository trims the company name before it is stored, so the record returned by add
    // already has the clean form.
    EXPECT_EQ(r.companyName, QStringLiteral("Anadolu Sigorta"));
    EXPECT_EQ(keysOf(kInsuranceRecordsBox, r.id),
              QStringList({"id", "type", "companyName", "policyNumber", "amount", "dueDate", "isPaid", "paidAt", "note",
                           "attachmentFileId", "attachmentPath", "attachmentName", "createdAt"}));
    // Reading back must give an equal record, which covers every field the comparison looks at,
    // including the trimmed name.
    EXPECT_EQ(InsuranceRepository().all().at(0), r);

    auto box = BoxStore::box(kInsuranceRecordsBox);
    box->clear();
    // A readable record with gaps. The unknown type "kasko" reads as eczane, the missing due date
    // as now, the whole number 5 as 5.0 and "dün" as no payment date.
    box->put(QStringLiteral("a"), Record{{"id", "a"}, {"type", "kasko"}, {"amount", 5}, {"paidAt", "dün"}});
    // A number where text belongs makes a record unreadable, here in the name and in the next one
    // in the id. Both are skipped and counted.
    box->put(QStringLiteral("b"), Record{{"id", "b"}, {"companyName", 3}});
    box->put(QStringLiteral("c"), Record{{"id", 7}});
    const std::vector<InsuranceRecord> all = InsuranceRepository().all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].type, InsuranceType::eczane);
    EXPECT_EQ(all[0].dueDate, kInsuranceNow);
    EXPECT_EQ(all[0].amount, 5.0);
    EXPECT_FALSE(all[0].paidAt);
    EXPECT_EQ(CorruptRecords::counts().value(kInsuranceRecordsBox), 2);
    EXPECT_EQ(insuranceTypeLabel(insuranceTypeFromString(QStringLiteral("receteKesinti"))),
              QStringLiteral("Reçete Kesinti Sigortası"));
}

TEST_F(InsuranceLeaseTest, InsuranceTabsOrderByDueAndPaidTimesAndTheMonthSummaryCountsThisMonth)
{
    const InsuranceRecord dueThisMonth = insurance(QStringLiteral("A"), QDateTime(QDate(2025, 5, 30), QTime(0, 0)),
                                                   1000);
    // Due in April but paid an hour ago, so it counts as this month's payment.
    setPaid(insurance(QStringLiteral("B"), QDateTime(QDate(2025, 4, 20), QTime(0, 0)), 500),
            kInsuranceNow.addSecs(-3600));
    // The reverse case: due in May but paid on 15 April, so it adds to none of the three sums.
    setPaid(insurance(QStringLiteral("C"), QDateTime(QDate(2025, 5, 2), QTime(0, 0)), 300),
            kInsuranceNow.addMonths(-1));
    insurance(QStringLiteral("D"), kInsuranceNow, std::nullopt);
    // Paid without a date, so the summary cannot place its 80 in a month and leaves it out.
    setPaid(insurance(QStringLiteral("E"), kInsuranceNow, 80), std::nullopt);
    insurance(QStringLiteral("F"), kInsuranceNow.addDays(-3), 50, InsuranceType::receteKesinti);

    const InsuranceSummary s = InsuranceRepository().monthlySummary();
    // Only B was paid in May.
    EXPECT_DOUBLE_EQ(s.paid, 500);
    // 500 paid, plus 1000 for A and 50 for F, which are due in May and unpaid. F has the other
    // type, so the summary covers both types, and D has no amount to add.
    EXPECT_DOUBLE_EQ(s.total, 1550);
    EXPECT_DOUBLE_EQ(s.remaining, 1050);

    const InsuranceRepository repo;
    QStringList pending, paid;
    for (const InsuranceRecord& r : repo.pendingByType(InsuranceType::eczane))
        pending << r.companyName;
    for (const InsuranceRecord& r : repo.paidByType(InsuranceType::eczane))
        paid << r.companyName;
    // The earliest due date comes first, 15 May before 30 May. F is left out because it belongs to
    // the other type.
    EXPECT_EQ(pending, QStringList({"D", "A"}));
    EXPECT_EQ(paid, QStringList({"E", "B", "C"})); // E has no paidAt: its createdAt (now) counts
    EXPECT_EQ(repo.byType(InsuranceType::receteKesinti).size(), 1u);

    InsuranceRecord r = dueThisMonth;
    // The clock moves on a minute so that A's payment is later than E's createdAt. At the same
    // instant the two would tie and the check for the first place would prove nothing.
    TrClock::setNow(kInsuranceNow.addSecs(60));
    repo.markPaid(r);
    EXPECT_EQ(repo.paidByType(InsuranceType::eczane).at(0).companyName, QStringLiteral("A"));
    repo.markUnpaid(r);
    EXPECT_FALSE(r.paidAt);
    // A is back beside D, so markUnpaid has changed the stored record and not just the local one.
    EXPECT_EQ(repo.pendingByType(InsuranceType::eczane).size(), 2u);
}

TEST_F(InsuranceLeaseTest, LeasesSortByPlainLowerCasedNamesAndTotalTheIncludedRents)
{
    // One input is reused for all five leases. Each pass overwrites the name, the rent and the
    // flag, and the start date stays the same.
    NewLeaseContract in;
    in.startDate = kInsuranceNow;
    for (const auto& [name, rent, included] :
         {std::tuple{"ahmet", 100.0, true}, std::tuple{"Zeynep", 50.5, true}, std::tuple{"AHMET", 1000.0, false},
          std::tuple{"Çiğdem", 7.0, false}, std::tuple{"Bora", 25000.6, true}}) {
        in.landlordName = QString::fromUtf8(name);
        in.currentRentAmount = rent;
        in.includeInTotal = included;
        LeaseContractRepository().add(in);
    }
    QStringList names;
    for (const LeaseContract& c : LeaseContractRepository().all())
        names << c.landlordName;
    // Names differing only in case sort together, in either order.
    ASSERT_EQ(names.size(), 5);
    EXPECT_EQ(names[0].toLower(), QStringLiteral("ahmet"));
    EXPECT_EQ(names[1].toLower(), QStringLiteral("ahmet"));
    // "Çiğdem" comes after "Zeynep" because the names are compared by character code, where ç lies
    // beyond z. A Turkish alphabetical order would put it straight after "Bora".
    EXPECT_EQ(names.mid(2), QStringList({"Bora", "Zeynep", "Çiğdem"}));
    // 100 + 50.5 + 25000.6. The rents of "AHMET" and "Çiğdem" are left out by their flag.
    EXPECT_DOUBLE_EQ(LeaseContractRepository().totalIncludedAmount(), 25151.1);

    const LeaseContract first = LeaseContractRepository().all().at(0);
    EXPECT_EQ(keysOf(kLeaseContractsBox, first.id),
              QStringList({"id", "landlordName", "landlordContact", "currentRentAmount", "startDate",
                           "rentIncreaseMonth", "contractEndDate", "includeInTotal", "attachmentFileId",
                           "attachmentPath", "attachmentName", "createdAt"}));

    auto box = BoxStore::box(kLeaseContractsBox);
    box->clear();
    // Only the end date is bad, and as unreadable text it simply reads as none. The missing start
    // date becomes now and the missing increase month becomes 1.
    box->put(QStringLiteral("a"), Record{{"id", "a"}, {"currentRentAmount", 900}, {"contractEndDate", "?"}});
    // The month is stored as a number, so a month name is the wrong type and costs the whole
    // record.
    box->put(QStringLiteral("b"), Record{{"id", "b"}, {"rentIncreaseMonth", "Mart"}});
    const std::vector<LeaseContract> all = LeaseContractRepository().all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].rentIncreaseMonth, 1);
    EXPECT_DOUBLE_EQ(all[0].currentRentAmount, 900);
    EXPECT_FALSE(all[0].contractEndDate);
    EXPECT_EQ(all[0].startDate, kInsuranceNow);
    EXPECT_EQ(CorruptRecords::counts().value(kLeaseContractsBox), 1);
}
