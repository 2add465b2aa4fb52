#pragma once
// The global search over menus, contents and note bodies.
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QString>
#include <vector>

namespace rudo {

struct NoteBodyHit {
    ContentItem item; // the item whose note body matched
};

struct GlobalSearchResult {
    std::vector<ContentItem> contents; // matching items, in ranking order
    std::vector<NoteBodyHit> noteHits;
};

// Searches the given items and menus. The search indexes are not built yet:
// every query gives an empty result.
GlobalSearchResult searchAll(const std::vector<ContentItem>& items, bool includeUnpublished,
                             const std::vector<MenuNode>& menus, const QString& query);

} // namespace rudo
