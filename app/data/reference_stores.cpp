/*
 * Closes one reference box and resets the stores, repositories and fill cache together.
 */
#include "data/reference_stores.h"

#include "data/code_list_store.h"
#include "data/content_repository.h"
#include "data/content_store.h"
#include "data/menu_fill.h"
#include "data/menu_repository.h"
#include "data/menu_store.h"

namespace rudo {

void closeReferenceBox(const QString& name, const std::shared_ptr<Box>& box)
{
    // Another box may be registered under the same name; closing by name would then hit that one,
    // so this box is closed directly.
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
