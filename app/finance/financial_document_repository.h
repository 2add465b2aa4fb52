#pragma once
// The stored cheques and promissory notes (box be_financial_documents).
// Stateless; "now" comes from TrClock; writes throw StorageError (also for a
// box locked in this session).
#include "finance/financial_document.h"
#include "personal/record_box.h"

#include <vector>

namespace rudo {

// What newDraft makes a document from.
struct FinancialDocumentDraft {
    std::optional<double> amount;
    RecordAttachment attachment;
    FinancialDocType docType = FinancialDocType::cek;
    QDateTime dueDate;
    QDateTime issueDate;
    std::optional<QString> supplierId;
    QString supplierName;
};

class FinancialDocumentRepository {
public:
    FinancialDocumentRepository();

    // Every readable document in the box's order; the others are skipped and
    // counted under be_financial_documents.
    std::vector<FinancialDocument> all() const;
    // The unpaid ones, earliest due date first.
    std::vector<FinancialDocument> pending() const;
    // The paid ones with no paidAt or paid within the last 30 days, latest
    // first (by createdAt where paidAt is missing).
    std::vector<FinancialDocument> paidRecent() const;
    // The paid ones with a paidAt more than 30 days ago, latest first.
    std::vector<FinancialDocument> archived() const;
    // This calendar month: paid = amounts paid this month; total = that plus
    // the unpaid amounts due this month; remaining = total - paid.
    FinancialDocumentSummary monthlySummary() const;

    // Sets isPaid and paidAt = now, then writes.
    void markPaid(FinancialDocument& document) const;
    // Clears isPaid and paidAt, then writes.
    void markUnpaid(FinancialDocument& document) const;
    // A new, unwritten document: new id, not paid, createdAt now.
    static FinancialDocument newDraft(const FinancialDocumentDraft& draft);
    FinancialDocument add(const FinancialDocument& document) const;
    // Writes the record; the attachment it no longer names is released
    // (putReleasingAttachment).
    void update(const FinancialDocument& document) const;
    // Removes the record, then its attachment (removeReleasingAttachment).
    void remove(const QString& id) const;

private:
    RecordBox m_box;
};

} // namespace rudo
