// Data-pack install: a full pack of 50,000 items (5,000 menus, 44,000 notes of
// about 2 KB, 50 code lists of 200 entries, 950 drugs), gzipped to a file and
// installed into empty boxes, against a baseline of gunzip of the same file in
// 64 KiB reads plus a raw put-all of the same records into fresh boxes in
// batches of 400. BM_PackInstall runs the baseline too, beside each install
// (before it and after it in turn), so that both see the same load: x_baseline
// is the median of the pairs' ratios. PackPeakMemory runs each of the two once in a child process
// of its own and reports the peak resident memory (getrusage) of both, beside
// that of a child that only starts.
#include "bench_support.h"
#include "core/gzip.h"
#include "datapacks/data_pack_installer.h"
#include "drugs/drug_boxes.h"
#include "pack_boxes.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"
#include "reference/reference_boxes.h"
#include "storage/box_file.h"
#include "storage/document_blob_store.h"

#include "pack_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace rudo;
using bench::menuId;
using bench::noteText;
using bench::PackBoxes;

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

const int kMenus = bench::scaled(5000);
const int kNotes = bench::scaled(44000);
const int kCodeLists = bench::scaled(50);
constexpr int kCodeEntries = 200;
const int kDrugs = bench::scaled(950);
const int kItems = kMenus + kNotes + kCodeLists + kDrugs; // 50,000 at size factor 1
constexpr size_t kBatch = 400;

const char* const kChildVariable = "RUDO_PACK_CHILD";

// The kind, key and value of item i of the pack, 0 <= i < kItems.
struct Item {
    const char* kind;
    QString key;
    Record value;
};

Item item(int i)
{
    if (i < kMenus) {
        MenuNode n;
        n.id = menuId(i);
        n.title = QStringLiteral("Menü %1").arg(i);
        if (i >= 5)
            n.parentId = menuId((i - 5) / 8);
        n.sortOrder = i % 8;
        return {"m", n.id, n.toMap()};
    }
    i -= kMenus;
    if (i < kNotes) {
        ContentItem c;
        c.id = QStringLiteral("item-%1").arg(i, 6, 10, QLatin1Char('0'));
        c.menuNodeId = menuId(i % kMenus);
        c.title = QStringLiteral("İçerik %1").arg(i);
        c.sortOrder = i / kMenus;
        c.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
        c.noteText = noteText(i);
        c.source = QStringLiteral("Kaynak");
        return {"c", c.id, c.toMap()};
    }
    i -= kNotes;
    if (i < kCodeLists) {
        Record flat = Record::array();
        for (int e = 0; e < kCodeEntries; ++e) {
            flat.push_back(QStringLiteral("code-%1-%2").arg(i).arg(e).toStdString());
            flat.push_back(QStringLiteral("A%1 - Kod başlığı %2").arg(i).arg(e).toStdString());
        }
        const QString menu = menuId(100 + i);
        return {"x", menu, Record{{"m", menu.toStdString()}, {"e", std::move(flat)}}};
    }
    i -= kCodeLists;
    // Synthetic entries for the benchmark only.
    const QString barcode = QStringLiteral("0000%1").arg(i, 9, 10, QLatin1Char('0'));
    return {"d", barcode,
            Record{{"barcode", barcode.toStdString()},
                   {"name", QStringLiteral("Deneme ilacı %1").arg(i).toStdString()},
                   {"atc", nullptr},
                   {"activeSubstance", QStringLiteral("deneme maddesi %1").arg(i % 97).toStdString()}}};
}

// The stored form of an item: a code list is stored as its entry list.
Record storedValue(const Item& it) { return std::string(it.kind) == "x" ? it.value.at("e") : it.value; }

void writePack(const QString& path)
{
    PackWriter w(path, PackWriter::Options{});
    w.header(Record{{"format", "rudo-data-pack"},
                    {"version", "2025.10.01"},
                    {"createdAt", "2025-10-01T09:00:00"},
                    {"counts", {{"menus", kMenus}, {"contents", kNotes}, {"drugs", kDrugs}, {"codes", kCodeLists}}}});
    for (int i = 0; i < kItems; ++i) {
        const Item it = item(i);
        w.record(it.kind, it.value);
    }
    w.finish();
}

