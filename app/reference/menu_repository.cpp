/*
 * Reads and writes menu nodes and caches them in two layers. The lower layer is the node store,
 * filled by the reload functions and kept current by applyWrite; the upper holds the views derived
 * from the nodes: the full list, the sorted roots and children, and the map by id. menuDerived
 * builds the views on first use, and invalidateCache drops them after a change. References
 * returned by all, childrenOf and byId point into these views, so they must not be used after an
 * invalidation or across an await that may cause one.
 */
#include "reference/menu_repository.h"

#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "reference/store_state.h"
#include "storage/box_decode.h"
#include "storage/safe_decode.h"

#include <QUuid>
#include <algorithm>

namespace rudo {

namespace {

struct MenuDerived {
    std::shared_ptr<const std::vector<MenuNode>> all;
    std::vector<MenuNode> roots;
    QHash<QString, std::vector<MenuNode>> children;
    // Filled only when byId is first called; the other views are built together.
    std::optional<QHash<QString, MenuNode>> byId;
};

// The node store: insertion order, with an index from id to position.
struct MenuNodeStore {
    std::vector<MenuNode> nodes;
    QHash<QString, int> index;
};

// The store is a base class so that installNodes can exchange that part as a whole and treat the
// views separately.
struct MenuCache : MenuNodeStore {
    std::optional<MenuDerived> derived;
};

MenuCache& menuRepoCache()
{
    static MenuCache c;
    return c;
}

QString menuRepoBoxName() { return kMenuBox; }

void reindex()
{
    auto& c = menuRepoCache();
    c.index.clear();
    for (int i = 0; i < static_cast<int>(c.nodes.size()); ++i)
        c.index.insert(c.nodes[i].id, i);
}

// Stable, so siblings with the same sortOrder keep the order in which they were read.
void sortBySortOrder(std::vector<MenuNode>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const MenuNode& a, const MenuNode& b) { return a.sortOrder < b.sortOrder; });
}

MenuDerived& menuDerived()
{
    auto& c = menuRepoCache();
    if (c.derived)
        return *c.derived;
    std::vector<MenuNode> list;
    // An open box is the source of the views; the node store serves only while it is not open.
    if (MenuStore::isOpenState()) {
        const auto box = MenuStore::menuBox();
        list = decodeBox<MenuNode>(*box, MenuNode::fromMap, menuRepoBoxName());
    } else {
        list = c.nodes; // copies: callers changing a node never change the store
    }
    MenuDerived d;
    // A node whose parent does not exist is still in the full list and in the group of that parent
    // id, but not among the roots.
    for (const MenuNode& n : list) {
        if (n.parentId)
            d.children[*n.parentId].push_back(n);
        else
            d.roots.push_back(n);
    }
    sortBySortOrder(d.roots);
    for (auto& group : d.children)
        sortBySortOrder(group);
    // The list is moved away here, so the groups above must have taken their copies first.
    d.all = std::make_shared<const std::vector<MenuNode>>(std::move(list));
    c.derived = std::move(d);
    return *c.derived;
}

const std::vector<MenuNode>& emptyNodes()
{
    static const std::vector<MenuNode> empty;
    return empty;
}

} // namespace

const std::vector<MenuNode>& MenuRepository::all() { return *menuDerived().all; }

// Sharing ownership keeps the list usable after an invalidation. Each rebuild makes a new object,
// by which MenuFill notices a change.
std::shared_ptr<const std::vector<MenuNode>> MenuRepository::allList() { return menuDerived().all; }

const std::vector<MenuNode>& MenuRepository::childrenOf(const std::optional<QString>& parentId)
{
    MenuDerived& d = menuDerived();
    if (!parentId)
        return d.roots;
    auto it = d.children.constFind(*parentId);
    return it == d.children.constEnd() ? emptyNodes() : it.value();
}

const QHash<QString, MenuNode>& MenuRepository::byId()
{
    MenuDerived& d = menuDerived();
    if (!d.byId) {
        QHash<QString, MenuNode> map;
        map.reserve(static_cast<qsizetype>(d.all->size()));
        for (const MenuNode& n : *d.all)
            map.insert(n.id, n);
        d.byId = std::move(map);
    }
    return *d.byId;
}

// Reads the box rather than the cache, and decodes on each call. A missing or null record yields
// nothing, while one that cannot be decoded throws.
std::optional<MenuNode> MenuRepository::findById(const QString& id)
{
    const auto value = MenuStore::menuBox()->get(id);
    if (!value || value->is_null())
        return std::nullopt;
    return MenuNode::fromMap(*value);
}

QCoro::Task<MenuNode> MenuRepository::addNode(std::optional<QString> parentId, QString title)
{
    MenuNode n;
    n.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    n.title = title;
    n.parentId = parentId;
    // Last among its siblings: after the highest order, even when the orders have gaps.
    const auto& siblings = childrenOf(parentId);
    // With sibling orders 0, 1 and 5 this starts at 3 and the loop raises it to 6; with no
    // siblings it stays 0.
    n.sortOrder = static_cast<int>(siblings.size());
    for (const MenuNode& sibling : siblings)
        n.sortOrder = std::max(n.sortOrder, sibling.sortOrder + 1);
    n.colorHex = std::nullopt;
    n.isPublished = true;
    co_await MenuStore::write(n.id, n.toMap());
    invalidateCache();
    co_return n;
}

