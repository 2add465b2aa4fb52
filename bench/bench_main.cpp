// The main of the benchmark program: a widget application (offscreen unless a
// platform is named), so that screens can be measured beside the stores.
#include "bench_support.h"

#include "core/service_registry.h"
#include "reference/reference_stores.h"
#include "storage/box.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace rudo::bench {
namespace {
QCoro::Task<> drive(QCoro::Task<> task, bool* done, std::exception_ptr* error, QEventLoop* loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
} // namespace

void run(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    auto driver = drive(std::move(task), &done, &error, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

void closeAllBoxes()
{
    resetReferenceStoresForTests();
    BoxStore::closeAll();
}

int sizeFactor()
{
    static const int factor = [] {
        bool ok = false;
        const int v = qEnvironmentVariableIntValue("RUDO_BENCH_SCALE", &ok);
        return ok && v > 0 ? v : 1;
    }();
    return factor;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
} // namespace rudo::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder Qt makes one in the temporary folder and leaves
    // it there; a run leaves nothing behind.
    std::optional<QTemporaryDir> runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtimeDir.emplace();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir->path()));
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The boxes are closed before the corpora's folders go with the statics.
    rudo::bench::closeAllBoxes();
    rudo::ServiceRegistry::shutdown();
    benchmark::Shutdown();
    return 0;
}
