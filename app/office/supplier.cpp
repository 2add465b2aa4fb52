/*
 * Converts a supplier to and from its stored record; both directions spell the same six keys, so a
 * renamed key must change in both.
 */
#include "office/supplier.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

namespace rudo {

Record Supplier::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["name"] = name.toStdString();
    map["phone"] = fields::textOrNull(phone);
    // A balance of 0 is stored as 0; null stands for no balance.
    map["runningBalance"] = runningBalance ? Record(*runningBalance) : Record(nullptr);
    map["note"] = fields::textOrNull(note);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

Supplier Supplier::fromMap(const Record& map)
{
    Supplier s;
    s.id = fields::requireText(map, "id");
    s.name = fields::optText(map, "name").value_or(QString());
    s.phone = fields::optText(map, "phone");
    s.runningBalance = fields::optNumber(map, "runningBalance");
    s.note = fields::optText(map, "note");
    // Without a readable createdAt, two reads give two different times.
    s.createdAt = fields::optDateTime(map, "createdAt").value_or(TrClock::now());
    return s;
}

} // namespace rudo
