#pragma once
// Tells the records a data pack wrote from the ones the pharmacist made or
// changed. Such a menu or content record
// carries a mark: a digest of the record without the mark. An edit, a move or
// any rewrite from the record's fields (which drops keys it does not know)
// leaves a record whose mark is missing or no longer fits: the pharmacist's.
// Installs that the pharmacist did not confirm replace and delete only marked
// records.
#include "core/record.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace rudo {

// The key of the mark in a menu or content record (of a length no other key
// of those records has, so that looking keys up seldom compares its text).
inline constexpr char kPackMarkKey[] = "packMarkSum";

// Sets the mark of a map (any mark it carried is replaced); other values are
// left as they are.
void setPackMark(Record& record);
// The map carries a mark that fits the rest of it.
bool hasFittingPackMark(const Record& record);
// The mark a pack gives the value (of a map: leaving out any mark it
// carries); of any other value, a digest of it alike.
int64_t packMarkOf(const Record& value);
// The mark of a map whose mark fits the rest of it; nothing otherwise.
std::optional<int64_t> fittingPackMark(const Record& record);

} // namespace rudo
