#include "reference/pack_mark.h"

#include <cstdint>
#include <string>

namespace rudo {

namespace {

// FNV-1a over the compact JSON text: stable across runs, builds and machines,
// and a record read back from its box gives the same text it was written as.
// Cut to 52 bits, so that the box format (which stores numbers as doubles)
// keeps it exact.
int64_t markOf(const Record& withoutMark)
{
    const std::string text = withoutMark.dump();
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return static_cast<int64_t>(hash & ((uint64_t(1) << 52) - 1));
}

} // namespace

void setPackMark(Record& record)
{
    if (!record.is_object())
        return;
    record.erase(kPackMarkKey);
    record[kPackMarkKey] = markOf(record);
}

bool hasFittingPackMark(const Record& record)
{
    if (!record.is_object())
        return false;
    const auto mark = record.find(kPackMarkKey);
    if (mark == record.end() || !mark->is_number_integer())
        return false;
    Record rest = record;
    rest.erase(kPackMarkKey);
    return mark->get<int64_t>() == markOf(rest);
}

} // namespace rudo
