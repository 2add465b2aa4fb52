#pragma once
// Shared helpers of the test executables. Every test starts with fresh temporary
// documents / support / temp folders and an empty in-memory keychain.
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

class QWidget;

namespace rudo {
class MemorySecureStore;
}

namespace rudo::test {

// The folders of the running test (removed when it ends).
QString documentsDir();
QString tempDir();
// The in-memory keychain of the running test.
MemorySecureStore& keychain();
// A file under tests/fixtures.
QString fixture(const QString& name);

namespace detail {
template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::optional<T>* out, std::exception_ptr* err, bool* done, QEventLoop* loop)
{
    try {
        out->emplace(co_await std::move(task));
    } catch (...) {
        *err = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<> driveVoid(QCoro::Task<> task, std::exception_ptr* err, bool* done, QEventLoop* loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *err = std::current_exception();
    }
    *done = true;
    loop->quit();
}
} // namespace detail

// Runs a task to completion on a local event loop and returns its result
// (rethrowing its exception).
template <typename T>
T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> out;
    std::exception_ptr err;
    bool done = false;
    auto driver = detail::drive<T>(std::move(task), &out, &err, &done, &loop);
    if (!done)
        loop.exec();
    if (err)
        std::rethrow_exception(err);
    return std::move(*out);
}

inline void runTask(QCoro::Task<> task)
{
    QEventLoop loop;
    std::exception_ptr err;
    bool done = false;
    auto driver = detail::driveVoid(std::move(task), &err, &done, &loop);
    if (!done)
        loop.exec();
    if (err)
        std::rethrow_exception(err);
}

// A wait that never ends by itself, for doubles of a service that does not
// answer. After each test every such wait ends with an error, so the
// coroutines parked on it run out and are freed.
QCoro::Task<> neverAnswered();
void endNeverAnsweredWaits();

// Spins the event loop for about ms milliseconds.
void processEventsFor(int ms);

// Spins the event loop until the condition holds or ms milliseconds pass;
// yields the condition's last value.
template <typename F>
bool waitFor(F condition, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        processEventsFor(5);
    return condition();
}

// Lets the widget settle for settleMs, grabs it and, when RUDO_SCREENSHOT_DIR
// names a folder, saves the picture there as <name>.png. Yields false when the
// widget could not be drawn.
bool saveScreenshot(QWidget* widget, const QString& name, int settleMs = 50);

// Damages a file on disk: flips bits of the byte at `at` (counted from the
// end when negative). Yields false when the file cannot be read and written.
bool flipFileByte(const QString& path, qint64 at);

// What a developer tool of tools/<name>/<name> printed when run as its own process.
struct ToolRun {
    int exitCode = -1; // -1: it crashed or did not end within 30 s
    QByteArray out;
    QString err;
};
// The path of tools/<name>/<name> in the build tree.
QString toolPath(const QString& name);
ToolRun runTool(const QString& name, const QStringList& args);

} // namespace rudo::test
