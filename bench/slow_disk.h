#pragma once
// A slow disk for the benchmarks: every sync made through core/durable_file.h
// lasts a few milliseconds longer, as on a pharmacy's spinning disk, and the
// window thread's longest stretch without an event-loop turn is measured.
#include <functional>

namespace rudo::bench {

// The delay added to each sync: RUDO_BENCH_SYNC_MS, 5 when unset or invalid.
int syncDelayMs();

struct SlowDiskRun {
    double ms = 0;       // the action, start to end
    double stallMs = 0;  // the longest stretch without a turn of the event loop
    int syncs = 0;       // on every thread
    int windowSyncs = 0; // on the calling (window) thread
};

// Runs the action on this (the window) thread with every sync slowed down; a
// timer firing every millisecond while the event loop turns finds the longest
// stretch without a turn (the whole action when it never returns to the loop).
SlowDiskRun onSlowDisk(const std::function<void()>& action);

} // namespace rudo::bench
