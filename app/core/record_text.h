#pragma once
// Reading and writing texts and whole numbers in record maps.
#include "core/record.h"

#include <QString>
#include <optional>

namespace rudo {

// The value as a JSON text (an absent value as null).
Record toRecordText(const QString& text);
Record toRecordText(const std::optional<QString>& text);

// The text under key, or nothing when the key is absent or not a text.
std::optional<QString> recordText(const Record& map, const char* key);
// The whole number under key, or fallback when it is absent or not a number.
int recordInt(const Record& map, const char* key, int fallback = 0);

} // namespace rudo
