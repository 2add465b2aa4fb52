// Box engine benchmarks over a box of 100,000 records of about 300 bytes each
// (plain and encrypted): opening, lazy opening, single puts and compaction,
// against a raw sequential read of the same file; and the put of one large
// value (an attachment of 1, 10 or 25 MB) against a plain file write of the
// same bytes in the same run.
#include "bench_support.h"
#include "storage/box_cipher.h"
#include "storage/box_file.h"
#include "storage/box_files.h"
#include "storage/box_memory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace rudo;

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

const int kRecords = bench::scaled(100000);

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

QByteArray benchKey() { return QByteArray(32, '\x5a'); }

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
BENCHMARK(BM_RawSequentialRead)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->ArgNames({"encrypted", "whole"})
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
BENCHMARK(BM_Open)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"encrypted", "lazy"})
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

// One attachment-like record of `size` bytes.
Record largeRecord(size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    return Record{{"name", "tarama.pdf"}, {"size", size}, {"bytes", Record::binary(std::move(bytes))}};
}

constexpr int64_t kLargeSizes[] = {1000000, 10000000, 25000000};

// The baseline: the value's bytes written to a new file in one write, with
// the box's durability (a put does not sync; the file is synced at close).
double timedFileWrite(const QByteArray& path, const std::uint8_t* bytes, size_t size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto start = Clock::now();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const double ms = msSince(start);
    ::fdatasync(fd);
    ::close(fd);
    return ms;
}

// One put of a large value into a fresh box (plain or encrypted; lazy like
// the attachments box, or holding its values in memory), each one paired with
// the plain file write of the same bytes just before it, so both see the same
// load. Reported: put_ms, file_ms and (encrypted) aes_ms (medians over the iterations, robust to
// the load of a shared machine), x_file = put_ms / file_ms and aes_x_file =
// aes_ms / file_ms.
void BM_LargeValuePut(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const bool encrypted = state.range(1) != 0;
    const bool lazy = state.range(2) != 0;
    const Record value = largeRecord(size);
    const std::uint8_t* bytes = value["bytes"].get_binary().data();
    const BoxKey key(QStringLiteral("3f2a9c1e-5b7d-4e08-a1c2-9d8e7f6a5b4c"));
    static QTemporaryDir dir; // not the record boxes: they take long to build
    const QByteArray rawPath = QFile::encodeName(dir.path() + QStringLiteral("/raw.bin"));
    BoxOptions options;
    if (encrypted)
        options.encryptionKey = benchKey();
    options.lazy = lazy;
    std::vector<double> putMs;
    std::vector<double> fileMs;
    // Encrypted: the encryption of the value alone (into memory already
    // touched), the least an encrypted put can take.
    std::vector<double> sealMs;
    std::unique_ptr<BoxCipher> cipher;
    std::string sealed;
    if (encrypted) {
        cipher = std::make_unique<BoxCipher>(benchKey());
        sealed.assign(BoxCipher::encryptedSize(size), '\0');
    }
    for (auto _ : state) {
        fileMs.push_back(timedFileWrite(rawPath, bytes, size));
        if (cipher) {
            const auto start = Clock::now();
            cipher->encryptInto(reinterpret_cast<const char*>(bytes), size, sealed.data());
            sealMs.push_back(msSince(start));
        }
        BoxStore::deleteBoxFromDisk(QStringLiteral("large"), dir.path());
        auto box = BoxFile::open(QStringLiteral("large"), dir.path(), options);
        const auto start = Clock::now();
        box->put(key, value);
        const double ms = msSince(start);
        putMs.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        box->close();
        box.reset();
    }
    ::unlink(rawPath.constData());
    const double put = median(putMs);
    const double file = median(fileMs);
    state.counters["put_ms"] = put;
    state.counters["file_ms"] = file;
    state.counters["x_file"] = file > 0 ? put / file : 0;
    if (cipher) {
        state.counters["aes_ms"] = median(sealMs);
        state.counters["aes_x_file"] = file > 0 ? median(sealMs) / file : 0;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_LargeValuePut)
    ->ArgNames({"bytes", "encrypted", "lazy"})
    ->ArgsProduct({{kLargeSizes[0], kLargeSizes[1], kLargeSizes[2]}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
