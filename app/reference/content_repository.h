#pragma once
// Reads and changes of the content items. Stateless: all members are static,
// over the content cache (the item map ordered by id, filled at release and kept
// current by every write) and the derived lists. Code-list entries appear among
// the contents as note items.
#include "reference/content_item.h"
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace rudo {

class ContentRepository {
public:
    // Stored items in id order, then the code-list entries (the cache's own list).
    static const std::vector<ContentItem>& all();
    // The same list as a shared object; a new object after every change.
    static std::shared_ptr<const std::vector<ContentItem>> allList();
    // The stored items only, in id order.
    static std::vector<ContentItem> boxItems();
    static int boxItemCount();
    // The stored item with that id (code-list entries not included), or null.
    static const ContentItem* storedItem(const QString& id);
    // The items of a menu (stored and code-list entries), by sortOrder.
    static const std::vector<ContentItem>& itemsOf(const QString& menuId);

    static QCoro::Task<ContentItem> addNote(QString menuId, QString title, QString noteText);
    static QCoro::Task<ContentItem> addLink(QString menuId, QString title, QString linkUrl);
    static QCoro::Task<ContentItem> addDocument(QString menuId, QString title, QString fileId, QString fileName);
    // Stores an edited item (an edited code-list entry becomes a stored item).
    static QCoro::Task<> update(ContentItem item);
    // Moves an item to the end of another menu; yields the moved item.
    static QCoro::Task<ContentItem> moveTo(ContentItem item, QString menuId);
    // Gives each listed stored item its position as sortOrder.
    static QCoro::Task<> reorder(QStringList ids);

    // Replaces the item map with the decoded values of a box.
    static void reloadFrom(const Box& box);
    // The reload after a bulk job, off the window thread: called on the window
    // thread, yields the decode of the box for a pool thread, which yields the
    // step that swaps the new item map in on the window thread. Until then
    // readers keep the item map as it was. The box must outlive the decode.
    static std::function<std::function<void()>()> decodeForReload(const Box& box);
    // Puts one written item map into the item map (removes the id when the map
    // cannot be decoded).
    static void applyWrite(const QString& id, const Record& map);
    // Drops the derived lists and the code-list index; in the open state also
    // the item map, so the next read decodes the box again.
    static void invalidateCache();

    static void resetForTests();
};

} // namespace rudo
