#pragma once
// Building the app's search indexes ahead of the first search.
#include <QCoro/QCoroTask>

namespace rudo {

// Completes when the search indexes are built. The indexes are not built yet,
// so it completes at once.
QCoro::Task<> prepareAppSearchIndexes();

} // namespace rudo
