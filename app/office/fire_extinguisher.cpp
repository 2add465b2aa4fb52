/*
 * Turns extinguisher records into key-value maps and back, and keeps them in one record box. A
 * record made by add gets its id and creation time here and then passes through update, so new and
 * edited records are stored by the same call. Reading runs the other way: all decodes the stored
 * maps with fromMap and sorts the result. toMap and fromMap must agree on the key names, as these
 * are the stored format.
 */
#include "office/fire_extinguisher.h"

#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/office_record_fields.h"

#include <algorithm>

namespace rudo {

Record FireExtinguisher::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["location"] = location.toStdString();
    map["companyContact"] = companyContact.toStdString();
    map["lastFillDate"] = fields::isoText(lastFillDate).toStdString();
    map["expiryDate"] = fields::isoText(expiryDate).toStdString();
    // The attachment fields are optional: an absent one is written as null and read back as none.
    map["attachmentFileId"] = fields::textOrNull(attachment.fileId);
    map["attachmentPath"] = fields::textOrNull(attachment.path);
    map["attachmentName"] = fields::textOrNull(attachment.name);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

FireExtinguisher FireExtinguisher::fromMap(const Record& map)
{
    FireExtinguisher f;
    f.id = fields::requireText(map, "id");
    f.location = fields::optText(map, "location").value_or(QString());
    f.companyContact = fields::optText(map, "companyContact").value_or(QString());
    // A missing or unparsable date reads as the moment of loading, so the field holds a date even
    // for an incomplete record.
    f.lastFillDate = office::optDate(map, "lastFillDate").value_or(TrClock::now());
    f.expiryDate = office::optDate(map, "expiryDate").value_or(TrClock::now());
    f.attachment.fileId = fields::optText(map, "attachmentFileId");
    f.attachment.path = fields::optText(map, "attachmentPath");
    f.attachment.name = fields::optText(map, "attachmentName");
    f.createdAt = office::optDate(map, "createdAt").value_or(TrClock::now());
    return f;
}

QDateTime proposedExtinguisherExpiry(const QDate& lastFill)
{
    // Day 1 of the month a year later, then the days: 29 February overflows.
    const QDate first(lastFill.year() + 1, lastFill.month(), 1);
    // 29 February 2024 gives 1 February 2025 plus 28 days, which is 1 March 2025; 31 January gives
    // 31 January again.
    return office::dayStart(first.addDays(lastFill.day() - 1));
}

FireExtinguisherRepository::FireExtinguisherRepository() : m_box(kFireExtinguishersBox) {}

std::vector<FireExtinguisher> FireExtinguisherRepository::all() const
{
    auto list = m_box.decodeAll<FireExtinguisher>(FireExtinguisher::fromMap);
    // Stable, so records with the same expiry keep the order in which the box gave them.
    std::stable_sort(list.begin(), list.end(),
                     [](const FireExtinguisher& a, const FireExtinguisher& b) { return a.expiryDate < b.expiryDate; });
    return list;
}

FireExtinguisher FireExtinguisherRepository::add(const NewFireExtinguisher& input) const
{
    FireExtinguisher f;
    f.id = newRecordId();
    f.location = input.location.trimmed();
    f.companyContact = input.companyContact.trimmed();
    f.lastFillDate = input.lastFillDate;
    f.expiryDate = input.expiryDate;
    f.attachment = input.attachment;
    f.createdAt = TrClock::now();
    // The id must be set before this call, since update uses it as the box key.
    update(f);
    return f;
}

void FireExtinguisherRepository::update(const FireExtinguisher& record) const
{
    putReleasingAttachment(m_box, record.id, record.toMap());
}

void FireExtinguisherRepository::remove(const QString& id) const { removeReleasingAttachment(m_box, id); }

} // namespace rudo