QCoro::Task<> installInto(const QString& pack, PackBoxes* boxes, DataPackInstallSummary* out)
{
    *out = co_await installDataPack(std::make_unique<FileChunks>(pack), boxes->codes, boxes->contents, boxes->drugs,
                                    boxes->drugMeta, boxes->blobs(), boxes->menus, {}, {}, boxes->versions);
}

DataPackInstallSummary install(const QString& pack, PackBoxes& boxes)
{
    DataPackInstallSummary summary;
    bench::run(installInto(pack, &boxes, &summary));
    return summary;
}

// Decompresses the file in 64 KiB reads and drops the text.
qint64 gunzipFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("pack file missing");
    GunzipStream gunzip;
    QByteArray buffer(kDataPackChunkBytes, Qt::Uninitialized);
    qint64 text = 0;
    for (;;) {
        const qint64 n = f.read(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        text += gunzip.feed(QByteArrayView(buffer.constData(), n)).size();
    }
    gunzip.finish();
    return text;
}

using Batch = std::vector<std::pair<BoxKey, Record>>;

// The records of the pack, grouped by kind in batches of 400, built once.
class Fixture {
public:
    static Fixture& instance()
    {
        static Fixture f;
        return f;
    }
    const QString& pack() const { return m_pack; }
    const std::vector<std::pair<const char*, Batch>>& batches() const { return m_batches; }

private:
    Fixture()
    {
        m_pack = m_dir.path() + QStringLiteral("/full.gz");
        writePack(m_pack);
        for (int i = 0; i < kItems; ++i) {
            Item it = item(i);
            if (m_batches.empty() || std::string(m_batches.back().first) != it.kind
                || m_batches.back().second.size() == kBatch)
                m_batches.emplace_back(it.kind, Batch{});
            m_batches.back().second.emplace_back(BoxKey(it.key), storedValue(it));
        }
    }

    QTemporaryDir m_dir;
    QString m_pack;
    std::vector<std::pair<const char*, Batch>> m_batches;
};

// The baseline: gunzip the file, put every batch, flush; in ms.
double baselineRun(const Fixture& fixture)
{
    PackBoxes boxes;
    const auto start = Clock::now();
    benchmark::DoNotOptimize(gunzipFile(fixture.pack()));
    for (const auto& [kind, batch] : fixture.batches())
        boxes.boxOf(kind).putAllUnsynced(batch);
    boxes.flushAll();
    return msSince(start);
}

