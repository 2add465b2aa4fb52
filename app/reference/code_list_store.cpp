/*
 * Serves list entries that are stored per menu as one flat list of texts, id and title in turn.
 * Outside the open state, reads come from decoded groups in a process-wide cache; in the open
 * state they go to the full box. The state machine from st() owns the boxes and calls back into
 * this code to load groups, apply writes and drop the entry index. That index is built on the
 * first lookup and has to be dropped whenever the groups or the state change.
 */
#include "reference/code_list_store.h"

#include "core/record_fields.h"
#include "reference/reference_boxes.h"
#include "reference/store_state.h"
#include "storage/safe_decode.h"

#include <QTimeZone>

namespace rudo {

namespace {

using Group = std::pair<QString, std::vector<ContentItem>>;

struct CodeListCache {
    // Menu id to its entries, in the order of the box's keys.
    std::vector<Group> groups;
    // Menu id to position in groups; erasing a group shifts the later ones, so it must then be
    // rebuilt.
    QHash<QString, int> groupIndex;
    // Built on demand: every entry, and entry id to menu id.
    std::optional<std::vector<ContentItem>> items;
    // Filled together with items and only meaningful while items is set.
    QHash<QString, QString> itemMenu;
};

CodeListCache& cache()
{
    static CodeListCache c;
    return c;
}

// Declared ahead because the functions here use the state machine, while its definition below
// needs them as callbacks.
StoreStateMachine& st();

QString boxName() { return kCodeListBox; }

void reindexGroups()
{
    auto& s = cache();
    s.groupIndex.clear();
    for (int i = 0; i < static_cast<int>(s.groups.size()); ++i)
        s.groupIndex.insert(s.groups[i].first, i);
}

// Reads every key of a box into groups. A key that is not a text or a value
// that is not a flat list of texts is skipped and counted as corrupt: one
// damaged group must not hide the others or stop start-up.
std::vector<Group> readGroups(const Box& box)
{
    std::vector<Group> out;
    int bad = 0;
    for (const BoxKey& key : box.keys()) {
        if (key.isInt()) {
            ++bad;
            continue;
        }
        std::optional<std::vector<ContentItem>> entries;
        try {
            const auto value = box.get(key);
            if (value)
                entries = CodeListStore::readGroup(key.text(), *value);
        } catch (const StorageError&) {
            // A value that cannot be read is counted like one that is missing or has the wrong
            // shape.
            entries.reset();
        }
        if (!entries) {
            ++bad;
            continue;
        }
        out.emplace_back(key.text(), std::move(*entries));
    }
    CorruptRecords::report(boxName(), bad);
    return out;
}

void buildIndex()
{
    auto& s = cache();
    if (s.items)
        return;
    std::vector<ContentItem> items;
    if (CodeListStore::isOpenState()) {
        if (auto box = st().openFullBox())
            for (auto& [menuId, entries] : readGroups(*box))
                for (auto& e : entries)
                    items.push_back(std::move(e));
    } else {
        for (const auto& [menuId, entries] : s.groups)
            items.insert(items.end(), entries.begin(), entries.end());
    }
    s.itemMenu.clear();
    // If an id occurs in several menus, the first one in list order wins.
    for (const ContentItem& e : items)
        if (!s.itemMenu.contains(e.id))
            s.itemMenu.insert(e.id, e.menuNodeId);
    s.items = std::move(items);
}

Record flatRecord(const QStringList& flat)
{
    Record list = Record::array();
    for (const QString& t : flat)
        list.push_back(t.toStdString());
    return list;
}

// Takes a group written to the lazy box into the groups (nothing: removed).
void applyGroup(const QString& menuId, const std::optional<Record>& value)
{
    // The cached group follows the box: no value removes it, and a value that is not a flat text
    // list leaves an empty group.
    auto& s = cache();
    if (!value) {
        auto it = s.groupIndex.find(menuId);
        if (it != s.groupIndex.end()) {
            s.groups.erase(s.groups.begin() + it.value());
            reindexGroups();
        }
        return;
    }
    auto entries = CodeListStore::readGroup(menuId, *value).value_or(std::vector<ContentItem>{});
    auto it = s.groupIndex.find(menuId);
    if (it != s.groupIndex.end()) {
        s.groups[it.value()].second = std::move(entries);
    } else {
        // A new group goes to the end, so the positions already in the index stay right.
        s.groups.emplace_back(menuId, std::move(entries));
        s.groupIndex.insert(menuId, static_cast<int>(s.groups.size()) - 1);
    }
}

// Puts groups decoded on a worker in place of the cached ones; the replaced
// groups and entry list are freed on a worker.
void installGroups(std::vector<Group>&& groups)
{
    auto& s = cache();
    // The new groups are in place before the old ones are handed over, so the worker holds the
    // only reference to what it frees.
    destroyOnWorker(std::make_shared<std::vector<Group>>(std::exchange(s.groups, std::move(groups))));
    reindexGroups();
    if (s.items) {
        destroyOnWorker(std::make_shared<std::vector<ContentItem>>(std::move(*s.items)));
        s.items.reset();
    }
    s.itemMenu.clear();
}

// Plain options (no compaction rule) for the lazy box and the bulk job's full box.
BoxOptions boxOptions(bool lazy)
{
    BoxOptions options;
    options.lazy = lazy;
    return options;
}

StoreStateMachine& st()
{
    static StoreStateMachine s(boxName(),
                               {.options = boxOptions,
                                .load =
                                    [](const Box& box) {
                                        cache().groups = readGroups(box);
                                        reindexGroups();
                                    },
                                .applyWrite = applyGroup,
                                .stateChanged = CodeListStore::dropItemIndex,
                                .makeView = {},
                                .decode = [](const Box& box) -> StoreStateMachine::DecodeJob {
                                    // Works in two steps: the returned job decodes into its own
                                    // vector, and the function it returns swaps that into the
                                    // cache. The box is captured by reference and must outlive the
                                    // job. The shared pointer is there because std::function needs
                                    // a copyable callable.
                                    return [&box] {
                                        auto groups = std::make_shared<std::vector<Group>>(readGroups(box));
                                        return std::function<void()>([groups] { installGroups(std::move(*groups)); });
                                    };
                                }});
    return s;
}

} // namespace

bool CodeListStore::isReleased() { return st().isReleased(); }
bool CodeListStore::inBulkJob() { return st().inBulkJob(); }
bool CodeListStore::isOpenState() { return st().isOpenState(); }

// The flat lists store no creation time, so every entry gets this fixed one and repeated reads
// give equal values.
QDateTime CodeListStore::syntheticCreatedAt() { return QDateTime(QDate(2026, 9, 1), QTime(0, 0), QTimeZone::utc()); }

std::optional<std::vector<ContentItem>> CodeListStore::readGroup(const QString& menuId, const Record& value)
{
    if (!value.is_array())
        return std::nullopt;
    // All elements are checked before any entry is built, so the string access below cannot throw.
    for (const Record& e : value)
        if (!e.is_string())
            return std::nullopt;
    std::vector<ContentItem> out;
    const size_t n = value.size();
    out.reserve(n / 2);
    const QDateTime created = syntheticCreatedAt();
    // The position in the list becomes the sort order: [a, A, b, B] gives a with 0 and b with 1.
    // The bound i + 1 < n leaves out a last id without a title.
    for (size_t i = 0; i + 1 < n; i += 2) {
        ContentItem c;
        c.id = QString::fromStdString(value[i].get_ref<const std::string&>());
        c.menuNodeId = menuId;
        c.type = ContentType::note;
        c.title = QString::fromStdString(value[i + 1].get_ref<const std::string&>());
        c.sortOrder = static_cast<int>(i / 2);
        c.createdAt = created;
        out.push_back(std::move(c));
    }
    return out;
}

QCoro::Task<> CodeListStore::release()
{
    st().release();
    co_return;
}

// The reference points into the cache and ends with the next dropItemIndex() or group swap, so
// don't keep it across a write or a co_await.
const std::vector<ContentItem>& CodeListStore::allItems()
{
    buildIndex();
    return *cache().items;
}

std::vector<ContentItem> CodeListStore::itemsFor(const QString& menuId)
{
    auto& s = cache();
    // Outside the open state the cached group is copied; in the open state only this menu's key is
    // read from the box, and a storage error gives an empty list.
    if (!isOpenState()) {
        auto it = s.groupIndex.find(menuId);
        return it == s.groupIndex.end() ? std::vector<ContentItem>{} : s.groups[it.value()].second;
    }
    auto box = st().openFullBox();
    if (!box)
        return {};
    std::optional<Record> value;
    try {
        value = box->get(menuId);
    } catch (const StorageError&) {
        return {};
    }
    if (!value)
        return {};
    return readGroup(menuId, *value).value_or(std::vector<ContentItem>{});
}

std::optional<ContentItem> CodeListStore::byId(const QString& id)
{
    buildIndex();
    // The index only tells the menu; the entry itself is then looked up in that menu's current
    // group.
    auto it = cache().itemMenu.constFind(id);
    if (it == cache().itemMenu.constEnd())
        return std::nullopt;
    for (ContentItem& e : itemsFor(it.value()))
        if (e.id == id)
            return std::move(e);
    return std::nullopt;
}

int CodeListStore::totalEntries() { return static_cast<int>(allItems().size()); }

QHash<QString, int> CodeListStore::rawLengths()
{
    // Counts stored texts, not entries: a group of 3 entries gives 6.
    QHash<QString, int> out;
    for (const auto& [menuId, entries] : cache().groups)
        out.insert(menuId, static_cast<int>(entries.size()) * 2);
    return out;
}

// The id is taken by value because the coroutine still needs it after a suspension, when the
// caller's string may be gone.
QCoro::Task<bool> CodeListStore::removeItem(QString id)
{
    const auto entry = byId(id);
    if (!entry)
        co_return false;
    // A group is a single box value, so removing one entry means writing all the others again.
    // Removing the last one leaves the list empty, which makes writeGroup() remove the whole key.
    QStringList flat;
    for (const ContentItem& e : itemsFor(entry->menuNodeId))
        if (e.id != id)
            flat << e.id << e.title;
    co_await writeGroup(entry->menuNodeId, flat);
    dropItemIndex();
    co_return true;
}

QCoro::Task<> CodeListStore::writeGroup(QString menuId, QStringList flat)
{
    // Stays empty for an empty list, which applyGroup() takes as removal of the group.
    std::optional<Record> value;
    if (!flat.isEmpty())
        value = flatRecord(flat);
    co_await st().write(menuId, std::move(value));
    // An index built before the write, as byId() does for removeItem(), would still list the old
    // entries.
    dropItemIndex();
}

// Costs nothing until the next allItems() or byId(), which builds the index again from the current
// source.
void CodeListStore::dropItemIndex()
{
    cache().items.reset();
    cache().itemMenu.clear();
}

QCoro::Task<> CodeListStore::withFullBox(Job job) { return st().withFullBox(std::move(job)); }

void CodeListStore::resetForTests()
{
    st().resetForTests();
    // The groups and their positions are cleared together, since a leftover position would point
    // past the end.
    cache().groups.clear();
    cache().groupIndex.clear();
    dropItemIndex();
}

} // namespace rudo
