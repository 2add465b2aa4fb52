/*
 * Turns references to items and menus into entries that can be shown, each with its title and menu
 * path. resolveNavRefs takes the references in order and drops those whose target is gone or,
 * unless unpublished ones are admitted, has an unpublished menu on its path. Menus are read
 * through a lookup function, so the same code works on any source of node maps;
 * resolveQuickEntries supplies the menu box.
 */
#include "reference/nav_resolve.h"

#include "core/record_fields.h"
#include "reference/code_list_store.h"
#include "reference/content_repository.h"
#include "reference/menu_store.h"
#include "system/nav_history.h"

namespace rudo {
namespace {
// Bounds the walks towards the root, which would not end if the parentId values formed a loop.
constexpr int kMaxResolveSteps = 64;

// A node that is absent, not a map or not decodable counts as missing.
std::optional<MenuNode> nodeOf(const QString& id, const MenuNodeLookup& menus)
{
    const auto map = menus(id);
    if (!map || !map->is_object())
        return std::nullopt;
    try {
        return MenuNode::fromMap(*map);
    } catch (const RecordTypeError&) {
        return std::nullopt;
    }
}

// Whether the menu and its ancestors are all published (at most 64 steps).
bool publishedPath(std::optional<QString> id, const MenuNodeLookup& menus)
{
    for (int step = 0; id && step < kMaxResolveSteps; ++step) {
        const auto node = nodeOf(*id, menus);
        // A missing node ends the walk without hiding anything: only a node that is found and
        // unpublished gives false. No id at all gives true as well.
        if (!node)
            break;
        if (!node->isPublished)
            return false;
        id = node->parentId;
    }
    return true;
}

// Stored content comes first; the code lists are asked only when it has no item with this id.
std::optional<ContentItem> itemOf(const QString& id)
{
    if (const ContentItem* stored = ContentRepository::storedItem(id))
        return *stored;
    return CodeListStore::byId(id);
}
} // namespace

QString navMenuPath(const std::optional<QString>& menuId, const MenuNodeLookup& menus)
{
    QStringList titles;
    std::optional<QString> id = menuId;
    // Titles are put in front while climbing, so C under B under A reads A › B › C, the menu
    // itself last. Above a missing ancestor nothing is added.
    while (id && titles.size() < kMaxResolveSteps) {
        const auto node = nodeOf(*id, menus);
        if (!node)
            break;
        titles.prepend(node->title);
        id = node->parentId;
    }
    return titles.join(QStringLiteral(" \u203A "));
}

std::vector<QuickEntry> resolveNavRefs(const QStringList& refs, bool admitUnpublished, std::optional<int> limit,
                                       const MenuNodeLookup& menus)
{
    std::vector<QuickEntry> out;
    for (const QString& ref : refs) {
        // The limit counts entries made, not references read. With a limit of 2 and the first of
        // four references gone, the second and third are returned.
        if (limit && static_cast<int>(out.size()) >= *limit)
            break;
        const QString id = NavRef::idOf(ref);
        if (NavRef::isItem(ref)) {
            auto item = itemOf(id);
            if (!item || (!admitUnpublished && !publishedPath(item->menuNodeId, menus)))
                continue;
            // Braced initialisers are evaluated from left to right, so the title and menuNodeId
            // are read before item is moved from. The moved field has to stay behind them.
            QuickEntry entry{ref, item->title, navMenuPath(item->menuNodeId, menus), std::move(item), std::nullopt};
            out.push_back(std::move(entry));
        } else if (NavRef::isMenu(ref)) {
            auto node = nodeOf(id, menus);
            if (!node || (!admitUnpublished && !publishedPath(id, menus)))
                continue;
            // The path is that of the parent, since the title already names the menu; a root gets
            // an empty path.
            QuickEntry entry{ref, node->title, navMenuPath(node->parentId, menus), std::nullopt, std::move(node)};
            out.push_back(std::move(entry));
        }
    }
    return out;
}

std::vector<QuickEntry> resolveQuickEntries(const QStringList& refs, bool canPublish, std::optional<int> limit)
{
    // The box is fetched once and held for the whole call, so the lookups read the same one.
    // Capturing it by reference works because resolving ends before this function returns.
    const auto box = MenuStore::menuBox();
    return resolveNavRefs(refs, canPublish, limit, [&box](const QString& id) { return box->get(id); });
}

} // namespace rudo
