#pragma once
// The pharmacy's insurance policies, one record per policy term (box
// be_insurance_records): the pharmacy insurance and the prescription-deduction
// insurance, with premium, renewal date, paid mark and policy document.
#include "core/record.h"
#include "personal/attachment_store.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace rudo {

enum class InsuranceType { eczane, receteKesinti };

QString insuranceTypeName(InsuranceType type);
// The type of that name; a missing or unknown name gives eczane.
InsuranceType insuranceTypeFromString(const std::optional<QString>& name);
// "Eczane Sigortası" or "Reçete Kesinti Sigortası".
QString insuranceTypeLabel(InsuranceType type);

struct InsuranceRecord {
    QString id; // UUID version 4
    InsuranceType type = InsuranceType::eczane;
    QString companyName;
    std::optional<QString> policyNumber;
    std::optional<double> amount; // the premium, lira
    QDateTime dueDate;
    bool isPaid = false;
    std::optional<QDateTime> paidAt;
    std::optional<QString> note;
    RecordAttachment attachment; // attachmentFileId, attachmentPath, attachmentName
    QDateTime createdAt;

    // "sigorta_" + id.
    QString reminderId() const { return QStringLiteral("sigorta_") + id; }

    // All thirteen keys in their order, absent values as null.
    Record toMap() const;
    // "id" must be a text; a missing or unparsable dueDate or createdAt reads
    // as now. A value of the wrong kind raises RecordTypeError.
    static InsuranceRecord fromMap(const Record& map);

    friend bool operator==(const InsuranceRecord&, const InsuranceRecord&) = default;
};

// Three premium amounts of the current calendar month, in lira.
struct InsuranceSummary {
    double paid = 0;
    double remaining = 0;
    double total = 0;
};

} // namespace rudo
