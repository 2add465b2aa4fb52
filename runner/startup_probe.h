#pragma once
// Start-up probe for scripts/startup_cost.sh. With RUDO_STARTUP_PROBE set to the
// launch time in nanoseconds since the epoch (`date +%s%N`), the program prints
//   startup_ms=<launch to first screen painted> rss_kb=<resident set size>
// on its standard output once the first screen has been painted, and quits.
// Without the variable nothing is installed.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>

namespace rudo::startup_probe {

inline long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

class Probe : public QObject {
public:
    Probe(qint64 launchNs, std::function<bool()> firstScreenUp)
        : QObject(qApp), m_launchNs(launchNs), m_firstScreenUp(std::move(firstScreenUp))
    {}

protected:
    // The first paint once the first screen is up; the report follows on the
    // next turn of the event loop, after the painted frame was flushed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_done && m_firstScreenUp()) {
            m_done = true;
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report()
    {
        const qint64 nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
        std::printf("startup_ms=%.1f rss_kb=%ld\n", double(nowNs - m_launchNs) / 1e6, residentKb());
        std::fflush(stdout);
        QApplication::closeAllWindows();
        QApplication::quit();
    }

    qint64 m_launchNs;
    std::function<bool()> m_firstScreenUp;
    bool m_done = false;
};

// Call after the application object exists. `firstScreenUp` says whether the
// screen the probe waits for is in place (its next paint counts).
inline void install(std::function<bool()> firstScreenUp)
{
    bool ok = false;
    const qint64 launchNs = qEnvironmentVariable("RUDO_STARTUP_PROBE").toLongLong(&ok);
    if (!ok || !qApp)
        return;
    qApp->installEventFilter(new Probe(launchNs, std::move(firstScreenUp)));
}

} // namespace rudo::startup_probe
