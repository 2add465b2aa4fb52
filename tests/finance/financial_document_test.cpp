// Cheques and promissory notes: the stored map, the last payable date, the
// pending / recent / archived windows, marking paid and the month's summary.
#include "core/tr_date.h"
#include "finance/financial_document_repository.h"
#include "finance_test_support.h"
#include "personal/record_box.h"
#include "storage/box.h"
#include "storage/safe_decode.h"

#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Every date below is set relative to this moment, so the thirty-day windows and the month of the
// summary do not depend on the day the tests run.
const QDateTime kDocumentNow(QDate(2025, 5, 15), QTime(10, 0));

// Puts the clock at kDocumentNow for each test. The repository stamps createdAt and paidAt from
// that clock, so the tests can compare both exactly.
class FinancialDocumentTest : public test::FinanceBoxesTest {
protected:
    void SetUp() override
    {
        FinanceBoxesTest::SetUp();
        TrClock::setNow(kDocumentNow);
    }
    void TearDown() override
    {
        // An empty value replaces the pinned time, so May 2025 does not carry over into tests that
        // run later in the same process.
        TrClock::setNow({});
        FinanceBoxesTest::TearDown();
    }
    // Adds one document through the repository and returns what add gives back. The issue date is
    // put thirty days before the due date, and the supplier id is derived from the name, so a test
    // only has to choose what it checks.
    static FinancialDocument store(const QString& name, FinancialDocType type, const QDateTime& due,
                                   std::optional<double> amount = std::nullopt, bool paid = false,
                                   std::optional<QDateTime> paidAt = std::nullopt)
    {
        FinancialDocumentDraft draft;
        draft.docType = type;
        draft.supplierId = QStringLiteral("s-") + name;
        draft.supplierName = name;
        draft.issueDate = due.addDays(-30);
        draft.dueDate = due;
        draft.amount = amount;
        FinancialDocument d = FinancialDocumentRepository::newDraft(draft);
        // The paid state is written directly instead of through markPaid, which would stamp the
        // pinned now. The tests need payments dated 29 or 45 days back, and paid documents with no
        // date.
        d.isPaid = paid;
        d.paidAt = paidAt;
        return FinancialDocumentRepository().add(d);
    }
    // Keeps the order of the list, so one comparison checks both which documents a query returns
    // and how it sorts them.
    static QStringList names(const std::vector<FinancialDocument>& list)
    {
        QStringList out;
        for (const FinancialDocument& d : list)
            out << d.supplierNameFallback;
        return out;
    }
};

} // namespace

TEST_F(FinancialDocumentTest, StoresThirteenKeysAndReadsOddValuesAsThePartSays)
{
    const FinancialDocument d = store(QStringLiteral("Selçuk"), FinancialDocType::senet, kDocumentNow.addDays(5));
    // The record is held in a local so that it outlives the loop over its items.
    const Record map = *RecordBox(kFinancialDocumentsBox).get(d.id);
    QStringList keys;
    for (const auto& [key, value] : map.items())
        keys << QString::fromStdString(key);
    // Comparing lists checks the order of the keys as well as their presence. The amount and
    // paidAt are unset in this document and still keep their places, stored as null.
    EXPECT_EQ(keys,
              QStringList({"id", "docType", "supplierId", "supplierNameFallback", "issueDate", "dueDate", "amount",
                           "attachmentFileId", "attachmentPath", "attachmentName", "isPaid", "paidAt", "createdAt"}));
    EXPECT_EQ(map["docType"], "senet");
    EXPECT_TRUE(map["amount"].is_null());
    EXPECT_TRUE(map["paidAt"].is_null());
    EXPECT_EQ(FinancialDocument::fromMap(map), d);

    auto box = BoxStore::box(kFinancialDocumentsBox);
    // The raw records below go in without the repository, so they can hold values it would not
    // write itself.
    box->clear();
    // Wrong text in a field of the right JSON type is forgiven. "Senet" with a capital is not the
    // stored name "senet" and reads as cek, "yarın" is no date and becomes now, and "dün" leaves
    // paidAt empty.
    box->put(QStringLiteral("a"),
             Record{{"id", "a"}, {"docType", "Senet"}, {"dueDate", "yarın"}, {"paidAt", "dün"}, {"isPaid", true}});
    // The next three records each hold one value of the wrong JSON type: text for an amount, text
    // for a flag and a number for a name. That drops the whole record instead of falling back.
    box->put(QStringLiteral("b1"), Record{{"id", "b1"}, {"amount", "100"}});
    box->put(QStringLiteral("b2"), Record{{"id", "b2"}, {"isPaid", "evet"}});
    box->put(QStringLiteral("b3"), Record{{"id", "b3"}, {"attachmentName", 4}});
    const std::vector<FinancialDocument> all = FinancialDocumentRepository().all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].docType, FinancialDocType::cek);
    EXPECT_EQ(all[0].dueDate, kDocumentNow);
    EXPECT_FALSE(all[0].paidAt);
    EXPECT_EQ(all[0].supplierNameFallback, QString());
    // The three are b1, b2 and b3. The bad text inside record a does not count as corruption.
    EXPECT_EQ(CorruptRecords::counts().value(kFinancialDocumentsBox), 3);
}

