#include "reference/content_repository.h"

#include "core/record_fields.h"
#include "reference/code_list_store.h"
#include "reference/content_store.h"
#include "reference/note_versions.h"
#include "reference/reference_boxes.h"
#include "reference/store_state.h"
#include "storage/box_decode.h"
#include "storage/safe_decode.h"
#include "system/usage_service.h"

#include <QHash>
#include <QUuid>
#include <algorithm>
#include <map>

namespace rudo {

namespace {

struct ContentDerived {
    // Every item in one list: built when first asked for (searches, exports),
    // so that a menu screen's first read builds only the groups it shows.
    std::shared_ptr<const std::vector<ContentItem>> all;
    QHash<QString, std::vector<ContentItem>> byMenu;
};

using ContentItemMap = std::map<QString, ContentItem>;

struct ContentCache {
    // The item map, ordered by id; null in the open state until first needed.
    // Shared, so that a reload's decode on a worker can read the map it
    // replaces; changed in place only in the released state, when no such
    // decode runs (a bulk job holds the store's turn while it decodes).
    std::shared_ptr<ContentItemMap> items;
    std::optional<ContentDerived> derived;
};

ContentCache& contentRepoCache()
{
    static ContentCache c;
    return c;
}

QString contentRepoBoxName() { return kContentBox; }

// The decoded items of a box by id. An item equal to its entry in `before`
// takes that entry's texts, so that while both maps live an unchanged item is
// held once (a delta changes few of a pack's items).
ContentItemMap decodeItems(const Box& box, const ContentItemMap* before = nullptr)
{
    const fields::IsoParseMemo sharedTimes;
    // The box hands its records over in key order, which is the maps' id
    // order: the entry after the last one found is nearly always the next.
    ContentItemMap::const_iterator next;
    if (before)
        next = before->begin();
    const auto decode = [before, &next](const Record& map) {
        ContentItem item = ContentItem::fromMap(map);
        if (before) {
            const auto it = next != before->end() && next->first == item.id ? next : before->find(item.id);
            if (it != before->end()) {
                next = std::next(it);
                if (it->second == item)
                    item = it->second;
            }
        }
        return item;
    };
    ContentItemMap out;
    for (ContentItem& item : decodeBox<ContentItem>(box, decode, contentRepoBoxName())) {
        QString id = item.id;
        out.insert_or_assign(std::move(id), std::move(item));
    }
    return out;
}

ContentItemMap& itemMap()
{
    auto& c = contentRepoCache();
    if (!c.items) {
        const auto box = ContentStore::openBox();
        c.items = std::make_shared<ContentItemMap>(box ? decodeItems(*box) : ContentItemMap{});
    }
    return *c.items;
}

// Puts a decoded item map in place of the cached one; the replaced map and
// lists are freed on a worker.
void installItems(ContentItemMap&& items)
{
    auto& c = contentRepoCache();
    destroyOnWorker(std::exchange(c.items, std::make_shared<ContentItemMap>(std::move(items))));
    if (c.derived) {
        destroyOnWorker(std::make_shared<ContentDerived>(std::move(*c.derived)));
        c.derived.reset();
    }
    CodeListStore::dropItemIndex();
}

ContentDerived& contentDerived()
{
    auto& c = contentRepoCache();
    if (c.derived)
        return *c.derived;
    const auto& items = itemMap();
    const auto& entries = CodeListStore::allItems();
    // Grouped and sorted as pointers first, so that each item is copied once,
    // into a list of its exact size.
    QHash<QString, std::vector<const ContentItem*>> groups;
    for (const auto& [id, item] : items)
        groups[item.menuNodeId].push_back(&item);
    for (const ContentItem& entry : entries)
        groups[entry.menuNodeId].push_back(&entry);
    ContentDerived d;
    d.byMenu.reserve(groups.size());
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        std::vector<const ContentItem*>& group = it.value();
        std::stable_sort(group.begin(), group.end(),
                         [](const ContentItem* a, const ContentItem* b) { return a->sortOrder < b->sortOrder; });
        std::vector<ContentItem>& list = d.byMenu[it.key()];
        list.reserve(group.size());
        for (const ContentItem* item : group)
            list.push_back(*item);
    }
    c.derived = std::move(d);
    return *c.derived;
}

// The box's items in id order, then the code-list entries.
const std::shared_ptr<const std::vector<ContentItem>>& wholeList()
{
    ContentDerived& d = contentDerived();
    if (!d.all) {
        const auto& items = itemMap();
        const auto& entries = CodeListStore::allItems();
        std::vector<ContentItem> list;
        list.reserve(items.size() + entries.size());
        for (const auto& [id, item] : items)
            list.push_back(item);
        list.insert(list.end(), entries.begin(), entries.end());
        d.all = std::make_shared<const std::vector<ContentItem>>(std::move(list));
    }
    return d.all;
}

const std::vector<ContentItem>& emptyItems()
{
    static const std::vector<ContentItem> empty;
    return empty;
}

ContentItem newItem(const QString& menuId, ContentType type, const QString& title)
{
    ContentItem c;
    c.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    c.menuNodeId = menuId;
    c.type = type;
    c.title = title;
    c.sortOrder = static_cast<int>(ContentRepository::itemsOf(menuId).size());
    c.createdAt = QDateTime::currentDateTime();
    return c;
}

QCoro::Task<ContentItem> store(ContentItem item)
{
    co_await ContentStore::write(item.id, item.toMap());
    ContentRepository::invalidateCache();
    co_return item;
}

} // namespace

