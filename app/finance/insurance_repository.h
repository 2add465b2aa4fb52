#pragma once
// The stored insurance records (box be_insurance_records). Stateless; "now"
// comes from TrClock; writes throw StorageError (also for a locked box).
#include "finance/insurance_record.h"
#include "personal/record_box.h"

#include <vector>

namespace rudo {

// What add makes a record from.
struct NewInsuranceRecord {
    InsuranceType type = InsuranceType::eczane;
    QString companyName;
    std::optional<QString> policyNumber;
    std::optional<double> amount;
    QDateTime dueDate;
    std::optional<QString> note;
    RecordAttachment attachment;
};

class InsuranceRepository {
public:
    InsuranceRepository();

    // Every readable record in the box's order; the others are skipped and
    // counted under be_insurance_records.
    std::vector<InsuranceRecord> all() const;
    // The type's records, earliest due date first.
    std::vector<InsuranceRecord> byType(InsuranceType type) const;
    // Its unpaid records, earliest due date first.
    std::vector<InsuranceRecord> pendingByType(InsuranceType type) const;
    // Its paid records, latest paidAt (createdAt where missing) first.
    std::vector<InsuranceRecord> paidByType(InsuranceType type) const;
    // This month: paid = premiums paid this month; total = that plus the
    // unpaid premiums due this month; remaining = total - paid.
    InsuranceSummary monthlySummary() const;

    // A new unpaid record: new id, company name trimmed, createdAt now; stored.
    InsuranceRecord add(const NewInsuranceRecord& input) const;
    // Writes the record; the attachment it no longer names is released
    // (putReleasingAttachment).
    void update(const InsuranceRecord& record) const;
    // Sets isPaid and paidAt = now, then writes.
    void markPaid(InsuranceRecord& record) const;
    // Clears isPaid and paidAt, then writes.
    void markUnpaid(InsuranceRecord& record) const;
    // Removes the record, then its attachment (removeReleasingAttachment).
    void remove(const QString& id) const;

private:
    RecordBox m_box;
};

} // namespace rudo
