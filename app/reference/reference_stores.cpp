#include "reference/reference_stores.h"

#include "reference/code_list_store.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/menu_fill.h"
#include "reference/menu_repository.h"
#include "reference/menu_store.h"

#include "core/service_registry.h"

namespace rudo {
namespace {
// The stores of the tree live in static storage from the start, so the tree
// registers as one entry when the program loads.
[[maybe_unused]] const bool g_registered = [] {
    ServiceRegistry::add(QStringLiteral("ReferenceStores"), resetReferenceStoresForTests);
    return true;
}();
} // namespace

namespace {

// The menu and content stores fill and read caches that belong to the
// repositories above them. Handed in once, when the program loads: every program
// with a store has this file, as the stores close their boxes through
// closeReferenceBox.
[[maybe_unused]] const bool cachesHandedIn = [] {
    MenuStore::setCache({.reload = MenuRepository::reloadFrom,
                         .applyWrite = MenuRepository::applyWrite,
                         .nodes = MenuRepository::storedNodes,
                         .node = MenuRepository::storedNode,
                         .decode = MenuRepository::decodeForReload});
    ContentStore::setCache({.reload = ContentRepository::reloadFrom,
                            .applyWrite = ContentRepository::applyWrite,
                            .item = ContentRepository::storedItem,
                            .itemCount = ContentRepository::boxItemCount,
                            .decode = ContentRepository::decodeForReload});
    return true;
}();

} // namespace

void closeReferenceBox(const QString& name, const std::shared_ptr<Box>& box)
{
    if (BoxStore::isBoxOpen(name) && BoxStore::box(name) == box)
        BoxStore::closeBox(name);
    else
        box->close();
}

void resetReferenceStoresForTests()
{
    MenuStore::resetForTests();
    ContentStore::resetForTests();
    CodeListStore::resetForTests();
    MenuRepository::resetForTests();
    ContentRepository::resetForTests();
    MenuFill::resetForTests();
}

} // namespace rudo
