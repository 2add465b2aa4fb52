#pragma once
// The reader of professional events as a data-pack manifest carries them. Until
// the events service reads them into events of their own, an event is its
// decoded map, kept as it came.
#include "core/record.h"

#include <vector>

namespace rudo {

inline constexpr int kMaxLenientEvents = 300;

// The events of a decoded list: its map elements in order, of several with the
// same "id" only the first, at most 300. Anything but a list gives none. Never
// fails.
std::vector<Record> parseEventsLenient(const Record& value);

} // namespace rudo
