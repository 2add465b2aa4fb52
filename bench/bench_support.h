#pragma once
// Helpers shared by the benchmarks.
#include <QCoro/QCoroTask>
#include <QEventLoop>

namespace rudo::bench {

// Runs the task to its end, turning the event loop while it waits.
void run(QCoro::Task<> task);

// The corpus size factor: RUDO_BENCH_SCALE (a positive whole number, 1 when unset
// or invalid) multiplies every corpus, so that scaling is measured without editing sizes.
int sizeFactor();

// n items at the current size factor.
inline int scaled(int n)
{
    return n * sizeFactor();
}

} // namespace rudo::bench
