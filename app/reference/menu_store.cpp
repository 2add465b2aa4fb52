/*
 * Ties the menu box to a StoreStateMachine, which keeps track of whether the box is open in full,
 * released or in a bulk job; the static methods of MenuStore mostly pass through to it. The hooks
 * given to the machine send loads and writes on to a cache that setCache registers as plain
 * function pointers. MenuBoxView answers reads from that same cache and throws on operations that
 * would change the box. The pointers start as null, so setCache has to run before the first
 * release or read through the view.
 */
#include "reference/menu_store.h"

#include "reference/reference_boxes.h"
#include "reference/store_state.h"
#include "storage/box_compaction_rule.h"

namespace rudo {

namespace {

QString menuStoreBoxName() { return kMenuBox; }

// A function-local static is built on first use, so it is ready whatever the order in which the
// program's static objects are set up.
MenuStore::Cache& menuStoreCache()
{
    static MenuStore::Cache c;
    return c;
}

// The hooks call menuStoreCache() anew each time and keep no copy, so a cache set after the
// machine was built still takes effect.
StoreStateMachine& menuStoreState()
{
    static StoreStateMachine s(
        menuStoreBoxName(),
        {.options = mainBoxOptions,
         .load = [](const Box& box) { menuStoreCache().reload(box); },
         .applyWrite = [](const QString& id,
                          const std::optional<Record>& map) { menuStoreCache().applyWrite(id, *map); },
         .stateChanged = {},
         .makeView = [](const Box& box) -> std::shared_ptr<Box> { return std::make_shared<MenuBoxView>(box.path()); },
         .decode =
             [](const Box& box) {
                 // Without a decoder the returned job is empty and must be tested before use,
                 // since calling an empty std::function throws.
                 const auto decode = menuStoreCache().decode;
                 return decode ? decode(box) : MenuStore::DecodeJob{};
             }});
    return s;
}

} // namespace

void MenuStore::setCache(const Cache& c) { menuStoreCache() = c; }

bool MenuStore::isReleased() { return menuStoreState().isReleased(); }
bool MenuStore::inBulkJob() { return menuStoreState().inBulkJob(); }
bool MenuStore::isOpenState() { return menuStoreState().isOpenState(); }
std::shared_ptr<Box> MenuStore::view() { return menuStoreState().view(); }

// The bulk job is asked about first, because its work needs the full box with writes and not the
// view. The registry comes last and serves the time before release, when there is no view.
std::shared_ptr<Box> MenuStore::menuBox()
{
    if (menuStoreState().inBulkJob())
        return menuStoreState().openFullBox();
    if (auto view = menuStoreState().view())
        return view;
    return BoxStore::box(menuStoreBoxName());
}

// The work runs synchronously, and co_return only turns it into a task. An exception from it is
// held in the task and comes out when the caller awaits.
QCoro::Task<> MenuStore::release()
{
    menuStoreState().release();
    co_return;
}

// Not a coroutine itself: it hands on the state machine's own task, which the caller has to await
// to learn of a failure.
QCoro::Task<> MenuStore::write(QString id, Record map) { return menuStoreState().write(std::move(id), std::move(map)); }

QCoro::Task<> MenuStore::withFullBox(Job job) { return menuStoreState().withFullBox(std::move(job)); }

void MenuStore::shutdown() { menuStoreState().shutdown(); }

void MenuStore::resetForTests() { menuStoreState().resetForTests(); }

// --- the read-only view --------------------------------------------------

QString MenuBoxView::name() const { return menuStoreBoxName(); }

// Nodes are kept under text ids, so an integer key has no entry. The record is made afresh from
// the cached node, and changing it leaves the cache as it is.
std::optional<Record> MenuBoxView::get(const BoxKey& key) const
{
    if (key.isInt())
        return std::nullopt;
    const MenuNode* n = menuStoreCache().node(key.text());
    if (!n)
        return std::nullopt;
    return n->toMap();
}

bool MenuBoxView::containsKey(const BoxKey& key) const
{
    return !key.isInt() && menuStoreCache().node(key.text()) != nullptr;
}

// Goes through the nodes in the same order as values(), so equal positions in the two lists belong
// together as long as no write comes between the calls.
std::vector<BoxKey> MenuBoxView::keys() const
{
    std::vector<BoxKey> out;
    const auto& nodes = menuStoreCache().nodes();
    out.reserve(nodes.size());
    for (const MenuNode& n : nodes)
        out.emplace_back(n.id);
    return out;
}

std::vector<Record> MenuBoxView::values() const
{
    std::vector<Record> out;
    const auto& nodes = menuStoreCache().nodes();
    out.reserve(nodes.size());
    for (const MenuNode& n : nodes)
        out.push_back(n.toMap());
    return out;
}

int MenuBoxView::length() const { return static_cast<int>(menuStoreCache().nodes().size()); }

Record MenuBoxView::toMap() const
{
    Record out = Record::object();
    for (const MenuNode& n : menuStoreCache().nodes())
        out[n.id.toStdString()] = n.toMap();
    return out;
}

// The Turkish text says that the box was released from memory, names the refused operation and
// points to the calls to use for writing.
QString MenuBoxView::refusal(const QString& operation)
{
    return QStringLiteral("Menü kutusu bellekten bırakıldı; bu işlem (") + operation
           + QStringLiteral(") salt okunur görünümde yok. Yazmak için MenuStore.write / deleteAll, "
                            "toplu iş için ContentStore.withFullBox kullanın.");
}

// Being [[noreturn]], it lets deletedEntries and clear promise an int without a return statement.
void MenuBoxView::refuse(const char* operation) { throw StorageError(refusal(QString::fromLatin1(operation))); }

int MenuBoxView::deletedEntries() const { refuse("deletedEntries"); }
void MenuBoxView::put(const BoxKey&, const Record&) { refuse("put"); }
void MenuBoxView::putAll(const std::vector<std::pair<BoxKey, Record>>&) { refuse("putAll"); }
// The error text calls this operation "delete" and the next one "deleteAll", not by their method
// names here.
void MenuBoxView::remove(const BoxKey&) { refuse("delete"); }
void MenuBoxView::removeAll(const std::vector<BoxKey>&) { refuse("deleteAll"); }
int MenuBoxView::clear() { refuse("clear"); }
void MenuBoxView::flush() { refuse("flush"); }
void MenuBoxView::compact() { refuse("compact"); }
void MenuBoxView::close() { refuse("close"); }
void MenuBoxView::deleteFromDisk() { refuse("deleteFromDisk"); }

} // namespace rudo
