#pragma once
// Cheques and promissory notes given to depots and firms (box
// be_financial_documents), with their due dates, optional amounts, the photo
// of the paper and whether they were paid.
#include "core/record.h"
#include "personal/attachment_store.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace rudo {

enum class FinancialDocType { cek, senet };

QString financialDocTypeName(FinancialDocType type);
// "cek" or "senet"; any other text (also "Senet") or none reads as cek.
FinancialDocType financialDocTypeFromName(const std::optional<QString>& name);
// "Çek" or "Senet".
QString financialDocTypeLabel(FinancialDocType type);

struct FinancialDocument {
    QString id; // UUID version 4
    FinancialDocType docType = FinancialDocType::cek;
    std::optional<QString> supplierId;
    QString supplierNameFallback; // the supplier's name at the last save; shown everywhere
    QDateTime issueDate;
    QDateTime dueDate;
    std::optional<double> amount; // lira
    RecordAttachment attachment;  // attachmentFileId, attachmentPath, attachmentName
    bool isPaid = false;
    std::optional<QDateTime> paidAt;
    QDateTime createdAt;

    // The last day it may be paid: the due date for a cheque; for a note three
    // calendar days later at the same time of day (the protest period).
    QDateTime lastPayableDate() const;
    // "cek_senet_" + id.
    QString reminderId() const { return QStringLiteral("cek_senet_") + id; }

    // All thirteen keys in their order; amount and paidAt null when absent.
    Record toMap() const;
    // "id" must be a text; missing or unparsable dates (but paidAt) read as now.
    // A value of the wrong kind raises RecordTypeError.
    static FinancialDocument fromMap(const Record& map);

    friend bool operator==(const FinancialDocument&, const FinancialDocument&) = default;
};

// Three amounts of the current calendar month, in lira.
struct FinancialDocumentSummary {
    double paid = 0;
    double remaining = 0;
    double total = 0;
};

} // namespace rudo

Q_DECLARE_METATYPE(rudo::FinancialDocument)
