/*
 * Completes the release at once and gives a null view both before and after it.
 */
#include "data/menu_store.h"

namespace rudo {

QCoro::Task<> MenuStore::release() { co_return; }

std::shared_ptr<Box> MenuStore::releasedView() { return nullptr; }

} // namespace rudo
