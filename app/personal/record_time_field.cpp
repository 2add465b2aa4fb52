/*
 * Converts record times between stored text and local QDateTime; an unusable time becomes nothing
 * on reading and null on writing.
 */
#include "personal/record_time_field.h"

#include "core/record_fields.h"

namespace rudo {

std::optional<QDateTime> storedTime(const Record& map, const char* key)
{
    const std::optional<QString> text = fields::optText(map, key);
    if (!text)
        return std::nullopt;
    const QDateTime time = fields::parseIso(*text);
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime();
}

Record storedTimeValue(const std::optional<QDateTime>& time)
{
    // A time that is present but invalid is stored like an absent one.
    if (!time || !time->isValid())
        return Record(nullptr);
    return fields::text(fields::isoText(time->toLocalTime()));
}

} // namespace rudo
