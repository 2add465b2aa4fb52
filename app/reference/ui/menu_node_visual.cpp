/*
 * Picks icons and colours by fallback: a node's own colour before its title's, and an entry's menu
 * before its item.
 */
#include "reference/ui/menu_node_visual.h"

#include "reference/menu_node.h"
#include "reference/nav_resolve.h"
#include "widgets/menu_visual.h"

namespace rudo {

std::optional<QColor> colorForNode(const MenuNode& node)
{
    if (const auto own = hexToColor(node.colorHex))
        return own;
    return visualForMenuTitle(node.title).color;
}

QString quickEntryIcon(const QuickEntry& entry)
{
    if (entry.menu)
        return visualForMenuTitle(entry.menu->title).icon;
    // An entry with neither menu nor item counts as a note and gets the notes icon.
    switch (entry.item ? entry.item->type : ContentType::note) {
    case ContentType::document:
        return QStringLiteral("description_outlined");
    case ContentType::link:
        return QStringLiteral("link");
    case ContentType::note:
        break;
    }
    return QStringLiteral("notes_outlined");
}

} // namespace rudo
