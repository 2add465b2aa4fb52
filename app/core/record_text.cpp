/*
 * Writes texts into records and reads texts and whole numbers back without throwing on a bad
 * shape: a map that is no object, a missing key or a wrong type gives nothing or the fallback.
 */
#include "core/record_text.h"

#include <cmath>
#include <limits>

namespace rudo {

Record toRecordText(const QString& text) { return text.toStdString(); }

Record toRecordText(const std::optional<QString>& text) { return text ? Record(text->toStdString()) : Record(); }

std::optional<QString> recordText(const Record& map, const char* key)
{
    if (!map.is_object())
        return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

int recordInt(const Record& map, const char* key, int fallback)
{
    if (!map.is_object())
        return fallback;
    const auto it = map.find(key);
    if (it == map.end())
        return fallback;
    if (it->is_number_integer()) {
        const auto v = it->get<long long>();
        // Clamped, since a plain cast would wrap: 3000000000 reads as 2147483647.
        if (v > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (v < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return static_cast<int>(v);
    }
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // The cast drops the fraction, so 2.9 gives 2 and -2.9 gives -2. The bound keeps the value
        // inside int, beyond which the conversion is undefined; larger values get the fallback
        // here, not the clamp.
        if (std::isfinite(d) && std::abs(d) < 2e9)
            return static_cast<int>(d);
    }
    return fallback;
}

} // namespace rudo
