/*
 * Both bodies are placeholders: release() finishes without suspending, the total is zero.
 */
#include "data/code_list_store.h"

namespace rudo {

QCoro::Task<> CodeListStore::release() { co_return; }

int CodeListStore::totalEntries() { return 0; }

} // namespace rudo
