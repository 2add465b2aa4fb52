/*
 * Times an action while an observer sleeps on each durable-file sync, and finds the longest gap
 * between timer ticks on the calling thread.
 */
#include "slow_disk.h"

#include "core/durable_file.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace rudo::bench {

int syncDelayMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("RUDO_BENCH_SYNC_MS", &ok);
    return ok && ms >= 0 ? ms : 5;
}

SlowDiskRun onSlowDisk(const std::function<void()>& action)
{
    // Atomic because syncs may arrive from several threads at once.
    std::atomic<int> all{0};
    std::atomic<int> window{0};
    QThread* windowThread = QThread::currentThread();
    const auto delay = std::chrono::milliseconds(syncDelayMs());
    durable::setSyncObserverForTesting([&, delay](durable::SyncKind, const QString&) {
        std::this_thread::sleep_for(delay);
        ++all;
        if (QThread::currentThread() == windowThread)
            ++window;
    });
    // Removes the observer even if the action throws, since it refers to this function's local
    // counters.
    struct Restore {
        ~Restore() { durable::setSyncObserverForTesting({}); }
    } restore;

    QElapsedTimer sinceTurn;
    double longest = 0;
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.restart();
    });
    QElapsedTimer clock;
    clock.start();
    turns.start();
    sinceTurn.start();
    action();
    SlowDiskRun run;
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    // Includes the gap still open when the action returns; without an event-loop turn no tick
    // fires and longest is still 0.
    run.stallMs = std::max(longest, double(sinceTurn.nsecsElapsed()) / 1e6);
    turns.stop();
    run.syncs = all;
    run.windowSyncs = window;
    return run;
}

} // namespace rudo::bench
