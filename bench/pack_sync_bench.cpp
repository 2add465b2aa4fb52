// Data-pack installs and the start-up document moves on a slow disk: every
// file or folder sync is made 5 ms longer (a sync observer that sleeps), as on a
// spinning disk or a cheap SSD. Each benchmark reports the whole time, the
// longest stall of the window thread (the longest gap between the ticks of a
// 2 ms timer on it while the work runs) and the syncs, all and those made on the
// window thread:
// - PackSyncInstall: a full pack of 50,000 items (5,000 menus, 44,000 notes of
//   about 2 KB, 50 code lists, 950 drugs) with 2,000 version lines, 100 document
//   lines (20 KB each) and 400 remote-document lines, into empty boxes;
// - PackSyncDropDocuments: a full pack that keeps no document, over 500 stored
//   documents (records and files);
// - StartupLegacyDocuments: 200 content items naming their document by a file
//   path, moved into the document store at start-up, among 3,000 other items;
// - StartupInlineDocuments: 200 stored documents that still keep their bytes in
//   the box, moved out to files at start-up (named by 200 of 3,200 items).
// Only interfaces that older builds have too are used, so that the same file
// measures a build before a change and one after it.
#include "bench_support.h"
#include "datapacks/data_pack_installer.h"
#include "install_pack.h"
#include "pack_boxes.h"
#include "reference/content_item.h"
#include "reference/document_migration.h"
#include "reference/document_store.h"
#include "reference/reference_boxes.h"
#include "reference_bench_support.h"
#include "slow_disk.h"

#include "pack_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

using namespace rudo;
using bench::kPackDocuments;
using bench::kPackNotes;
using bench::kPackVersionLines;
using bench::noteText;
using bench::packDocumentBytes;
using bench::packItemId;

