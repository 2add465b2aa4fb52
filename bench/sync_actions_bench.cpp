// What actions that write many records cost on a slow disk: every file and
// folder sync is made 5 ms longer (RUDO_BENCH_SYNC_MS, as a pharmacy's spinning
// disk or a cheap SSD takes) by a sync observer that sleeps on the syncing
// thread. Each action reports its time on the window thread (action_ms), the
// longest the window thread went without turning its event loop (stall_ms)
// and its syncs; the median of a few runs, each on fresh boxes:
// - a daily task ticked on each of 730 days (two years), deleted;
// - the vault PIN set over 100 records with plain secrets, then the records
//   encrypted under it, as the vault screen does;
// - a first start's box opening and seeding on an empty data folder, with a
//   keychain (the personal boxes are encrypted).
#include "bench_support.h"
#include "core/app_paths.h"
#include "core/secure_store.h"
#include "core/service_registry.h"
#include "office/office_boxes.h"
#include "office/pharmacy_task_repository.h"
#include "patients/password_lock_repository.h"
#include "patients/patient_boxes.h"
#include "patients/saved_password_repository.h"
#include "shell/app_database.h"
#include "slow_disk.h"
#include "storage/box.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace rudo;

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

constexpr int kRuns = 3;

using Measured = bench::SlowDiskRun;

void report(benchmark::State& state, const std::vector<Measured>& runs)
{
    std::vector<double> action, stall, syncs;
    for (const Measured& m : runs) {
        action.push_back(m.ms);
        stall.push_back(m.stallMs);
        syncs.push_back(m.syncs);
    }
    state.counters["action_ms"] = median(action);
    state.counters["stall_ms"] = median(stall);
    state.counters["syncs"] = median(syncs);
    state.counters["sync_delay_ms"] = bench::syncDelayMs();
}

// Fresh folders, set up as the program's (the data folder not made yet), with
// an in-memory keychain.
class Fresh {
public:
    Fresh()
    {
        ServiceRegistry::resetForTests();
        bench::closeAllBoxes();
        AppPaths::setDocumentsDir(m_dir.path() + QStringLiteral("/documents"));
        AppPaths::setSupportDir(m_dir.path() + QStringLiteral("/support"));
        AppPaths::setTempDir(m_dir.path() + QStringLiteral("/tmp"));
        AppPaths::setCacheDir(m_dir.path() + QStringLiteral("/cache"));
        SecureStore::setInstance(std::make_unique<MemorySecureStore>());
    }
    ~Fresh()
    {
        ServiceRegistry::resetForTests();
        bench::closeAllBoxes();
        AppPaths::resetOverrides();
    }
    Fresh(const Fresh&) = delete;
    Fresh& operator=(const Fresh&) = delete;

private:
    QTemporaryDir m_dir{QDir::currentPath() + QStringLiteral("/rudo_bench_XXXXXX")};
};

void BM_SlowDiskTaskDelete(benchmark::State& state)
{
    std::vector<Measured> runs;
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            const Fresh fresh;
            BoxStore::init(AppPaths::documentsDir());
            BoxStore::openBox(kPharmacyTasksBox);
            const auto done = BoxStore::openBox(kPharmacyTaskDoneBox);
            const PharmacyTaskRepository repository;
            NewPharmacyTask input;
            input.title = QStringLiteral("Kasa sayımı");
            const PharmacyTask task = repository.add(input);
            // Ticked on each of the last 730 days, beside another task on every other day.
            std::vector<std::pair<BoxKey, Record>> days;
            const QDate today = QDate::currentDate();
            for (int i = 0; i < 730; ++i) {
                Record ids = i % 2 ? Record::array({"diger"}) : Record::array();
                ids.push_back(task.id.toStdString());
                days.emplace_back(today.addDays(-i).toString(QStringLiteral("yyyy-MM-dd")), ids);
            }
            done->putAll(days);
            runs.push_back(bench::onSlowDisk([&] { repository.remove(task.id); }));
        }
    }
    report(state, runs);
}
BENCHMARK(BM_SlowDiskTaskDelete)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SlowDiskVaultPin(benchmark::State& state)
{
    std::vector<Measured> runs;
    std::vector<double> encrypt;
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            const Fresh fresh;
            BoxStore::init(AppPaths::documentsDir());
            BoxStore::openBox(kPasswordLockBox);
            const auto vault = BoxStore::openBox(kSavedPasswordsBox);
            std::vector<std::pair<BoxKey, Record>> plain;
            for (int i = 0; i < 100; ++i) {
                const std::string id = "kayit-" + std::to_string(i);
                plain.emplace_back(QString::fromStdString(id), Record{{"id", id},
                                                                      {"label", "Site " + std::to_string(i)},
                                                                      {"username", "kullanici" + std::to_string(i)},
                                                                      {"value", "sifre-" + std::to_string(i)},
                                                                      {"note", "not " + std::to_string(i)},
                                                                      {"createdAt", "2026-03-10T10:00:00.000"}});
            }
            vault->putAll(plain);
            double encryptMs = 0;
            runs.push_back(bench::onSlowDisk([&] {
                bench::run(PasswordLockRepository().setPin(QStringLiteral("2468")));
                const auto start = Clock::now();
                bench::run([]() -> QCoro::Task<> { co_await SavedPasswordRepository::encryptPlaintextRecords(); }());
                encryptMs = msSince(start);
            }));
            encrypt.push_back(encryptMs);
        }
    }
    report(state, runs);
    state.counters["encrypt_ms"] = median(encrypt);
}
BENCHMARK(BM_SlowDiskVaultPin)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SlowDiskFirstStart(benchmark::State& state)
{
    std::vector<Measured> runs;
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            const Fresh fresh;
            runs.push_back(bench::onSlowDisk([] {
                bench::run(AppDatabase::openBoxes());
                bench::run(AppDatabase::seedDefaults());
            }));
        }
    }
    report(state, runs);
}
BENCHMARK(BM_SlowDiskFirstStart)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
