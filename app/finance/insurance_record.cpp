/*
 * Converts an insurance policy term to and from its stored record, and maps the policy type to a
 * stored name and to a label for display. toMap and fromMap must use the same keys, with those of
 * the attachment left to RecordAttachment. On reading, only the id is required; a missing value
 * becomes a default or stays absent.
 */
#include "finance/insurance_record.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

namespace rudo {

QString insuranceTypeName(InsuranceType type)
{
    return type == InsuranceType::receteKesinti ? QStringLiteral("receteKesinti") : QStringLiteral("eczane");
}

// The match is exact, and a name it does not know becomes eczane, which the next save then writes.
InsuranceType insuranceTypeFromString(const std::optional<QString>& name)
{
    return name && *name == QLatin1String("receteKesinti") ? InsuranceType::receteKesinti : InsuranceType::eczane;
}

// For display only: given back to insuranceTypeFromString, the label "Reçete Kesinti Sigortası"
// would read as eczane.
QString insuranceTypeLabel(InsuranceType type)
{
    return type == InsuranceType::eczane ? QStringLiteral("Eczane Sigortası")
                                         : QStringLiteral("Reçete Kesinti Sigortası");
}

Record InsuranceRecord::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["type"] = insuranceTypeName(type).toStdString();
    map["companyName"] = companyName.toStdString();
    map["policyNumber"] = fields::textOrNull(policyNumber);
    // Null means the premium is not known, which differs from a premium of 0.
    map["amount"] = amount ? Record(*amount) : Record(nullptr);
    map["dueDate"] = fields::isoText(dueDate).toStdString();
    map["isPaid"] = isPaid;
    map["paidAt"] = paidAt ? Record(fields::isoText(*paidAt).toStdString()) : Record(nullptr);
    map["note"] = fields::textOrNull(note);
    attachment.writeTo(map);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

InsuranceRecord InsuranceRecord::fromMap(const Record& map)
{
    InsuranceRecord r;
    r.id = fields::requireText(map, "id");
    r.type = insuranceTypeFromString(fields::optText(map, "type"));
    r.companyName = fields::optText(map, "companyName").value_or(QString());
    r.policyNumber = fields::optText(map, "policyNumber");
    r.amount = fields::optNumber(map, "amount");
    // Read once, so a dueDate and createdAt that are both missing get the same time.
    const QDateTime now = TrClock::now();
    r.dueDate = fields::optDateTime(map, "dueDate").value_or(now);
    r.isPaid = fields::boolOr(map, "isPaid", false);
    // Stays absent when missing, even if isPaid is true, so code that uses it must check for a
    // value first.
    r.paidAt = fields::optDateTime(map, "paidAt");
    r.note = fields::optText(map, "note");
    // The attachment keys must hold text or null like every other key.
    for (const char* key : {"attachmentFileId", "attachmentPath", "attachmentName"})
        fields::optText(map, key);
    r.attachment = RecordAttachment::readFrom(map);
    r.createdAt = fields::optDateTime(map, "createdAt").value_or(now);
    return r;
}

} // namespace rudo