namespace {

using bench::median;

using Run = bench::SlowDiskRun;

// Runs the task that `start` starts (tasks run at once when made) on a slow disk.
template <typename Start>
Run measure(Start start)
{
    return bench::onSlowDisk([&] { bench::run(start()); });
}

void report(benchmark::State& state, const std::vector<Run>& runs)
{
    std::vector<double> ms, stall;
    for (const Run& r : runs) {
        ms.push_back(r.ms);
        stall.push_back(r.stallMs);
    }
    state.counters["total_ms"] = median(ms);
    state.counters["stall_ms"] = *std::max_element(stall.begin(), stall.end());
    state.counters["syncs"] = runs.back().syncs;
    state.counters["window_syncs"] = runs.back().windowSyncs;
}

// ---- the pack install ----

QCoro::Task<> installInto(QString pack, bench::PackBoxes* boxes, DataPackInstallSummary* out)
{
    *out = co_await installDataPack(std::make_unique<FileChunks>(pack), boxes->codes, boxes->contents, boxes->drugs,
                                    boxes->drugMeta, boxes->blobs(), boxes->menus, {}, {}, boxes->versions);
}

class InstallPack {
public:
    static const InstallPack& instance()
    {
        static const InstallPack p;
        return p;
    }
    QString path() const { return m_dir.path() + QStringLiteral("/full.gz"); }

private:
    InstallPack() { bench::writeInstallPack(path(), bench::NoteTimes::same); }
    QTemporaryDir m_dir;
};

void BM_PackSyncInstall(benchmark::State& state)
{
    const InstallPack& pack = InstallPack::instance();
    std::vector<Run> runs;
    for (auto _ : state) {
        auto boxes = std::make_unique<bench::PackBoxes>(QDir::currentPath() + QStringLiteral("/rudo_bench_XXXXXX"));
        DataPackInstallSummary summary;
        runs.push_back(measure([&] { return installInto(pack.path(), boxes.get(), &summary); }));
        if (summary.contents != kPackNotes || boxes->versions->length() != kPackVersionLines
            || boxes->files->length() != kPackDocuments)
            state.SkipWithError("install incomplete");
    }
    report(state, runs);
}
BENCHMARK(BM_PackSyncInstall)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// ---- a pack that drops documents ----

const int kDropped = bench::scaled(500);

void BM_PackSyncDropDocuments(benchmark::State& state)
{
    QTemporaryDir packDir;
    const QString packPath = packDir.path() + QStringLiteral("/belgesiz.gz");
    {
        PackWriter w(packPath, PackWriter::Options{});
        w.header(Record{{"format", "rudo-data-pack"},
                        {"version", "2025.11.01"},
                        {"counts", {{"menus", 1}, {"contents", 0}, {"drugs", 0}, {"codes", 0}, {"files", 0}}}});
        w.record("m", Record{{"id", "kok"}, {"title", "Kök"}, {"parentId", nullptr}, {"sortOrder", 0}});
        w.finish();
    }
    std::vector<Run> runs;
    for (auto _ : state) {
        auto boxes = std::make_unique<bench::PackBoxes>(QDir::currentPath() + QStringLiteral("/rudo_bench_XXXXXX"));
        const QString folder = boxes->documentsFolder();
        QDir().mkpath(folder);
        std::vector<std::pair<BoxKey, Record>> records;
        for (int i = 0; i < kDropped; ++i) {
            const QString id = QStringLiteral("eski-%1").arg(i);
            QFile f(folder + QLatin1Char('/') + id);
            if (!f.open(QIODevice::WriteOnly) || f.write(packDocumentBytes(i)) < 0)
                state.SkipWithError("document not written");
            records.emplace_back(id, Record{{"name", "eski.pdf"}, {"size", 20 * 1024}, {"file", id.toStdString()}});
        }
        boxes->files->putAll(records);
        DataPackInstallSummary summary;
        runs.push_back(measure([&] { return installInto(packPath, boxes.get(), &summary); }));
        if (!boxes->files->isEmpty() || !QDir(folder).isEmpty())
            state.SkipWithError("documents left");
    }
    report(state, runs);
}
BENCHMARK(BM_PackSyncDropDocuments)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- the start-up moves ----

const int kMoved = bench::scaled(200);

// The start-up step: the document store opened, then the document migration.
QCoro::Task<> startupMoves(DocumentMigrationResult* out)
{
    DocumentStore::ensureOpen();
    *out = co_await migrateContentDocuments(DocumentStore::blobs());
}

void putOtherItems(Box& contents)
{
    std::vector<std::pair<BoxKey, Record>> items;
    for (int i = 0; i < 3000; ++i) {
        ContentItem c;
        c.id = packItemId(i);
        c.menuNodeId = QStringLiteral("m1");
        c.title = QStringLiteral("İçerik %1").arg(i);
        c.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
        c.noteText = noteText(i);
        items.emplace_back(c.id, c.toMap());
    }
    contents.putAll(items);
}

void BM_StartupLegacyDocuments(benchmark::State& state)
{
    std::vector<Run> runs;
    for (auto _ : state) {
        QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/rudo_bench_XXXXXX"));
        const bench::ReferenceBoxes boxes = bench::openReferenceBoxes(dir.path());
        putOtherItems(*boxes.contents);
        QDir().mkpath(dir.path() + QStringLiteral("/eski"));
        std::vector<std::pair<BoxKey, Record>> legacy;
        for (int i = 0; i < kMoved; ++i) {
            const QString path = dir.path() + QStringLiteral("/eski/belge-%1.pdf").arg(i);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(packDocumentBytes(i)) < 0)
                state.SkipWithError("legacy file not written");
            ContentItem c;
            c.id = QStringLiteral("eski-%1").arg(i);
            c.menuNodeId = QStringLiteral("m1");
            c.type = ContentType::document;
            c.title = QStringLiteral("Eski belge %1").arg(i);
            c.createdAt = QDateTime(QDate(2020, 1, 1), QTime(9, 0));
            c.filePath = path;
            legacy.emplace_back(c.id, c.toMap());
        }
        boxes.contents->putAll(legacy);
        DocumentMigrationResult result;
        runs.push_back(measure([&] { return startupMoves(&result); }));
        if (result.moved != kMoved)
            state.SkipWithError("documents not moved");
        bench::closeAllBoxes();
    }
    report(state, runs);
}
BENCHMARK(BM_StartupLegacyDocuments)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StartupInlineDocuments(benchmark::State& state)
{
    std::vector<Run> runs;
    for (auto _ : state) {
        QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/rudo_bench_XXXXXX"));
        const bench::ReferenceBoxes boxes = bench::openReferenceBoxes(dir.path());
        putOtherItems(*boxes.contents);
        {
            // The documents and the content items that name them.
            const auto files = BoxStore::openBox(kContentFilesBox);
            std::vector<std::pair<BoxKey, Record>> records;
            std::vector<std::pair<BoxKey, Record>> items;
            for (int i = 0; i < kMoved; ++i) {
                const QString id = QStringLiteral("eski-%1").arg(i);
                records.emplace_back(id, documentRecord(packDocumentBytes(i), QStringLiteral("eski.pdf")));
                ContentItem c;
                c.id = QStringLiteral("belge-%1").arg(i);
                c.menuNodeId = QStringLiteral("m1");
                c.type = ContentType::document;
                c.title = QStringLiteral("Belge %1").arg(i);
                c.createdAt = QDateTime(QDate(2020, 1, 1), QTime(9, 0));
                c.fileId = id;
                items.emplace_back(c.id, c.toMap());
            }
            files->putAll(records);
            boxes.contents->putAll(items);
            BoxStore::closeBox(kContentFilesBox);
        }
        DocumentMigrationResult result;
        runs.push_back(measure([&] { return startupMoves(&result); }));
        const std::optional<Record> moved = DocumentStore::blobs().raw(QStringLiteral("eski-0"));
        if (!moved || moved->contains("bytes"))
            state.SkipWithError("bytes not moved");
        bench::closeAllBoxes();
    }
    report(state, runs);
}
BENCHMARK(BM_StartupInlineDocuments)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
