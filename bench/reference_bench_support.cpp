/*
 * Gives a benchmark over the reference menus a known starting state and releases the stores again.
 * Services are reset before the boxes close, and the box store is pointed at the new folder before
 * a box is opened. The releases are awaited one after another, never side by side.
 */
#include "reference_bench_support.h"

#include "bench_support.h"

#include "core/app_paths.h"
#include "core/service_registry.h"
#include "reference/code_list_store.h"
#include "reference/content_store.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "system/system_boxes.h"

namespace rudo::bench {

ReferenceBoxes openReferenceBoxes(const QString& dir)
{
    // A benchmark before this one in the same run may have released the stores.
    ServiceRegistry::resetForTests();
    closeAllBoxes();
    AppPaths::setDocumentsDir(dir);
    BoxStore::init(dir);
    ReferenceBoxes boxes;
    boxes.menus = BoxStore::openBox(kMenuBox);
    boxes.contents = BoxStore::openBox(kContentBox);
    boxes.codes = BoxStore::openBox(kCodeListBox);
    BoxStore::openBox(kSettingsBox);
    return boxes;
}

QCoro::Task<> releaseReferenceStores()
{
    co_await ContentStore::release();
    co_await MenuStore::release();
    co_await CodeListStore::release();
}

} // namespace rudo::bench
