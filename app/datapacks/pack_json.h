#pragma once
// A JSON reader for the lines of a data pack. It accepts the JSON that
// nlohmann's parser accepts (up to a nesting depth) and yields the same value:
// object keys in their order, a repeated key keeping its first place and its
// last value; integers as signed or unsigned 64-bit numbers when they fit,
// otherwise as doubles; a number beyond the range of doubles fails. Unlike
// nlohmann it copies the text of strings in runs instead of character by
// character: reading a pack is dominated by its long note texts.
#include "core/record.h"

#include <optional>
#include <string_view>

namespace rudo {

// Arrays and objects nested deeper than this fail the line.
inline constexpr int kPackJsonMaxDepth = 2000;

// The value of one JSON text (blanks around it allowed), or nothing when it is
// not valid JSON. The text must be valid UTF-8.
std::optional<Record> parsePackJson(std::string_view utf8);

} // namespace rudo
