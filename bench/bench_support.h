#pragma once
// Helpers shared by the benchmarks.
#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <chrono>
#include <vector>

namespace rudo::bench {

// Runs the task to its end, turning the event loop while it waits; an
// exception the task ends with is thrown again here.
void run(QCoro::Task<> task);

// Closes every box of the registry the way RUDO does at exit: the reference
// stores first (the released menu view refuses to close, so a bare
// BoxStore::closeAll() after a release throws), then every other box; the
// reference stores' caches are forgotten too. Every benchmark closes its boxes
// through here, and main does after the last benchmark.
void closeAllBoxes();

// The corpus size factor: RUDO_BENCH_SCALE (a positive whole number, 1 when unset
// or invalid) multiplies every corpus, so that scaling is measured without editing sizes.
// The sizes the benchmarks' comments give are those of factor 1; a file that
// would pass an import's size limit stops at the limit or reports the reader's refusal.
int sizeFactor();

using Clock = std::chrono::steady_clock;

// Milliseconds since start.
inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median of the values (the mean of the two middle ones for an even
// count); 0 for none.
double median(std::vector<double> values);

// n items at the current size factor.
inline int scaled(int n) { return n * sizeFactor(); }

} // namespace rudo::bench
