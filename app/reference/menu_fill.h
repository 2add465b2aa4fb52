#pragma once
// The fill summary of the menu tree (which menus have no content), cached until
// the menus or the contents change.
#include "reference/menu_stats.h"

#include <QString>
#include <memory>
#include <optional>

namespace rudo {

class MenuFill {
public:
    // The summary of the current tree; the same object until the tree changes.
    static std::shared_ptr<const FillSummary> summary();
    // Per-menu editor statistics: never shown in this system.
    static std::optional<MenuStats> adminStats(const QString& menuId);
    // The empty-menu marker: never shown in this system.
    static bool showMarker(const QString& menuId);
    static void resetForTests();
};

} // namespace rudo
