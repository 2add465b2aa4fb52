/*
 * Supplies the tests' in-memory keychain, waits that stay open until failed, event-loop spinning,
 * file damage, screenshots and runs of child processes. Two pieces of state outlast a call: the
 * pointer to the current keychain, renewed by resetKeychain, and the list of open waits, emptied
 * by endNeverAnsweredWaits.
 */
#include "common/test_support.h"

#include "common/test_paths.h"

#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/completer.h"
#include "core/secure_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QWidget>

#include <stdexcept>
#include <vector>

namespace rudo::test {
namespace {
// Borrowed: keychain() hands ownership to SecureStore and keeps only this pointer to the concrete
// type.
MemorySecureStore* g_keychain = nullptr;
}

QString documentsDir() { return AppPaths::documentsDir(); }
QString tempDir() { return AppPaths::tempDir(); }

MemorySecureStore& keychain()
{
    if (!g_keychain) {
        auto store = std::make_unique<MemorySecureStore>();
        g_keychain = store.get();
        SecureStore::setInstance(std::move(store));
    }
    return *g_keychain;
}

void resetKeychain()
{
    // Cleared first, or keychain() would return the previous store with its entries.
    g_keychain = nullptr;
    keychain();
}

QString fixture(const QString& name) { return QStringLiteral(RUDO_TEST_FIXTURES "/") + name; }

namespace {
std::vector<Completer<>>& neverAnsweredWaits()
{
    static std::vector<Completer<>> waits;
    return waits;
}
} // namespace

QCoro::Task<> neverAnswered()
{
    Completer<> wait;
    // The list's copy is the one failed later, so copies of a Completer must share one state with
    // the future awaited below.
    neverAnsweredWaits().push_back(wait);
    co_await wait.future();
}

void endNeverAnsweredWaits()
{
    // Moved to a local first, so a coroutine that parks a new wait while these fail cannot disturb
    // the loop.
    auto waits = std::move(neverAnsweredWaits());
    neverAnsweredWaits().clear();
    for (auto& wait : waits)
        wait.fail(std::make_exception_ptr(std::runtime_error("the test has ended")));
}

void processEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool flipFileByte(const QString& path, qint64 at)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // In a 100-byte file -1 means offset 99 and -100 offset 0, while -101 gives -1 and is refused.
    const qint64 offset = at < 0 ? file.size() + at : at;
    if (offset < 0 || offset >= file.size() || !file.seek(offset))
        return false;
    char byte = 0;
    // getChar moves past the byte, so without the second seek its neighbour would be overwritten.
    if (!file.getChar(&byte) || !file.seek(offset))
        return false;
    return file.putChar(static_cast<char>(byte ^ 0x5A)) && file.flush();
}

bool saveScreenshot(QWidget* widget, const QString& name, int settleMs)
{
    if (!widget)
        return false;
    processEventsFor(settleMs);
    const QPixmap picture = widget->grab();
    if (picture.isNull())
        return false;
    const QString dir = qEnvironmentVariable("RUDO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return true;
}

QString toolPath(const QString& name)
{
    const QString buildDir = qEnvironmentVariable("RUDO_BUILD_DIR");
    const QString tools = buildDir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../tools")
                                             : buildDir + QStringLiteral("/tools");
    return tools + QLatin1Char('/') + name + QLatin1Char('/') + name;
}

ToolRun runTool(const QString& name, const QStringList& args)
{
    QProcess p;
    p.start(toolPath(name), args);
    ToolRun r;
    // A tool that cannot start also ends here, with exitCode still -1; the QProcess destructor
    // kills one that is still running.
    if (!p.waitForFinished(30000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace rudo::test
