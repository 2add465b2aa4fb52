#pragma once
// A stored record or value: a JSON value whose maps keep their insertion order,
// as the box file format requires.
#include <nlohmann/json.hpp>

namespace rudo {

using Record = nlohmann::ordered_json;

} // namespace rudo
