/*
 * Converts a lease contract to and from its stored map. fromMap demands an id and fills other gaps
 * with defaults, while the attachment reads and writes its own keys in the same map.
 */
#include "finance/lease_contract.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

namespace rudo {

Record LeaseContract::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["landlordName"] = landlordName.toStdString();
    map["landlordContact"] = landlordContact.toStdString();
    map["currentRentAmount"] = currentRentAmount;
    map["startDate"] = fields::isoText(startDate).toStdString();
    map["rentIncreaseMonth"] = rentIncreaseMonth;
    // Both branches are built as a Record, so the conditional yields a null record and does not
    // try to turn nullptr into a string.
    map["contractEndDate"] = contractEndDate ? Record(fields::isoText(*contractEndDate).toStdString())
                                             : Record(nullptr);
    map["includeInTotal"] = includeInTotal;
    attachment.writeTo(map);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

LeaseContract LeaseContract::fromMap(const Record& map)
{
    LeaseContract c;
    c.id = fields::requireText(map, "id");
    c.landlordName = fields::optText(map, "landlordName").value_or(QString());
    c.landlordContact = fields::optText(map, "landlordContact").value_or(QString());
    c.currentRentAmount = fields::numberOr(map, "currentRentAmount", 0);
    // One time for both fallbacks, so a record missing both dates gets equal start and creation
    // times.
    const QDateTime now = TrClock::now();
    c.startDate = fields::optDateTime(map, "startDate").value_or(now);
    c.rentIncreaseMonth = fields::intOr(map, "rentIncreaseMonth", 1);
    c.contractEndDate = fields::optDateTime(map, "contractEndDate");
    c.includeInTotal = fields::boolOr(map, "includeInTotal", false);
    // The results are dropped on purpose: each call is made for the RecordTypeError it raises on a
    // value of the wrong kind, before readFrom takes the attachment.
    for (const char* key : {"attachmentFileId", "attachmentPath", "attachmentName"})
        fields::optText(map, key);
    c.attachment = RecordAttachment::readFrom(map);
    c.createdAt = fields::optDateTime(map, "createdAt").value_or(now);
    return c;
}

} // namespace rudo
