#include "reference/code_list_store.h"

#include "reference/reference_stores.h"
#include "reference/content_store.h"
#include "core/serial_queue.h"
#include "core/record_fields.h"
#include "storage/safe_decode.h"
#include "reference/reference_boxes.h"

#include <QTimeZone>

namespace rudo {

namespace {

using Group = std::pair<QString, std::vector<ContentItem>>;

struct CodeListState {
    bool released = false;
    bool bulk = false;
    std::shared_ptr<Box> lazyBox;
    std::shared_ptr<Box> fullBox; // during a bulk job
    SerialQueue queue;
    // Menu id to its entries, in the order of the box's keys.
    std::vector<Group> groups;
    QHash<QString, int> groupIndex;
    // Built on demand: every entry, and entry id to menu id.
    std::optional<std::vector<ContentItem>> items;
    QHash<QString, QString> itemMenu;
};

CodeListState& st()
{
    static CodeListState s;
    return s;
}

QString boxName() { return kCodeListBox; }

void reindexGroups()
{
    auto& s = st();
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

// The full box of the open state (bulk job, or before release), or null.
std::shared_ptr<Box> openFullBox()
{
    auto& s = st();
    if (s.bulk && s.fullBox)
        return s.fullBox;
    if (!s.released && BoxStore::isBoxOpen(boxName()))
        return BoxStore::box(boxName());
    return nullptr;
}

Box& lazyBox()
{
    auto& s = st();
    if (s.lazyBox && s.lazyBox->isOpen())
        return *s.lazyBox;
    s.lazyBox.reset();
    BoxOptions options;
    options.lazy = true;
    s.lazyBox = BoxStore::openBox(boxName(), options);
    return *s.lazyBox;
}

void closeBoxHandle(const std::shared_ptr<Box>& box) { closeReferenceBox(boxName(), box); }

void closeLazy()
{
    auto& s = st();
    if (!s.lazyBox)
        return;
    auto box = std::exchange(s.lazyBox, nullptr);
    try {
        closeBoxHandle(box);
    } catch (...) {
    }
}

void buildIndex()
{
    auto& s = st();
    if (s.items)
        return;
    std::vector<ContentItem> items;
    if (CodeListStore::isOpenState()) {
        if (auto box = openFullBox())
            for (auto& [menuId, entries] : readGroups(*box))
                for (auto& e : entries)
                    items.push_back(std::move(e));
    } else {
        for (const auto& [menuId, entries] : s.groups)
            items.insert(items.end(), entries.begin(), entries.end());
    }
    s.itemMenu.clear();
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

void applyGroup(const QString& menuId, const QStringList& flat)
{
    auto& s = st();
    if (flat.isEmpty()) {
        auto it = s.groupIndex.find(menuId);
        if (it != s.groupIndex.end()) {
            s.groups.erase(s.groups.begin() + it.value());
            reindexGroups();
        }
        return;
    }
    auto entries = CodeListStore::readGroup(menuId, flatRecord(flat)).value_or(std::vector<ContentItem>{});
    auto it = s.groupIndex.find(menuId);
    if (it != s.groupIndex.end()) {
        s.groups[it.value()].second = std::move(entries);
    } else {
        s.groups.emplace_back(menuId, std::move(entries));
        s.groupIndex.insert(menuId, static_cast<int>(s.groups.size()) - 1);
    }
}

} // namespace

bool CodeListStore::isReleased() { return st().released; }
bool CodeListStore::inBulkJob() { return st().bulk; }
bool CodeListStore::isOpenState() { return !st().released || st().bulk; }

QDateTime CodeListStore::syntheticCreatedAt()
{
    return QDateTime(QDate(2026, 9, 1), QTime(0, 0), QTimeZone::utc());
}

std::optional<std::vector<ContentItem>> CodeListStore::readGroup(const QString& menuId, const Record& value)
{
    if (!value.is_array())
        return std::nullopt;
    for (const Record& e : value)
        if (!e.is_string())
            return std::nullopt;
    std::vector<ContentItem> out;
    const size_t n = value.size();
    out.reserve(n / 2);
    const QDateTime created = syntheticCreatedAt();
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
    auto& s = st();
    if (s.released || !BoxStore::isBoxOpen(boxName()))
        co_return;
    auto box = BoxStore::box(boxName());
    s.groups = readGroups(*box);
    reindexGroups();
    s.released = true;
    dropItemIndex();
    BoxStore::closeBox(boxName());
}

const std::vector<ContentItem>& CodeListStore::allItems()
{
    buildIndex();
    return *st().items;
}

std::vector<ContentItem> CodeListStore::itemsFor(const QString& menuId)
{
    auto& s = st();
    if (!isOpenState()) {
        auto it = s.groupIndex.find(menuId);
        return it == s.groupIndex.end() ? std::vector<ContentItem>{} : s.groups[it.value()].second;
    }
    auto box = openFullBox();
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
    auto it = st().itemMenu.constFind(id);
    if (it == st().itemMenu.constEnd())
        return std::nullopt;
    for (ContentItem& e : itemsFor(it.value()))
        if (e.id == id)
            return std::move(e);
    return std::nullopt;
}

int CodeListStore::totalEntries() { return static_cast<int>(allItems().size()); }

QHash<QString, int> CodeListStore::rawLengths()
{
    QHash<QString, int> out;
    for (const auto& [menuId, entries] : st().groups)
        out.insert(menuId, static_cast<int>(entries.size()) * 2);
    return out;
}

QCoro::Task<bool> CodeListStore::removeItem(QString id)
{
    const auto entry = byId(id);
    if (!entry)
        co_return false;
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
    auto& s = st();
    if (isOpenState()) {
        auto box = openFullBox();
        if (!box)
            box = BoxStore::box(boxName()); // throws the store's "not open" error
        if (flat.isEmpty())
            box->remove(menuId);
        else
            box->put(menuId, flatRecord(flat));
        dropItemIndex();
        co_return;
    }
    auto turn = co_await s.queue.acquire();
    Box& box = lazyBox();
    if (flat.isEmpty())
        box.remove(menuId);
    else
        box.put(menuId, flatRecord(flat));
    turn.release();
    applyGroup(menuId, flat);
    dropItemIndex();
}

void CodeListStore::dropItemIndex()
{
    st().items.reset();
    st().itemMenu.clear();
}

QCoro::Task<> CodeListStore::withFullBox(Job job)
{
    auto& s = st();
    if (!s.released || s.bulk) {
        co_await ContentStore::withFullBoxContentLevel(std::move(job));
        co_return;
    }
    auto turn = co_await s.queue.acquire();
    closeLazy();
    auto full = BoxStore::openBox(boxName());
    s.fullBox = full;
    s.bulk = true;
    dropItemIndex();
    std::exception_ptr error;
    try {
        co_await ContentStore::withFullBoxContentLevel(std::move(job));
    } catch (...) {
        error = std::current_exception();
    }
    // A reload that fails (the job closed the box) still leaves the bulk state;
    // the groups then stay as they were.
    std::exception_ptr reloadError;
    try {
        s.groups = readGroups(*full);
        reindexGroups();
    } catch (...) {
        reloadError = std::current_exception();
    }
    s.bulk = false;
    s.fullBox.reset();
    dropItemIndex();
    closeBoxHandle(full);
    if (error)
        std::rethrow_exception(error);
    if (reloadError)
        std::rethrow_exception(reloadError);
}

void CodeListStore::resetForTests()
{
    auto& s = st();
    closeLazy();
    s.fullBox.reset();
    s.released = false;
    s.bulk = false;
    s.queue.reset();
    s.groups.clear();
    s.groupIndex.clear();
    dropItemIndex();
}

} // namespace rudo
