#pragma once
// A menu branch flattened for export (menu headings and contents with their
// text, in reading order), and its RTF document.
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

struct ContentItem;
struct MenuNode;

struct BranchExportEntry {
    int depth = 0; // 0 for the exported menu; a content item is one below its menu
    QString title;
    std::optional<QString> text;   // nothing for a menu heading
    std::optional<QString> source; // trimmed; nothing when empty

    bool isContent() const { return text.has_value(); }
    friend bool operator==(const BranchExportEntry&, const BranchExportEntry&) = default;
};

// The branch under rootId in export order: each menu's heading, then its
// contents, then its sub-menus. Unpublished menus are left out with everything
// below them unless includeUnpublished; empty when rootId is no menu.
std::vector<BranchExportEntry> flattenBranch(const std::vector<ContentItem>& allItems, bool includeUnpublished,
                                             const std::vector<MenuNode>& allMenus, const QString& rootId);

// The number of content entries.
int exportContentCount(const std::vector<BranchExportEntry>& entries);

// The whole RTF document (pure 7-bit text).
QString buildBranchRtf(const std::vector<BranchExportEntry>& entries, const QString& rootTitle);

// Braces and backslashes escaped, line feeds as "\par ", carriage returns
// dropped, every code unit from 0x80 as "\uN?" (N signed 16-bit).
QString escapeRtf(const QString& text);

} // namespace rudo
