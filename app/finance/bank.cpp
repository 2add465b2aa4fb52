/*
 * Converts a bank to its stored record and back, using the same four keys.
 */
#include "finance/bank.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

namespace rudo {

Record Bank::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["name"] = name.toStdString();
    map["note"] = fields::textOrNull(note);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

Bank Bank::fromMap(const Record& map)
{
    Bank b;
    b.id = fields::requireText(map, "id");
    b.name = fields::optText(map, "name").value_or(QString());
    b.note = fields::optText(map, "note");
    // Without a stored time, each read gives a new createdAt until the bank is saved.
    b.createdAt = fields::optDateTime(map, "createdAt").value_or(TrClock::now());
    return b;
}

} // namespace rudo
