// Data-pack installs as the data-pack screen runs them: DataPackService's
// downloadAndInstall from a data site on 127.0.0.1 (served from a thread of its
// own), into the stores as start-up leaves them (caches in memory, boxes
// closed), so that the whole time and the window thread's longest stall include
// the download, the install, and the reload of the stores' caches after it.
// Every file or folder sync is made RUDO_BENCH_SYNC_MS (5 when unset) longer:
// - PackServiceInstall: a full pack of 50,000 items (5,000 menus, 44,000 notes
//   of about 2 KB with creation times a minute apart, 50 code lists, 950
//   drugs) with 2,000 version lines, 100 document lines (20 KB each) and 400
//   remote-document lines, into empty boxes;
// - PackServiceDelta: over that installed pack, a delta that drops its 500
//   documents (records and files) and changes nothing else.
// Each reports the median whole time (total_ms), the longest stall of the runs
// (stall_ms) and the syncs of the last run, all and those of the window thread;
// apart from them, the longest time of the first reads after the install
// (first_read_ms: the tree's roots and one menu's items, as a menu screen reads
// them, which build the lists derived from the reloaded caches).
// Only interfaces that older builds have too are used, so that the same file
// measures a build before a change and one after it.
#include "bench_support.h"
#include "core/app_paths.h"
#include "core/service_registry.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "drugs/drug_boxes.h"
#include "drugs/paid_drug_repository.h"
#include "install_pack.h"
#include "loopback_site.h"
#include "pack_boxes.h"
#include "reference/code_list_store.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "slow_disk.h"
#include "system/system_boxes.h"

#include "pack_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

using namespace rudo;
using bench::kPackCodeLists;
using bench::kPackDocumentLines;
using bench::kPackDocuments;
using bench::kPackDrugs;
using bench::kPackMenus;
using bench::kPackNotes;
using bench::kPackVersionLines;
using bench::menuId;
using bench::packDocumentId;
using bench::sha256Hex;

