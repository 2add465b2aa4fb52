#pragma once
// Reads and changes of the menu tree. Stateless: all members are static, over
// the menu cache (the node store, filled at release and kept current by every
// write) and the derived lists, which are rebuilt on demand after each change.
#include "reference/menu_node.h"
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rudo {

class MenuRepository {
public:
    // Every menu node (the cache's own list).
    static const std::vector<MenuNode>& all();
    // The same list as a shared object; a new object after every change.
    static std::shared_ptr<const std::vector<MenuNode>> allList();
    // The children of a menu (the roots for nothing), by sortOrder.
    static const std::vector<MenuNode>& childrenOf(const std::optional<QString>& parentId);
    static const QHash<QString, MenuNode>& byId();
    // A fresh copy of the stored node, read through the menu box; nothing when absent.
    static std::optional<MenuNode> findById(const QString& id);

    // A published menu without colour, last among its siblings.
    static QCoro::Task<MenuNode> addNode(std::optional<QString> parentId, QString title);
    // Gives each listed node its position as sortOrder; absent ids are skipped.
    static QCoro::Task<> reorder(QStringList ids);
    static QCoro::Task<> setPublished(QString id, bool published);

    // Replaces the node store with the decoded values of a box.
    static void reloadFrom(const Box& box);
    // The reload after a bulk job, off the window thread: called on the window
    // thread, yields the decode of the box for a pool thread, which yields the
    // step that swaps the new node store in on the window thread. The box
    // must outlive the decode.
    static std::function<std::function<void()>()> decodeForReload(const Box& box);
    // Puts one written node map into the node store.
    static void applyWrite(const QString& id, const Record& map);
    // Drops the derived lists (never the node store).
    static void invalidateCache();

    // The node store itself (released state), in insertion order.
    static const std::vector<MenuNode>& storedNodes();
    static const MenuNode* storedNode(const QString& id);

    static void resetForTests();
};

} // namespace rudo
