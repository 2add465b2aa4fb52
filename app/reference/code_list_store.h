#pragma once
// The store of the box "code_lists": under a menu id, a flat list of texts
// holding the id and title of each code-list entry in turn. Entries are handed
// out as note items built in memory. Same states as the other reference stores:
// open until release, then in-memory groups with writes through a serial queue
// into a lazily opened box.
#include "reference/content_item.h"
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace rudo {

class CodeListStore {
public:
    using Job = std::function<QCoro::Task<>()>;

    // Reads every group of the open box into memory and closes the box. Does
    // nothing when already released or when the box is not open. A value that is
    // not a flat list of texts is skipped, counted as corrupt and left stored.
    static QCoro::Task<> release();

    // Every entry as a note item, group after group (cached).
    static const std::vector<ContentItem>& allItems();
    // The entries of one menu, in pair order.
    static std::vector<ContentItem> itemsFor(const QString& menuId);
    // The entry with that id, or nothing.
    static std::optional<ContentItem> byId(const QString& id);
    static int totalEntries();
    // Menu id to the length of its stored flat list; empty before release.
    static QHash<QString, int> rawLengths();
    // Removes one entry from its group; false (nothing written) when the id is
    // not a code-list entry.
    static QCoro::Task<bool> removeItem(QString id);
    // Stores a menu's flat id/title list, or deletes its key when empty.
    static QCoro::Task<> writeGroup(QString menuId, QStringList flat);
    // 1 September 2026, 00:00 UTC: the creation time of every entry.
    static QDateTime syntheticCreatedAt();
    // Drops the cached item list and its id index.
    static void dropItemIndex();

    // The code-list level of ContentStore::withFullBox.
    static QCoro::Task<> withFullBox(Job job);

    static bool isReleased();
    static bool inBulkJob();
    static bool isOpenState();

    // The entries of one stored value: nothing when it is not a list of texts.
    // An element left over at the end is ignored.
    static std::optional<std::vector<ContentItem>> readGroup(const QString& menuId, const Record& value);

    static void resetForTests();
};

} // namespace rudo
