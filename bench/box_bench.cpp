// Box engine benchmarks over a box of 100,000 records of about 300 bytes each
// (plain and encrypted): opening, lazy opening, single puts and compaction,
// against a raw sequential read of the same file.
#include "storage/box_file.h"
#include "storage/box_files.h"
#include "storage/box_memory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace rudo;

namespace {

constexpr int kRecords = 100000;

Record sampleRecord(int i)
{
    char id[40];
    snprintf(id, sizeof id, "%08x-1b2c-4d3e-8f40-%012d", i * 2654435761u, i);
    return Record{{"id", id},
                  {"title", "İlaç etkileşimi ve reçete kontrolü notu " + std::to_string(i)},
                  {"parentId", "5f0c2a6e-9a1d-4c55-b7f3-0e2d61c4a9b8"},
                  {"sortOrder", i % 97},
                  {"colorHex", nullptr},
                  {"isPublished", true},
                  {"body", std::string(30, static_cast<char>('a' + i % 26))},
                  {"updatedAt", "2024-03-01T10:15:30.000"}};
}

QByteArray benchKey()
{
    return QByteArray(32, '\x5a');
}

// The benchmark boxes, written once per run.
struct Boxes {
    QTemporaryDir tmp;
    QString dir;
    Boxes()
    {
        // RUDO_BENCH_DIR keeps the generated boxes between runs (for profiling).
        dir = qEnvironmentVariable("RUDO_BENCH_DIR", tmp.path());
        QDir().mkpath(dir);
        for (bool encrypted : {false, true}) {
            if (QFile::exists(path(encrypted)) && dir != tmp.path())
                continue;
            BoxOptions options;
            if (encrypted)
                options.encryptionKey = benchKey();
            options.compactionRule = [](int, int) { return false; };
            auto box = BoxFile::open(name(encrypted), dir, options);
            std::vector<std::pair<BoxKey, Record>> batch;
            for (int i = 0; i < kRecords; ++i) {
                const Record r = sampleRecord(i);
                batch.emplace_back(BoxKey(QString::fromStdString(r["id"].get<std::string>())), r);
                if (batch.size() == 5000) {
                    box->putAll(batch);
                    batch.clear();
                }
            }
            box->close();
        }
    }
    static QString name(bool encrypted) { return encrypted ? QStringLiteral("enc") : QStringLiteral("plain"); }
    QString path(bool encrypted) const { return boxFilePath(dir, name(encrypted)); }
    BoxOptions options(bool encrypted, bool lazy = false) const
    {
        BoxOptions o;
        if (encrypted)
            o.encryptionKey = benchKey();
        o.lazy = lazy;
        o.crashRecovery = false;
        o.compactionRule = [](int, int) { return false; };
        return o;
    }
};

Boxes& boxes()
{
    static Boxes b;
    return b;
}

// The raw read of a box file: sequentially through a 1 MiB buffer (I/O only)
// and whole into one buffer held in memory as the open does (same allocation).
void BM_RawSequentialRead(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(boxes().path(state.range(0) != 0));
    const bool whole = state.range(1) != 0;
    size_t total = 0;
    auto chunk = std::make_unique_for_overwrite<char[]>(1 << 20);
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY);
        const off_t size = ::lseek(fd, 0, SEEK_END);
        size_t done = 0;
        if (whole) {
            void* p = boxmemory::allocate(static_cast<size_t>(size));
            char* buf = static_cast<char*>(p);
            while (done < static_cast<size_t>(size)) {
                const ssize_t n = ::pread(fd, buf + done, static_cast<size_t>(size) - done, static_cast<off_t>(done));
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            benchmark::DoNotOptimize(buf);
            boxmemory::release(p, static_cast<size_t>(size));
        } else {
            for (;;) {
                const ssize_t n = ::pread(fd, chunk.get(), 1 << 20, static_cast<off_t>(done));
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
                benchmark::DoNotOptimize(chunk.get());
            }
        }
        ::close(fd);
        total = done;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}
BENCHMARK(BM_RawSequentialRead)->Args({0, 0})->Args({0, 1})->Args({1, 0})->ArgNames({"encrypted", "whole"})
    ->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state)
{
    const bool encrypted = state.range(0) != 0;
    const bool lazy = state.range(1) != 0;
    for (auto _ : state) {
        auto box = BoxFile::open(Boxes::name(encrypted), boxes().dir, boxes().options(encrypted, lazy));
        benchmark::DoNotOptimize(box->length());
        state.PauseTiming();
        box->close();
        box.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->ArgNames({"encrypted", "lazy"})
    ->Unit(benchmark::kMillisecond);

// Opens and reads every value: the cost of a full load of the records.
void BM_OpenAndReadAll(benchmark::State& state)
{
    const bool encrypted = state.range(0) != 0;
    for (auto _ : state) {
        auto box = BoxFile::open(Boxes::name(encrypted), boxes().dir, boxes().options(encrypted));
        benchmark::DoNotOptimize(box->values().size());
        state.PauseTiming();
        box->close();
        box.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAndReadAll)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMillisecond);

// A fresh copy of a benchmark box, so that writes leave the originals alone.
QString copyOf(bool encrypted, const QString& name)
{
    const QString target = boxFilePath(boxes().dir, name);
    QFile::remove(target);
    QFile::copy(boxes().path(encrypted), target);
    return name;
}

void BM_TenThousandSinglePuts(benchmark::State& state)
{
    const bool encrypted = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = copyOf(encrypted, QStringLiteral("puts"));
        auto box = BoxFile::open(name, boxes().dir, boxes().options(encrypted));
        std::vector<std::pair<BoxKey, Record>> records;
        for (int i = 0; i < 10000; ++i) {
            Record r = sampleRecord(i * 7);
            records.emplace_back(BoxKey(QString::fromStdString(r["id"].get<std::string>())), r);
        }
        state.ResumeTiming();
        for (const auto& [key, value] : records)
            box->put(key, value);
        state.PauseTiming();
        box->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TenThousandSinglePuts)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMillisecond);

void BM_Compact(benchmark::State& state)
{
    const bool encrypted = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = copyOf(encrypted, QStringLiteral("compact"));
        auto box = BoxFile::open(name, boxes().dir, boxes().options(encrypted));
        std::vector<std::pair<BoxKey, Record>> records;
        for (int i = 0; i < kRecords; i += 10) {
            Record r = sampleRecord(i);
            records.emplace_back(BoxKey(QString::fromStdString(r["id"].get<std::string>())), r);
        }
        box->putAll(records);
        state.ResumeTiming();
        box->compact();
        state.PauseTiming();
        box->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Compact)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMillisecond);

} // namespace