namespace {

using Run = bench::SlowDiskRun;
using Json = nlohmann::ordered_json;

const char* const kFullVersion = bench::kInstallPackVersion;
const char* const kDeltaVersion = "2025.11.01";

// From the full pack: its documents dropped, nothing else changed.
void writeDropDelta(const QString& path)
{
    PackWriter w(path, PackWriter::Options{});
    w.header(
        Json{{"format", "rudo-data-pack-delta"},
             {"version", kDeltaVersion},
             {"from", kFullVersion},
             {"deletes", kPackDocuments},
             {"counts", {{"menus", 0}, {"contents", 0}, {"drugs", 0}, {"codes", 0}}},
             {"result",
              {{"menus", kPackMenus}, {"contents", kPackNotes}, {"codes", kPackCodeLists}, {"drugs", kPackDrugs}}}});
    Json stored = Json::array();
    Json remote = Json::array();
    for (int i = 0; i < kPackDocuments; ++i)
        (i < kPackDocumentLines ? stored : remote).push_back(packDocumentId(i));
    w.record("del", Json{{"t", "f"}, {"ids", std::move(stored)}});
    w.record("del", Json{{"t", "fr"}, {"ids", std::move(remote)}});
    w.finish();
}

// The packs, written once per run of the program, and the site that serves them.
class ServiceSite {
public:
    static ServiceSite& instance()
    {
        static ServiceSite s;
        return s;
    }
    QString manifestUrl() const { return m_site.url(QStringLiteral("/manifest.json")); }
    DataPackManifest fullOnly() const { return DataPackManifest::parse(QString::fromStdString(m_fullOnly.dump())); }
    DataPackManifest withDelta() const { return DataPackManifest::parse(QString::fromStdString(m_withDelta.dump())); }

private:
    ServiceSite()
    {
        const QString full = m_dir.path() + QStringLiteral("/full.gz");
        const QString delta = m_dir.path() + QStringLiteral("/delta.gz");
        bench::writeInstallPack(full, bench::NoteTimes::minuteApart);
        writeDropDelta(delta);
        m_site.serveFile("/full.gz", full);
        m_site.serveFile("/delta.gz", delta);
        const auto entry = [](const QString& file) {
            QFile f(file);
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            return std::make_pair(bytes.size(), sha256Hex(bytes));
        };
        const auto [fullBytes, fullSha] = entry(full);
        const auto [deltaBytes, deltaSha] = entry(delta);
        m_fullOnly = Json{{"format", "rudo-data-pack-manifest"},
                          {"version", kFullVersion},
                          {"file", "full.gz"},
                          {"bytes", fullBytes},
                          {"sha256", fullSha}};
        m_withDelta = Json{
            {"format", "rudo-data-pack-manifest"},
            {"version", kDeltaVersion},
            {"file", "full.gz"},
            {"bytes", fullBytes},
            {"sha256", fullSha},
            {"deltas",
             Json::array(
                 {{{"from", kFullVersion}, {"file", "delta.gz"}, {"bytes", deltaBytes}, {"sha256", deltaSha}}})}};
    }
    QTemporaryDir m_dir;
    bench::LoopbackSite m_site;
    Json m_fullOnly;
    Json m_withDelta;
};

// A data folder set up the way start-up leaves it for the data-pack screen:
// the boxes open, the drug list read, the reference stores released.
class StartedFolder {
public:
    StartedFolder()
    {
        ServiceRegistry::resetForTests();
        bench::closeAllBoxes();
        const QString root = m_dir.path();
        AppPaths::setDocumentsDir(root + QStringLiteral("/documents"));
        AppPaths::setSupportDir(root + QStringLiteral("/support"));
        AppPaths::setTempDir(root + QStringLiteral("/tmp"));
        AppPaths::setCacheDir(root + QStringLiteral("/cache"));
        for (const QString& d : {AppPaths::documentsDir(), AppPaths::cacheDir(), AppPaths::tempDir()})
            QDir().mkpath(d);
        BoxStore::init(AppPaths::documentsDir());
        openMainReferenceBoxes();
        DocumentStore::setDocumentsFolder(AppPaths::documentsDir() + QStringLiteral("/rudo_belgeler"));
        openSettingsBox();
        openDataPackBoxes();
        openCodeListBox();
        openUsageBoxes();
        openContentVersionsBox();
        DocumentStore::ensureOpen();
        bench::run(ContentStore::release());
        bench::run(MenuStore::release());
        bench::run(CodeListStore::release());
        openPaidDrugBoxes();
        PaidDrugRepository::instance().ensureLoaded();
        bench::run(PaidDrugRepository::instance().releaseBox());
    }
    ~StartedFolder()
    {
        ServiceRegistry::resetForTests();
        bench::closeAllBoxes();
        AppPaths::resetOverrides();
    }
    StartedFolder(const StartedFolder&) = delete;
    StartedFolder& operator=(const StartedFolder&) = delete;

private:
    QTemporaryDir m_dir{QDir::currentPath() + QStringLiteral("/rudo_bench_XXXXXX")};
};

QCoro::Task<> downloadAndInstall(QString manifestUrl, DataPackManifest manifest, DataPackInstallSummary* out)
{
    *out = co_await DataPackService::instance().downloadAndInstall(manifestUrl, manifest, {});
}

// The first reads of the window thread after an install, in milliseconds.
double firstReadMs()
{
    const auto start = bench::Clock::now();
    benchmark::DoNotOptimize(MenuRepository::childrenOf(std::nullopt).size());
    benchmark::DoNotOptimize(ContentRepository::itemsOf(menuId(1)).size());
    return bench::msSince(start);
}

void reportService(benchmark::State& state, const std::vector<Run>& runs, const std::vector<double>& firstReads)
{
    std::vector<double> ms, stall;
    for (const Run& r : runs) {
        ms.push_back(r.ms);
        stall.push_back(r.stallMs);
    }
    state.counters["total_ms"] = bench::median(ms);
    state.counters["stall_ms"] = *std::max_element(stall.begin(), stall.end());
    state.counters["syncs"] = runs.back().syncs;
    state.counters["window_syncs"] = runs.back().windowSyncs;
    state.counters["sync_delay_ms"] = bench::syncDelayMs();
    state.counters["first_read_ms"] = *std::max_element(firstReads.begin(), firstReads.end());
}

bool installedFully(const DataPackInstallSummary& summary)
{
    return summary.contents == kPackNotes && ContentStore::length() == kPackNotes
           && BoxStore::box(kContentVersionsBox)->length() == kPackVersionLines;
}

void BM_PackServiceInstall(benchmark::State& state)
{
    ServiceSite& site = ServiceSite::instance();
    std::vector<Run> runs;
    std::vector<double> firstReads;
    for (auto _ : state) {
        const StartedFolder folder;
        DataPackInstallSummary summary;
        runs.push_back(
            bench::onSlowDisk([&] { bench::run(downloadAndInstall(site.manifestUrl(), site.fullOnly(), &summary)); }));
        firstReads.push_back(firstReadMs());
        if (!installedFully(summary) || DocumentStore::blobs().keys().size() != size_t(kPackDocuments))
            state.SkipWithError("install incomplete");
    }
    reportService(state, runs, firstReads);
}
BENCHMARK(BM_PackServiceInstall)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_PackServiceDelta(benchmark::State& state)
{
    ServiceSite& site = ServiceSite::instance();
    std::vector<Run> runs;
    std::vector<double> firstReads;
    for (auto _ : state) {
        const StartedFolder folder;
        DataPackInstallSummary summary;
        bench::run(downloadAndInstall(site.manifestUrl(), site.fullOnly(), &summary));
        if (!installedFully(summary))
            state.SkipWithError("full install incomplete");
        firstReadMs(); // the screens read the tree before the update comes
        runs.push_back(
            bench::onSlowDisk([&] { bench::run(downloadAndInstall(site.manifestUrl(), site.withDelta(), &summary)); }));
        firstReads.push_back(firstReadMs());
        if (summary.header.version != QLatin1String(kDeltaVersion) || !DocumentStore::blobs().keys().empty()
            || ContentStore::length() != kPackNotes)
            state.SkipWithError("delta not installed");
    }
    reportService(state, runs, firstReads);
}
BENCHMARK(BM_PackServiceDelta)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
