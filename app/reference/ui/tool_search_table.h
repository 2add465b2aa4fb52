#pragma once
// The table of the application's own tools for the home search: its rows in
// the order of the results, each with the builder of its page.
#include "notes/tool_search_entry.h"

#include <vector>

namespace rudo {

const std::vector<ToolSearchEntry>& toolSearchTable();
// Hands the table to the tool search (idempotent).
void installToolSearchTable();

inline constexpr const char* kToolPendingText = "Bu bölüm henüz hazır değil.";

} // namespace rudo
