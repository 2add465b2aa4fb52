#include "reference/menu_store.h"

#include "storage/box_compaction_rule.h"
#include "reference/reference_stores.h"
#include "reference/code_list_store.h"
#include "reference/menu_repository.h"
#include "core/serial_queue.h"
#include "reference/reference_boxes.h"

namespace rudo {

namespace {

struct MenuState {
    bool released = false;
    bool bulk = false;
    std::shared_ptr<Box> lazyBox;
    std::shared_ptr<Box> fullBox; // during a bulk job
    std::shared_ptr<MenuBoxView> view;
    SerialQueue queue;
};

MenuState& st()
{
    static MenuState s;
    return s;
}

QString boxName() { return kMenuBox; }

void installView()
{
    if (st().view)
        BoxStore::registerBox(boxName(), st().view);
}

// Opens the lazy box behind the view. The registry keeps the view under the
// box's name, so the lazy box is opened while the view is out of the way.
Box& lazyBox()
{
    auto& s = st();
    if (s.lazyBox && s.lazyBox->isOpen())
        return *s.lazyBox;
    s.lazyBox.reset();
    BoxStore::unregisterBox(boxName());
    try {
        auto box = BoxStore::openBox(boxName(), mainBoxOptions(true));
        installView();
        s.lazyBox = box;
    } catch (...) {
        installView();
        throw;
    }
    return *s.lazyBox;
}

void closeLazy()
{
    auto& s = st();
    if (s.lazyBox) {
        auto box = std::exchange(s.lazyBox, nullptr);
        try {
            box->close();
        } catch (...) {
        }
    }
}

} // namespace

bool MenuStore::isReleased() { return st().released; }
bool MenuStore::inBulkJob() { return st().bulk; }
bool MenuStore::isOpenState() { return !st().released || st().bulk; }

std::shared_ptr<Box> MenuStore::view()
{
    return st().bulk ? nullptr : std::static_pointer_cast<Box>(st().view);
}

std::shared_ptr<Box> MenuStore::menuBox()
{
    auto& s = st();
    if (s.bulk && s.fullBox)
        return s.fullBox;
    if (s.view)
        return s.view;
    return BoxStore::box(boxName());
}

QCoro::Task<> MenuStore::release()
{
    auto& s = st();
    if (s.released || !BoxStore::isBoxOpen(boxName()))
        co_return;
    auto box = BoxStore::box(boxName());
    MenuRepository::reloadFrom(*box);
    s.view = std::make_shared<MenuBoxView>(box->path());
    s.released = true;
    BoxStore::closeBox(boxName());
    installView();
}

QCoro::Task<> MenuStore::write(QString id, Record map)
{
    auto& s = st();
    if (isOpenState()) {
        menuBox()->put(id, map);
        co_return;
    }
    auto turn = co_await s.queue.acquire();
    lazyBox().put(id, map);
    turn.release();
    MenuRepository::applyWrite(id, map);
}

QCoro::Task<> MenuStore::withFullBox(Job job)
{
    auto& s = st();
    if (!s.released || s.bulk) {
        co_await CodeListStore::withFullBox(std::move(job));
        co_return;
    }
    auto turn = co_await s.queue.acquire();
    closeLazy();
    BoxStore::unregisterBox(boxName());
    std::shared_ptr<Box> full;
    try {
        full = BoxStore::openBox(boxName(), mainBoxOptions(false));
    } catch (...) {
        installView();
        throw;
    }
    s.fullBox = full;
    s.bulk = true;
    std::exception_ptr error;
    try {
        co_await CodeListStore::withFullBox(std::move(job));
    } catch (...) {
        error = std::current_exception();
    }
    std::exception_ptr reloadError;
    try {
        MenuRepository::reloadFrom(*full);
    } catch (...) {
        reloadError = std::current_exception();
    }
    s.bulk = false;
    s.fullBox.reset();
    closeReferenceBox(boxName(), full);
    installView();
    if (error)
        std::rethrow_exception(error);
    if (reloadError)
        std::rethrow_exception(reloadError);
}

void MenuStore::shutdown()
{
    auto& s = st();
    closeLazy();
    if (s.view && BoxStore::isBoxOpen(boxName()) && BoxStore::box(boxName()) == s.view)
        BoxStore::unregisterBox(boxName());
}

void MenuStore::resetForTests()
{
    auto& s = st();
    shutdown();
    s.fullBox.reset();
    s.view.reset();
    s.released = false;
    s.bulk = false;
    s.queue.reset();
}

// --- the read-only view --------------------------------------------------

QString MenuBoxView::name() const { return boxName(); }

std::optional<Record> MenuBoxView::get(const BoxKey& key) const
{
    if (key.isInt())
        return std::nullopt;
    const MenuNode* n = MenuRepository::storedNode(key.text());
    if (!n)
        return std::nullopt;
    return n->toMap();
}

bool MenuBoxView::containsKey(const BoxKey& key) const
{
    return !key.isInt() && MenuRepository::storedNode(key.text()) != nullptr;
}

std::vector<BoxKey> MenuBoxView::keys() const
{
    std::vector<BoxKey> out;
    const auto& nodes = MenuRepository::storedNodes();
    out.reserve(nodes.size());
    for (const MenuNode& n : nodes)
        out.emplace_back(n.id);
    return out;
}

std::vector<Record> MenuBoxView::values() const
{
    std::vector<Record> out;
    const auto& nodes = MenuRepository::storedNodes();
    out.reserve(nodes.size());
    for (const MenuNode& n : nodes)
        out.push_back(n.toMap());
    return out;
}

int MenuBoxView::length() const { return static_cast<int>(MenuRepository::storedNodes().size()); }

Record MenuBoxView::toMap() const
{
    Record out = Record::object();
    for (const MenuNode& n : MenuRepository::storedNodes())
        out[n.id.toStdString()] = n.toMap();
    return out;
}

QString MenuBoxView::refusal(const QString& operation)
{
    return QStringLiteral("Menü kutusu bellekten bırakıldı; bu işlem (") + operation
        + QStringLiteral(") salt okunur görünümde yok. Yazmak için MenuStore.write / deleteAll, "
                         "toplu iş için ContentStore.withFullBox kullanın.");
}

void MenuBoxView::refuse(const char* operation)
{
    throw StorageError(refusal(QString::fromLatin1(operation)));
}

int MenuBoxView::deletedEntries() const { refuse("deletedEntries"); }
void MenuBoxView::put(const BoxKey&, const Record&) { refuse("put"); }
void MenuBoxView::putAll(const std::vector<std::pair<BoxKey, Record>>&) { refuse("putAll"); }
void MenuBoxView::remove(const BoxKey&) { refuse("delete"); }
void MenuBoxView::removeAll(const std::vector<BoxKey>&) { refuse("deleteAll"); }
int MenuBoxView::clear() { refuse("clear"); }
void MenuBoxView::flush() { refuse("flush"); }
void MenuBoxView::compact() { refuse("compact"); }
void MenuBoxView::close() { refuse("close"); }
void MenuBoxView::deleteFromDisk() { refuse("deleteFromDisk"); }

} // namespace rudo
