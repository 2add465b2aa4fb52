#pragma once
#include <QString>

namespace rudo {

// The current local time as ISO-8601 text with milliseconds and no zone.
QString nowLocalIso();
// A new UUID version 4 as text, the id of a new record.
QString newRecordId();

} // namespace rudo
