#pragma once
// Decoding of stored record lists that skips and counts what cannot be decoded.
#include "storage/box.h"

#include <QHash>
#include <QString>
#include <optional>
#include <type_traits>
#include <vector>

namespace rudo {

// Per box, how many records failed to decode at its last decoding. The table
// registers with the ServiceRegistry at its first entry.
class CorruptRecords {
public:
    // A count of 1 or more replaces the box's entry; below 1 removes it.
    static void report(const QString& boxName, int count);
    static QHash<QString, int> counts();
};

// Decodes every value that is a map with `decode` (which may throw, or return
// std::optional<T> with nothing for a rejected record); skipped values are
// counted and reported under boxName. Never throws for a bad record.
template <typename T, typename Decode>
std::vector<T> decodeAll(const std::vector<Record>& values, Decode&& decode, const QString& boxName)
{
    std::vector<T> out;
    out.reserve(values.size());
    int bad = 0;
    for (const Record& v : values) {
        if (!v.is_object()) {
            ++bad;
            continue;
        }
        try {
            using R = std::invoke_result_t<Decode&, const Record&>;
            if constexpr (std::is_same_v<std::decay_t<R>, std::optional<T>>) {
                auto r = decode(v);
                if (!r) {
                    ++bad;
                    continue;
                }
                out.push_back(std::move(*r));
            } else {
                out.push_back(decode(v));
            }
        } catch (...) {
            ++bad;
        }
    }
    CorruptRecords::report(boxName, bad);
    return out;
}

} // namespace rudo