TEST_F(FinancialDocumentTest, ANoteMayBePaidThreeCalendarDaysAfterItsDueDateACheckOnlyOnIt)
{
    FinancialDocument d;
    // The type is left at its default, which has to act as a cheque for the first check to hold.
    d.dueDate = QDateTime(QDate(2025, 5, 20), QTime(14, 30));
    EXPECT_EQ(d.lastPayableDate(), d.dueDate);
    d.docType = FinancialDocType::senet;
    // 20 May plus three days gives 23 May, and the time of day is kept.
    EXPECT_EQ(d.lastPayableDate(), QDateTime(QDate(2025, 5, 23), QTime(14, 30)));
    // Across a daylight-saving change a local midnight stays a local midnight.
    const QTimeZone berlin("Europe/Berlin");
    // Berlin moves its clocks forward on 30 March 2025, so these three calendar days last only 71
    // hours. Adding 72 hours would give 01:00 on 1 April instead of midnight.
    d.dueDate = QDateTime(QDate(2025, 3, 29), QTime(0, 0), berlin);
    EXPECT_EQ(d.lastPayableDate(), QDateTime(QDate(2025, 4, 1), QTime(0, 0), berlin));
}

TEST_F(FinancialDocumentTest, PendingRecentAndArchivedSplitAtThirtyDaysAndMarkingMovesDocuments)
{
    // Stored in an order that matches none of the lists expected below, so those lists can only
    // come from the sorting.
    store(QStringLiteral("later"), FinancialDocType::cek, kDocumentNow.addDays(10));
    // An unpaid document stays pending however old its due date is. Only the time of payment moves
    // a document to the archive.
    store(QStringLiteral("overdue"), FinancialDocType::senet, kDocumentNow.addDays(-40));
    store(QStringLiteral("paid29"), FinancialDocType::cek, kDocumentNow.addDays(-60), 10, true,
          kDocumentNow.addDays(-29));
    store(QStringLiteral("paid31"), FinancialDocType::cek, kDocumentNow.addDays(-60), 10, true,
          kDocumentNow.addDays(-31));
    store(QStringLiteral("paid45"), FinancialDocType::cek, kDocumentNow.addDays(-60), 10, true,
          kDocumentNow.addDays(-45));
    store(QStringLiteral("paidNoDate"), FinancialDocType::cek, kDocumentNow.addDays(-60), 10, true);
    store(QStringLiteral("paid1"), FinancialDocType::cek, kDocumentNow.addDays(-60), 10, true,
          kDocumentNow.addDays(-1));

    const FinancialDocumentRepository repo;
    EXPECT_EQ(names(repo.pending()), QStringList({"overdue", "later"}));
    // A paid one without paidAt is ordered by its createdAt (now here).
    EXPECT_EQ(names(repo.paidRecent()), QStringList({"paidNoDate", "paid1", "paid29"}));
    // Both lists of paid documents put the latest payment first, so 31 days ago comes before 45.
    EXPECT_EQ(names(repo.archived()), QStringList({"paid31", "paid45"}));

    FinancialDocument d = repo.archived().at(0);
    // Clears the date on the caller's copy as well as in the box, so the same variable can go on
    // to markPaid below.
    repo.markUnpaid(d);
    EXPECT_FALSE(d.paidAt);
    // paid31 was due 60 days ago, ahead of overdue at 40, so it returns at the front.
    EXPECT_EQ(names(repo.pending()), QStringList({"paid31", "overdue", "later"}));
    EXPECT_EQ(names(repo.archived()), QStringList({"paid45"}));
    repo.markPaid(d);
    EXPECT_EQ(d.paidAt, kDocumentNow);
    const std::vector<FinancialDocument> recent = repo.paidRecent();
    // Looks for the document anywhere in the list, because its payment time now equals the
    // createdAt that orders paidNoDate and the order of that tie is not part of the test.
    EXPECT_TRUE(std::any_of(recent.begin(), recent.end(),
                            [&](const auto& r) { return r.id == d.id && r.paidAt == kDocumentNow; }));
    repo.remove(d.id);
    EXPECT_EQ(repo.all().size(), 6u);
}

TEST_F(FinancialDocumentTest, TheMonthlySummaryCountsThisMonthsPaymentsAndDueUnpaidAmounts)
{
    // Each amount is different, so a wrong sum points to the document that was counted by mistake.
    store(QStringLiteral("due this month"), FinancialDocType::cek, QDateTime(QDate(2025, 5, 28), QTime(0, 0)), 300);
    store(QStringLiteral("last month, paid now"), FinancialDocType::senet, QDateTime(QDate(2025, 4, 20), QTime(0, 0)),
          200, true, kDocumentNow.addDays(-3));
    store(QStringLiteral("no amount"), FinancialDocType::cek, kDocumentNow.addDays(1));
    store(QStringLiteral("overdue from April"), FinancialDocType::cek, QDateTime(QDate(2025, 4, 2), QTime(0, 0)), 900);
    store(QStringLiteral("paid in April, due now"), FinancialDocType::cek, kDocumentNow, 50, true,
          kDocumentNow.addMonths(-1));
    store(QStringLiteral("due next month"), FinancialDocType::cek, kDocumentNow.addMonths(1), 70);
    // Paid, but with no payment date it belongs to no month. Its createdAt is not used here,
    // although paidRecent sorts by it.
    store(QStringLiteral("paid without date"), FinancialDocType::cek, kDocumentNow, 40, true);

    const FinancialDocumentSummary s = FinancialDocumentRepository().monthlySummary();
    // Only the April document paid on 12 May counts, since payments go by the month they were
    // made. The 50 paid on 15 April is left out although it is due in May.
    EXPECT_DOUBLE_EQ(s.paid, 200);
    // 200 paid this month plus the 300 due on 28 May and still unpaid. The 900 overdue from April
    // and the 70 due in June stay out, and the document without an amount adds nothing.
    EXPECT_DOUBLE_EQ(s.total, 500);
    EXPECT_DOUBLE_EQ(s.remaining, 300);
    // The overdue document is missing from the month's sums but still leads the pending list, as
    // it has the earliest due date.
    EXPECT_EQ(FinancialDocumentRepository().pending().front().supplierNameFallback,
              QStringLiteral("overdue from April"));
}
