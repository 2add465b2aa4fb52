/*
 * Reads an optional date in two steps, text and then ISO parse, so callers get one empty result
 * for both missing and unparsable dates.
 */
#include "office/office_record_fields.h"

#include "core/record_fields.h"

namespace rudo::office {

std::optional<QDateTime> optDate(const Record& map, const char* key)
{
    const std::optional<QString> text = fields::optText(map, key);
    if (!text)
        return std::nullopt;
    const QDateTime parsed = fields::parseIso(*text);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QDateTime dayStart(const QDate& day) { return QDateTime(day, QTime(0, 0)); }

} // namespace rudo::office
