/*
 * Measures time with one timer, started on first use, and adds an offset that tests move forward
 * and a registry reset returns to zero.
 */
#include "core/steady_clock.h"

#include "core/service_registry.h"

#include <QElapsedTimer>
#include <QStringLiteral>

namespace rudo {

namespace {
qint64 s_offset = 0;
bool s_registered = false;

const QElapsedTimer& origin()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

qint64 SteadyClock::nowMs() { return origin().elapsed() + s_offset; }

void SteadyClock::advanceForTests(qint64 ms)
{
    // The flag spares later calls the registry's lock and name search.
    if (!s_registered) {
        s_registered = true;
        ServiceRegistry::add(QStringLiteral("SteadyClock"), [] { s_offset = 0; });
    }
    s_offset += ms;
}

} // namespace rudo
