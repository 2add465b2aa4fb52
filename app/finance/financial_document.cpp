/*
 * Converts cheques and promissory notes to and from stored records, and maps their type to a
 * stored name and to a label for display. The two texts are not interchangeable, because reading
 * matches the stored name exactly. toMap and fromMap must agree on the keys; those of the
 * attachment are written and read by RecordAttachment.
 */
#include "finance/financial_document.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

namespace rudo {

QString financialDocTypeName(FinancialDocType type)
{
    return type == FinancialDocType::senet ? QStringLiteral("senet") : QStringLiteral("cek");
}

// An unknown name is not preserved: it reads as cek, and the next save writes "cek" in its place.
FinancialDocType financialDocTypeFromName(const std::optional<QString>& name)
{
    return name && *name == QLatin1String("senet") ? FinancialDocType::senet : FinancialDocType::cek;
}

QString financialDocTypeLabel(FinancialDocType type)
{
    return type == FinancialDocType::senet ? QStringLiteral("Senet") : QStringLiteral("Çek");
}

// A senet due on 30 March at 00:00 gives 2 April at 00:00; a cek gives its due date unchanged.
QDateTime FinancialDocument::lastPayableDate() const
{
    // Calendar days, not 72 hours: across a daylight-saving change a local
    // midnight must stay a local midnight.
    return docType == FinancialDocType::senet ? dueDate.addDays(3) : dueDate;
}

Record FinancialDocument::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["docType"] = financialDocTypeName(docType).toStdString();
    map["supplierId"] = fields::textOrNull(supplierId);
    map["supplierNameFallback"] = supplierNameFallback.toStdString();
    map["issueDate"] = fields::isoText(issueDate).toStdString();
    map["dueDate"] = fields::isoText(dueDate).toStdString();
    // Null keeps an unknown amount apart from an amount of 0.
    map["amount"] = amount ? Record(*amount) : Record(nullptr);
    attachment.writeTo(map);
    map["isPaid"] = isPaid;
    map["paidAt"] = paidAt ? Record(fields::isoText(*paidAt).toStdString()) : Record(nullptr);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

FinancialDocument FinancialDocument::fromMap(const Record& map)
{
    FinancialDocument d;
    d.id = fields::requireText(map, "id");
    d.docType = financialDocTypeFromName(fields::optText(map, "docType"));
    d.supplierId = fields::optText(map, "supplierId");
    d.supplierNameFallback = fields::optText(map, "supplierNameFallback").value_or(QString());
    // One clock reading serves the three fallbacks, so dates missing from the same record come out
    // equal.
    const QDateTime now = TrClock::now();
    d.issueDate = fields::optDateTime(map, "issueDate").value_or(now);
    d.dueDate = fields::optDateTime(map, "dueDate").value_or(now);
    d.amount = fields::optNumber(map, "amount");
    // The three attachment keys must hold text or null like every other key.
    for (const char* key : {"attachmentFileId", "attachmentPath", "attachmentName"})
        fields::optText(map, key);
    d.attachment = RecordAttachment::readFrom(map);
    d.isPaid = fields::boolOr(map, "isPaid", false);
    // Has no fallback to now, which would make an old payment look like one made today.
    d.paidAt = fields::optDateTime(map, "paidAt");
    d.createdAt = fields::optDateTime(map, "createdAt").value_or(now);
    return d;
}

} // namespace rudo