void BM_PackInstall(benchmark::State& state)
{
    const Fixture& fixture = Fixture::instance();
    std::vector<double> ratios;
    std::vector<double> baselines;
    for (auto _ : state) {
        state.PauseTiming();
        const bool baselineFirst = baselines.size() % 2 == 0;
        if (baselineFirst)
            baselines.push_back(baselineRun(fixture));
        auto boxes = std::make_unique<PackBoxes>();
        state.ResumeTiming();
        const auto start = Clock::now();
        const auto summary = install(fixture.pack(), *boxes);
        const double ms = msSince(start);
        state.PauseTiming();
        if (summary.contents != kNotes || boxes->contents->length() != kNotes)
            state.SkipWithError("install incomplete");
        boxes.reset();
        if (!baselineFirst)
            baselines.push_back(baselineRun(fixture));
        ratios.push_back(ms / baselines.back());
        state.ResumeTiming();
    }
    state.counters["items"] = kItems;
    state.counters["pack_MiB"] = double(QFile(fixture.pack()).size()) / (1024.0 * 1024.0);
    state.counters["baseline_ms"] = median(baselines);
    state.counters["x_baseline"] = median(ratios);
}
BENCHMARK(BM_PackInstall)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PackBaselineGunzipAndPutAll(benchmark::State& state)
{
    const Fixture& fixture = Fixture::instance();
    for (auto _ : state) {
        state.PauseTiming();
        auto boxes = std::make_unique<PackBoxes>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(gunzipFile(fixture.pack()));
        for (const auto& [kind, batch] : fixture.batches())
            boxes->boxOf(kind).putAllUnsynced(batch);
        boxes->flushAll();
        state.PauseTiming();
        boxes.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = kItems;
}
BENCHMARK(BM_PackBaselineGunzipAndPutAll)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- peak memory, one child process per measurement ----

// The child's job: "install", "baseline" or "idle", with the pack's path.
void childJob(const std::string& job, const QString& pack)
{
    if (job == "idle")
        return;
    PackBoxes boxes;
    if (job == "install") {
        install(pack, boxes);
        return;
    }
    // The baseline builds each batch of records just before writing it, so
    // that it holds no more of the pack than the install does.
    gunzipFile(pack);
    Batch batch;
    const char* kind = "m";
    for (int i = 0; i < kItems; ++i) {
        Item it = item(i);
        if (!batch.empty() && (std::string(kind) != it.kind || batch.size() == kBatch)) {
            boxes.boxOf(kind).putAllUnsynced(batch);
            batch.clear();
        }
        kind = it.kind;
        batch.emplace_back(BoxKey(it.key), storedValue(it));
    }
    boxes.boxOf(kind).putAllUnsynced(batch);
    boxes.flushAll();
}

// Starts this program again with `spec` in the child variable, running only
// PackChild; yields the child's peak resident memory in KiB, or -1.
long spawnChild(const std::string& spec)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind(std::string(kChildVariable) + "=", 0) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(kChildVariable) + "=" + spec);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--benchmark_filter=^PackChild/";
    char* argv[] = {self.data(), filter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// The child variable: "launch|job|pack|result file" or "run|job|pack".
// A process's peak memory (ru_maxrss) keeps the peak of the process image it
// was started from, so the big benchmark process starts a small launcher,
// and the launcher the process that does the job and whose peak it records.
void BM_PackChild(benchmark::State& state)
{
    const QStringList spec = QString::fromLocal8Bit(std::getenv(kChildVariable)).split(QLatin1Char('|'));
    for (auto _ : state) {
        if (spec.value(0) == QLatin1String("launch")) {
            const long kib = spawnChild(QStringLiteral("run|%1|%2").arg(spec.value(1), spec.value(2)).toStdString());
            QFile result(spec.value(3));
            if (!result.open(QIODevice::WriteOnly) || result.write(QByteArray::number(qlonglong(kib))) < 0)
                state.SkipWithError("result not written");
        } else {
            childJob(spec.value(1).toStdString(), spec.value(2));
        }
    }
}

// Registered only inside a child started by PackPeakMemory.
const bool kChildRegistered = [] {
    if (std::getenv(kChildVariable))
        benchmark::RegisterBenchmark("PackChild", BM_PackChild)->Iterations(1);
    return true;
}();

// The peak resident memory in MiB of a process doing `job`, or -1.
double childPeakMiB(const std::string& job, const QString& pack)
{
    QTemporaryDir dir;
    const QString result = dir.path() + QStringLiteral("/peak");
    if (spawnChild("launch|" + job + "|" + pack.toStdString() + "|" + result.toStdString()) < 0)
        return -1;
    QFile f(result);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const long kib = f.readAll().toLong();
    return kib < 0 ? -1 : double(kib) / 1024.0;
}

void BM_PackPeakMemory(benchmark::State& state)
{
    const Fixture& fixture = Fixture::instance();
    double install = 0, baseline = 0, idle = 0;
    for (auto _ : state) {
        idle = childPeakMiB("idle", fixture.pack());
        install = childPeakMiB("install", fixture.pack());
        baseline = childPeakMiB("baseline", fixture.pack());
    }
    if (idle < 0 || install < 0 || baseline < 0)
        state.SkipWithError("a child process failed");
    state.counters["idle_peak_MiB"] = idle;
    state.counters["install_peak_MiB"] = install;
    state.counters["baseline_peak_MiB"] = baseline;
    state.counters["text_MiB"] = double(gunzipFile(fixture.pack())) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PackPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