// Each node gets its position in the list as its order. An unknown id is skipped but still uses up
// its position: for A, X, B with X missing, A gets 0 and B gets 2. Nodes not listed keep their
// order.
QCoro::Task<> MenuRepository::reorder(QStringList ids)
{
    for (int i = 0; i < ids.size(); ++i) {
        auto node = findById(ids[i]);
        if (!node)
            continue;
        node->sortOrder = i;
        co_await MenuStore::write(node->id, node->toMap());
    }
    invalidateCache();
}

QCoro::Task<> MenuRepository::setPublished(QString id, bool published)
{
    auto node = findById(id);
    if (!node)
        co_return;
    node->isPublished = published;
    co_await MenuStore::write(node->id, node->toMap());
    invalidateCache();
}

namespace {

// The decoded nodes of a box; a repeated id keeps its first place.
MenuNodeStore decodeNodes(const Box& box)
{
    // The later record wins but takes the earlier place: A, B, A decodes to the second A followed
    // by B. This keeps one position per id, as the index requires.
    MenuNodeStore out;
    auto list = decodeBox<MenuNode>(box, MenuNode::fromMap, menuRepoBoxName());
    for (MenuNode& n : list) {
        auto it = out.index.constFind(n.id);
        if (it != out.index.constEnd()) {
            out.nodes[it.value()] = std::move(n);
        } else {
            out.index.insert(n.id, static_cast<int>(out.nodes.size()));
            out.nodes.push_back(std::move(n));
        }
    }
    return out;
}

// Puts a decoded node store in place of the cached one; the replaced store and
// lists are freed on a worker.
void installNodes(MenuNodeStore&& fresh)
{
    auto& c = menuRepoCache();
    MenuNodeStore& store = c;
    destroyOnWorker(std::make_shared<MenuNodeStore>(std::exchange(store, std::move(fresh))));
    // The views belong to the replaced nodes, so they go too, and the next read builds new ones.
    // Whoever still holds the list from allList keeps it alive.
    if (c.derived) {
        destroyOnWorker(std::make_shared<MenuDerived>(std::move(*c.derived)));
        c.derived.reset();
    }
}

} // namespace

void MenuRepository::reloadFrom(const Box& box)
{
    auto& c = menuRepoCache();
    // Emptied before decoding, so that a decode that throws leaves an empty cache and not the old
    // nodes.
    c.derived.reset();
    c.nodes.clear();
    c.index.clear();
    static_cast<MenuNodeStore&>(c) = decodeNodes(box);
    invalidateCache();
}

std::function<std::function<void()>()> MenuRepository::decodeForReload(const Box& box)
{
    // Works in two steps: the outer function decodes without touching the cache, and the function
    // it returns installs the result. The box is captured by reference and must live until the
    // outer function has run. The installer moves the nodes out, so it may be called only once.
    return [&box] {
        auto fresh = std::make_shared<MenuNodeStore>(decodeNodes(box));
        return std::function<void()>([fresh] { installNodes(std::move(*fresh)); });
    };
}

// Brings the node store in line with one written record: a known id is replaced in place, a new
// one is appended, and an unreadable map removes the node.
void MenuRepository::applyWrite(const QString& id, const Record& map)
{
    auto& c = menuRepoCache();
    std::optional<MenuNode> node;
    try {
        node = MenuNode::fromMap(map);
    } catch (...) {
        node.reset();
    }
    auto it = c.index.constFind(id);
    if (node) {
        if (it != c.index.constEnd()) {
            c.nodes[it.value()] = std::move(*node);
        } else {
            c.index.insert(id, static_cast<int>(c.nodes.size()));
            c.nodes.push_back(std::move(*node));
        }
    } else if (it != c.index.constEnd()) {
        // A map that cannot be read leaves no stale node behind.
        c.nodes.erase(c.nodes.begin() + it.value());
        // Erasing shifts the later nodes down by one, so their positions in the index must be
        // rebuilt; this also drops the erased id.
        reindex();
    }
    invalidateCache();
}

// Leaves the node store alone; only the views are built anew at the next read.
void MenuRepository::invalidateCache() { menuRepoCache().derived.reset(); }

const std::vector<MenuNode>& MenuRepository::storedNodes() { return menuRepoCache().nodes; }

// The pointer leads into the node vector and is good only until the store changes, as appending or
// erasing can move the nodes.
const MenuNode* MenuRepository::storedNode(const QString& id)
{
    auto& c = menuRepoCache();
    auto it = c.index.constFind(id);
    return it == c.index.constEnd() ? nullptr : &c.nodes[it.value()];
}

void MenuRepository::resetForTests()
{
    auto& c = menuRepoCache();
    c.nodes.clear();
    c.index.clear();
    c.derived.reset();
}

} // namespace rudo
