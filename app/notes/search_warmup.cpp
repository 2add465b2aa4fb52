#include "notes/search_warmup.h"

namespace rudo {

QCoro::Task<> prepareAppSearchIndexes() { co_return; }

} // namespace rudo
