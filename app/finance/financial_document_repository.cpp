/*
 * Reads and writes the stored cheques and notes, sorts them into pending, recently paid and
 * archived, and sums the current month. Each of these views starts from all(), which decodes the
 * box, and then filters. Writes meet in update, which marking and adding go through, so an
 * attachment that is dropped is released on each of these paths. A new document is first made by
 * newDraft and stored only when add is called.
 */
#include "finance/financial_document_repository.h"

#include "core/record_time.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"

#include <algorithm>

namespace rudo {
namespace {

// Comes to 2,592,000 seconds, a fixed span and not a calendar month.
constexpr qint64 kRecentSeconds = 30LL * 24 * 60 * 60;

bool sameDocumentMonth(const QDateTime& a, const QDateTime& b)
{
    return a.date().year() == b.date().year() && a.date().month() == b.date().month();
}

// The moment a paid document is ordered by.
QDateTime paidOrder(const FinancialDocument& d) { return d.paidAt.value_or(d.createdAt); }

} // namespace

FinancialDocumentRepository::FinancialDocumentRepository() : m_box(kFinancialDocumentsBox) {}

std::vector<FinancialDocument> FinancialDocumentRepository::all() const
{
    return m_box.decodeAll<FinancialDocument>(FinancialDocument::fromMap);
}

std::vector<FinancialDocument> FinancialDocumentRepository::pending() const
{
    std::vector<FinancialDocument> out;
    // The loop works on the temporary list that all() returned, so documents can be moved out of
    // it instead of copied.
    for (FinancialDocument& d : all())
        if (!d.isPaid)
            out.push_back(std::move(d));
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.dueDate < b.dueDate; });
    return out;
}

std::vector<FinancialDocument> FinancialDocumentRepository::paidRecent() const
{
    // paidRecent and archived must use the same cutoff and opposite comparisons, so that a paid
    // document falls into one of them. One paid exactly 30 days ago is archived; one without
    // paidAt stays recent.
    const QDateTime cutoff = TrClock::now().addSecs(-kRecentSeconds);
    std::vector<FinancialDocument> out;
    for (FinancialDocument& d : all())
        if (d.isPaid && (!d.paidAt || *d.paidAt > cutoff))
            out.push_back(std::move(d));
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return paidOrder(a) > paidOrder(b); });
    return out;
}

std::vector<FinancialDocument> FinancialDocumentRepository::archived() const
{
    const QDateTime cutoff = TrClock::now().addSecs(-kRecentSeconds);
    std::vector<FinancialDocument> out;
    for (FinancialDocument& d : all())
        if (d.isPaid && d.paidAt && *d.paidAt <= cutoff)
            out.push_back(std::move(d));
    // paidAt can be dereferenced without a check because the filter above kept only documents that
    // have one.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return *a.paidAt > *b.paidAt; });
    return out;
}

FinancialDocumentSummary FinancialDocumentRepository::monthlySummary() const
{
    const QDateTime now = TrClock::now();
    FinancialDocumentSummary s;
    for (const FinancialDocument& d : all()) {
        if (!d.amount)
            continue;
        if (d.isPaid) {
            // A paid document counts in the month of its payment, not of its due date. With 1000
            // paid this month, 400 unpaid and due this month, and 250 due this month but paid last
            // month, paid is 1000, total 1400 and remaining 400.
            if (d.paidAt && sameDocumentMonth(*d.paidAt, now)) {
                s.paid += *d.amount;
                s.total += *d.amount;
            }
        } else if (sameDocumentMonth(d.dueDate, now)) {
            s.total += *d.amount;
        }
    }
    s.remaining = s.total - s.paid;
    return s;
}

void FinancialDocumentRepository::markPaid(FinancialDocument& document) const
{
    // The change is made on a copy and handed back only after the write, so if update throws, the
    // caller's document still matches what it was before.
    FinancialDocument changed = document;
    changed.isPaid = true;
    changed.paidAt = TrClock::now();
    update(changed);
    document = changed;
}

void FinancialDocumentRepository::markUnpaid(FinancialDocument& document) const
{
    // Uses a copy for the same reason as markPaid. The earlier payment time is lost, and marking
    // the document paid again records a new one.
    FinancialDocument changed = document;
    changed.isPaid = false;
    changed.paidAt.reset();
    update(changed);
    document = changed;
}

FinancialDocument FinancialDocumentRepository::newDraft(const FinancialDocumentDraft& draft)
{
    FinancialDocument d;
    // The id exists before anything is stored, so reminderId can already be used on the draft.
    d.id = newRecordId();
    d.docType = draft.docType;
    d.supplierId = draft.supplierId;
    d.supplierNameFallback = draft.supplierName;
    d.issueDate = draft.issueDate;
    d.dueDate = draft.dueDate;
    d.amount = draft.amount;
    d.attachment = draft.attachment;
    d.createdAt = TrClock::now();
    return d;
}

// Takes the document as it is, so it must already carry its id and createdAt, as newDraft sets
// them.
FinancialDocument FinancialDocumentRepository::add(const FinancialDocument& document) const
{
    update(document);
    return document;
}

void FinancialDocumentRepository::update(const FinancialDocument& document) const
{
    putReleasingAttachment(m_box, document.id, document.toMap());
}

void FinancialDocumentRepository::remove(const QString& id) const { removeReleasingAttachment(m_box, id); }

} // namespace rudo
