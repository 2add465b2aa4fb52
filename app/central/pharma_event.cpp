#include "central/pharma_event.h"

#include <string>
#include <unordered_set>

namespace rudo {

std::vector<Record> parseEventsLenient(const Record& value)
{
    std::vector<Record> events;
    if (!value.is_array())
        return events;
    std::unordered_set<std::string> seenIds;
    for (const Record& element : value) {
        if (events.size() >= static_cast<size_t>(kMaxLenientEvents))
            break;
        if (!element.is_object())
            continue;
        const auto id = element.find("id");
        if (id != element.end() && !id->is_null() && !seenIds.insert(id->dump()).second)
            continue;
        events.push_back(element);
    }
    return events;
}

} // namespace rudo
