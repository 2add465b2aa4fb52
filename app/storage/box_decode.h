#pragma once
// Safe decoding of a whole box, a slice of values at a time: each slice is
// copied out of the box, decoded through decodeAll and dropped, so a large box
// is never held twice in memory. Skipped records are counted for the box as a
// whole.
#include "storage/box.h"
#include "storage/safe_decode.h"

#include <QString>
#include <vector>

namespace rudo {

template <typename T, typename Decode>
std::vector<T> decodeBox(const Box& box, Decode&& decode, const QString& boxName)
{
    constexpr size_t kSlice = 512;
    std::vector<T> out;
    const std::vector<BoxKey> keys = box.keys();
    out.reserve(keys.size());
    std::vector<Record> slice;
    slice.reserve(kSlice);
    int bad = 0;
    auto flush = [&] {
        std::vector<T> decoded = decodeAll<T>(slice, decode, boxName);
        bad += static_cast<int>(slice.size() - decoded.size());
        for (T& t : decoded)
            out.push_back(std::move(t));
        slice.clear();
    };
    for (const BoxKey& key : keys) {
        std::optional<Record> value;
        try {
            value = box.get(key);
        } catch (const StorageError&) {
            ++bad; // a value that cannot be read counts as damaged
            continue;
        }
        if (!value)
            continue;
        slice.push_back(std::move(*value));
        if (slice.size() == kSlice)
            flush();
    }
    if (!slice.empty())
        flush();
    CorruptRecords::report(boxName, bad);
    return out;
}

} // namespace rudo
