#pragma once
// Orders of the finance records that several repositories share.
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace rudo {

// Sorts by the text that `key` gives, lower-cased by the general (not the
// Turkish) rule and compared code unit by code unit; equal keys keep their order.
template <typename T, typename Key>
void sortByLowerText(std::vector<T>& records, Key key)
{
    std::vector<std::pair<QString, T>> keyed;
    keyed.reserve(records.size());
    for (T& r : records) {
        QString k = key(r).toLower();
        keyed.emplace_back(std::move(k), std::move(r));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    records.clear();
    for (auto& entry : keyed)
        records.push_back(std::move(entry.second));
}

} // namespace rudo