const std::vector<ContentItem>& ContentRepository::all() { return *wholeList(); }

std::shared_ptr<const std::vector<ContentItem>> ContentRepository::allList() { return wholeList(); }

std::vector<ContentItem> ContentRepository::boxItems()
{
    std::vector<ContentItem> out;
    const auto& items = itemMap();
    out.reserve(items.size());
    for (const auto& [id, item] : items)
        out.push_back(item);
    return out;
}

int ContentRepository::boxItemCount() { return static_cast<int>(itemMap().size()); }

const ContentItem* ContentRepository::storedItem(const QString& id)
{
    const auto& items = itemMap();
    const auto it = items.find(id);
    return it == items.end() ? nullptr : &it->second;
}

const std::vector<ContentItem>& ContentRepository::itemsOf(const QString& menuId)
{
    ContentDerived& d = contentDerived();
    auto it = d.byMenu.constFind(menuId);
    return it == d.byMenu.constEnd() ? emptyItems() : it.value();
}

QCoro::Task<ContentItem> ContentRepository::addNote(QString menuId, QString title, QString noteText)
{
    ContentItem c = newItem(menuId, ContentType::note, title);
    c.noteText = noteText;
    co_return co_await store(std::move(c));
}

QCoro::Task<ContentItem> ContentRepository::addLink(QString menuId, QString title, QString linkUrl)
{
    ContentItem c = newItem(menuId, ContentType::link, title);
    c.linkUrl = linkUrl;
    co_return co_await store(std::move(c));
}

QCoro::Task<ContentItem> ContentRepository::addDocument(QString menuId, QString title, QString fileId, QString fileName)
{
    ContentItem c = newItem(menuId, ContentType::document, title);
    c.fileId = fileId;
    c.fileName = fileName;
    co_return co_await store(std::move(c));
}

QCoro::Task<> ContentRepository::update(ContentItem item)
{
    co_await CodeListStore::removeItem(item.id); // an edited code-list entry leaves its group
    std::optional<QString> previous;
    if (const auto stored = co_await ContentStore::read(item.id)) {
        auto it = stored->find("noteText");
        if (it != stored->end() && it->is_string())
            previous = QString::fromStdString(it->get_ref<const std::string&>());
    }
    co_await ContentStore::write(item.id, item.toMap());
    // The edit is stored: a failing version write is recorded, not reported as
    // a failed save, and the caches are dropped either way.
    if (auto versions = NoteVersions::openBox()) {
        try {
            co_await NoteVersions::recordIfChanged(std::move(versions), item.id, item.noteText, previous);
        } catch (const std::exception& e) {
            const AppError* app = dynamic_cast<const AppError*>(&e);
            UsageService::instance().recordError(app ? app->message() : QString::fromUtf8(e.what()), std::nullopt,
                                                 QStringLiteral("ContentRepository.update"));
        }
    }
    invalidateCache();
}

QCoro::Task<ContentItem> ContentRepository::moveTo(ContentItem item, QString menuId)
{
    Record map = item.toMap();
    map["menuNodeId"] = menuId.toStdString();
    // Last in the menu: after the highest order, even when the orders have gaps.
    const auto& siblings = itemsOf(menuId);
    int order = static_cast<int>(siblings.size());
    for (const ContentItem& sibling : siblings)
        if (sibling.id != item.id)
            order = std::max(order, sibling.sortOrder + 1);
    map["sortOrder"] = order;
    ContentItem moved = ContentItem::fromMap(map);
    co_await ContentStore::write(moved.id, moved.toMap());
    invalidateCache();
    co_return moved;
}

QCoro::Task<> ContentRepository::reorder(QStringList ids)
{
    for (int i = 0; i < ids.size(); ++i) {
        const auto stored = co_await ContentStore::read(ids[i]);
        if (!stored)
            continue;
        ContentItem item = ContentItem::fromMap(*stored);
        item.sortOrder = i;
        co_await ContentStore::write(ids[i], item.toMap());
    }
    invalidateCache();
}

void ContentRepository::reloadFrom(const Box& box)
{
    auto& c = contentRepoCache();
    // The old cache goes first, so the new one is built in the memory it frees.
    c.derived.reset();
    c.items.reset();
    c.items = std::make_shared<ContentItemMap>(decodeItems(box));
    CodeListStore::dropItemIndex();
}

std::function<std::function<void()>()> ContentRepository::decodeForReload(const Box& box)
{
    std::shared_ptr<const ContentItemMap> before = contentRepoCache().items;
    return [&box, before = std::move(before)]() mutable {
        auto items = std::make_shared<ContentItemMap>(decodeItems(box, before.get()));
        // Let go of the old map here: should the window thread have dropped it
        // meanwhile, it is freed on this thread.
        before.reset();
        return std::function<void()>([items] { installItems(std::move(*items)); });
    };
}

void ContentRepository::applyWrite(const QString& id, const Record& map)
{
    auto& c = contentRepoCache();
    if (c.items) {
        try {
            c.items->insert_or_assign(id, ContentItem::fromMap(map));
        } catch (...) {
            c.items->erase(id);
        }
    }
    c.derived.reset();
}

void ContentRepository::invalidateCache()
{
    auto& c = contentRepoCache();
    c.derived.reset();
    CodeListStore::dropItemIndex();
    if (ContentStore::isOpenState())
        c.items.reset();
}

void ContentRepository::resetForTests()
{
    auto& c = contentRepoCache();
    c.items.reset();
    c.derived.reset();
}

} // namespace rudo
