#include "reference/pack_mark.h"

#include <cstdint>
#include <string>

namespace rudo {

namespace {

// FNV-1a over the compact JSON text: stable across runs, builds and machines,
// and a record read back from its box gives the same text it was written as.
std::string markOf(const Record& withoutMark)
{
    const std::string text = withoutMark.dump();
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    static const char* const kHex = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i) {
        out[size_t(i)] = kHex[hash & 0xF];
        hash >>= 4;
    }
    return out;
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
    if (mark == record.end() || !mark->is_string())
        return false;
    Record rest = record;
    rest.erase(kPackMarkKey);
    return mark->get_ref<const std::string&>() == markOf(rest);
}

} // namespace rudo
