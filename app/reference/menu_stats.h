#pragma once
// Pure functions over menus and contents: content counts per subtree, menus
// empty by intention, per-menu statistics, the fill summary and menu paths.
// Every walk up the tree stops after 64 steps, so cycles and broken chains end.
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace rudo {

struct MenuStats {
    int subMenus = 0;   // direct child menus
    int contents = 0;   // content items in the subtree, its own included
    int emptyMenus = 0; // menus below without content that are not empty by intention
    QString toString() const;
    friend bool operator==(const MenuStats&, const MenuStats&) = default;
};

struct EmptyBranch {
    MenuNode node;
    QString crumb; // ancestor titles from the root, joined with " › "
    int emptyMenus = 0;
};

struct FillSummary {
    int countedMenus = 0;
    int emptyMenus = 0;
    std::vector<EmptyBranch> branches;
};

QHash<QString, int> subtreeContentCounts(const std::vector<MenuNode>& menus, const std::vector<ContentItem>& contents);
QSet<QString> intentionallyEmptyIds(const std::vector<MenuNode>& menus);
QHash<QString, MenuStats> computeMenuStats(const std::vector<MenuNode>& menus,
                                           const std::vector<ContentItem>& contents);
FillSummary computeFillSummary(const std::vector<MenuNode>& menus, const std::vector<ContentItem>& contents);
// The menu and its ancestors from the root down (at most 64, stopping at a
// repeated id); empty when the id is nothing or unknown.
std::vector<MenuNode> menuAncestors(const std::optional<QString>& menuId, const QHash<QString, MenuNode>& byId);

} // namespace rudo
