#pragma once
// Navigation references ("m:" + menu id, "i:" + content item id) turned back
// into titled entries with their menu path, for the quick-access lists and the
// note links. The lists themselves live in the navigation history.
#include "core/record.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace rudo {

// One reference resolved for display. Exactly one of item and menu is set.
struct QuickEntry {
    QString ref;
    QString title;
    // The menu titles from the root down, joined by " › "; empty without a path.
    QString subtitle;
    std::optional<ContentItem> item;
    std::optional<MenuNode> menu;
};

// The stored map of a menu node by id, or nothing.
using MenuNodeLookup = std::function<std::optional<Record>(const QString& id)>;

// The menu titles from the root down to the menu, joined by " › " (at most 64).
QString navMenuPath(const std::optional<QString>& menuId, const MenuNodeLookup& menus);

// The references that resolve, in list order, up to `limit` entries. Items are
// looked up among the stored contents, then among the code-list entries; a
// target that is gone, or (unless admitted) lies under an unpublished menu, is
// skipped. Walks up the menu tree stop after 64 steps.
std::vector<QuickEntry> resolveNavRefs(const QStringList& refs, bool admitUnpublished, std::optional<int> limit,
                                       const MenuNodeLookup& menus);

// resolveNavRefs over the menu store; unpublished menus are admitted only for
// a user who may publish (the caller passes AuthController::canPublish).
std::vector<QuickEntry> resolveQuickEntries(const QStringList& refs, bool canPublish,
                                            std::optional<int> limit = std::nullopt);

} // namespace rudo
