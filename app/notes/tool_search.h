#pragma once
// The home search over the application's own tools. The table itself builds
// screens of many areas, so the ui installs it here (setToolTableSource);
// without one no tool is found.
#include "notes/tool_search_entry.h"

#include <QString>

#include <functional>
#include <vector>

namespace rudo {

inline constexpr int kMaxToolResults = 6;

// The entries of `table` matching every token (two or more characters) of
// the folded query in their folded title and keywords, in table order, at
// most six. A visitor (not logged in) only gets entries whose feature the
// device switches allow.
std::vector<ToolSearchEntry> searchToolsIn(const std::vector<ToolSearchEntry>& table, const QString& query,
                                           bool loggedIn);

// searchToolsIn over the installed table.
std::vector<ToolSearchEntry> searchTools(const QString& query, bool loggedIn);

// Installs the tool table (registered with the ServiceRegistry, whose reset
// removes it).
using ToolTableSource = std::function<const std::vector<ToolSearchEntry>&()>;
void setToolTableSource(ToolTableSource source);

} // namespace rudo
