// The finance repositories release the receipts, policies, contracts and
// cheque photos their records no longer name.
#include "common/attachment_release.h"
#include "finance/expense_repository.h"
#include "finance/financial_document_repository.h"
#include "finance/insurance_repository.h"
#include "finance/lease_contract_repository.h"
#include "finance_test_support.h"

using namespace rudo;

namespace {

// Makes a record of the finance kinds name the attachment.
template <typename T>
void nameAttachment(T& record, const QString& id)
{
    // Works for any record with an attachment member that offers pick(id, name), so one helper
    // serves all four kinds tested below.
    record.attachment.pick(id, QStringLiteral("belge.pdf"));
}

// Adds nothing but a suite name of its own. The base class already opens the attachments box along
// with the boxes of the records.
class FinanceAttachmentTest : public test::FinanceBoxesTest {};

} // namespace

// Each block hands the shared check a stored record, a way to name an attachment in it, and the
// repository's update and remove as functions. The same rules are thus tested on four repositories
// that have no common interface.
TEST_F(FinanceAttachmentTest, UpdatesAndRemovalsReleaseWhatTheRecordNoLongerNames)
{
    const QDateTime day(QDate(2025, 5, 15), QTime(0, 0));
    {
        // The checks run inside a shared helper, so a failure there would not tell which
        // repository it belongs to. The trace adds that and ends with the block.
        SCOPED_TRACE("masraf");
        const ExpenseRepository repository;
        NewExpense input;
        input.amount = 10;
        input.date = day;
        test::expectAttachmentsReleased<Expense>(
            repository.add(input), nameAttachment<Expense>, [&](const Expense& e) { repository.update(e); },
            [&](const QString& id) { repository.remove(id); });
    }
    {
        SCOPED_TRACE("sigorta");
        const InsuranceRepository repository;
        NewInsuranceRecord input;
        input.companyName = QStringLiteral("Anadolu");
        input.dueDate = day;
        test::expectAttachmentsReleased<InsuranceRecord>(
            repository.add(input), nameAttachment<InsuranceRecord>,
            [&](const InsuranceRecord& r) { repository.update(r); }, [&](const QString& id) { repository.remove(id); });
    }
    {
        SCOPED_TRACE("kira");
        const LeaseContractRepository repository;
        NewLeaseContract input;
        input.landlordName = QStringLiteral("Ayşe Hanım");
        input.startDate = day;
        test::expectAttachmentsReleased<LeaseContract>(
            repository.add(input), nameAttachment<LeaseContract>, [&](const LeaseContract& c) { repository.update(c); },
            [&](const QString& id) { repository.remove(id); });
    }
    {
        SCOPED_TRACE("çek");
        const FinancialDocumentRepository repository;
        FinancialDocumentDraft draft;
        draft.supplierName = QStringLiteral("Depo");
        draft.issueDate = day;
        draft.dueDate = day.addDays(30);
        // Unlike the three repositories above, this one gets its input by way of newDraft(), which
        // turns the draft into what add() takes.
        test::expectAttachmentsReleased<FinancialDocument>(
            repository.add(FinancialDocumentRepository::newDraft(draft)), nameAttachment<FinancialDocument>,
            [&](const FinancialDocument& d) { repository.update(d); },
            [&](const QString& id) { repository.remove(id); });
    }
}
