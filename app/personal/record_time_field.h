#pragma once
// The stored date-time fields of the personal records: local ISO-8601 texts.
#include "core/record.h"

#include <QDateTime>

#include <optional>

namespace rudo {

// The time stored under the key as local time; nothing when the key is
// missing, null or its text does not parse. Any value other than a text or null
// throws RecordTypeError (the record cannot be read).
std::optional<QDateTime> storedTime(const Record& map, const char* key);
// A time as its stored value: local ISO-8601 text, or null for nothing.
Record storedTimeValue(const std::optional<QDateTime>& time);

} // namespace rudo
