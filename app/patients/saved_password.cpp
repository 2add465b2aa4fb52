/*
 * Converts a saved password to and from its map form: a missing id is refused, other missing
 * fields get a default, and `unreadable` travels in neither direction, so the code that decrypts
 * must set it afterwards.
 */
#include "patients/saved_password.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

namespace rudo {

Record SavedPassword::toMap() const
{
    Record map = Record::object();
    map["id"] = fields::text(id);
    map["label"] = fields::text(label);
    map["username"] = fields::textOrNull(username);
    map["value"] = fields::text(value);
    map["note"] = fields::textOrNull(note);
    // An unset time is written as now, so a stored row still carries a stamp to sort by.
    map["createdAt"] = fields::text(fields::isoText(createdAt.isValid() ? createdAt : TrClock::now()));
    return map;
}

SavedPassword SavedPassword::fromMap(const Record& map)
{
    SavedPassword p;
    p.id = fields::requireText(map, "id");
    p.label = fields::optText(map, "label").value_or(QString());
    p.username = fields::optText(map, "username");
    p.value = fields::optText(map, "value").value_or(QString());
    p.note = fields::optText(map, "note");
    const std::optional<QString> created = fields::optText(map, "createdAt");
    const QDateTime when = created ? fields::parseIso(*created) : QDateTime();
    p.createdAt = when.isValid() ? when : TrClock::now();
    return p;
}

} // namespace rudo
