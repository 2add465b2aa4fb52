#pragma once
// Date reads shared by the office registers' records.
#include "core/record.h"

#include <QDateTime>

#include <optional>

namespace rudo::office {

// A text or null date-time: null, missing or a text that is not a date gives
// nothing; another kind of value raises RecordTypeError.
std::optional<QDateTime> optDate(const Record& map, const char* key);
// The stored date as local midnight of its day, as the forms pick it.
QDateTime dayStart(const QDate& day);

} // namespace rudo::office
