#pragma once
// Helpers shared by the benchmarks.
#include <QCoro/QCoroTask>
#include <QEventLoop>

namespace rudo::bench {

// Runs the task to its end, turning the event loop while it waits.
void run(QCoro::Task<> task);

} // namespace rudo::bench
