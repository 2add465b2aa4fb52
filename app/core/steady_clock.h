#pragma once
// A monotonic clock for time spans that must not follow changes of the wall
// clock (lockout ends within one run, idle times), with a seam for tests.
#include <QtGlobal>

namespace rudo {

class SteadyClock {
public:
    // Milliseconds since an arbitrary fixed point of this process, plus the
    // test offset.
    static qint64 nowMs();
    // Moves the clock forward by ms (tests only); reset with the registry.
    static void advanceForTests(qint64 ms);
};

} // namespace rudo
