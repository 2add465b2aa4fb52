// What forcing records to disk costs where people save them (the box files in
// a temporary folder of the machine's disk, encrypted as the personal boxes
// are; compare a run of a build before the change with one after):
// - a form save: one stock-expiry record saved the way the expiry form saves
//   it, into a register of 5,000 records; the median of 200 saves, in ms;
// - an import of 5,000 records: the SGK statement import's 5,000 bank
//   movements stored the way the import screen stores them.
#include "bench_support.h"
#include "office/expiry_repository.h"
#include "office/office_boxes.h"
#include "sgk/sgk_boxes.h"
#include "sgk/sgk_import.h"
#include "sgk/sgk_repository.h"
#include "storage/box.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace rudo;

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

const QByteArray kKey(32, 'k');

std::shared_ptr<Box> openEncrypted(const QString& name)
{
    BoxOptions options;
    options.encryptionKey = kKey;
    return BoxStore::openBox(name, options);
}

void BM_DurableFormSave(benchmark::State& state)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/rudo_bench_XXXXXX"));
    BoxStore::init(dir.path());
    const auto box = openEncrypted(kExpiryBox);
    std::vector<std::pair<BoxKey, Record>> batch;
    for (int i = 0; i < bench::scaled(5000); ++i) {
        const ExpiryItem item = ExpiryRepository::newItem(1 + i % 12, QStringLiteral("İLAÇ %1").arg(i), 2026);
        batch.emplace_back(item.id, item.toMap());
    }
    box->putAll(batch);
    box->flush();
    const ExpiryRepository repository;
    std::vector<double> saves;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            ExpiryItem item = ExpiryRepository::newItem(5, QStringLiteral("PAROL 500 MG TABLET %1").arg(i), 2027);
            item.lot = QStringLiteral("LOT%1").arg(i);
            const auto start = Clock::now();
            repository.save(item);
            saves.push_back(msSince(start));
        }
    }
    state.counters["save_ms"] = median(saves);
    bench::closeAllBoxes();
}
BENCHMARK(BM_DurableFormSave)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_DurableImport(benchmark::State& state)
{
    std::vector<ParsedPayment> payments;
    for (int i = 0; i < bench::scaled(5000); ++i)
        payments.push_back({QDate(2026, 1, 1).addDays(i % 300), 1000.0 + i, QStringLiteral("SGK ÖDEMESİ %1").arg(i),
                            std::nullopt, QStringLiteral("DEKONT%1").arg(i)});
    const SgkImportPreview preview = buildSgkImportPreview({}, {}, payments, {});
    std::vector<double> runs;
    for (auto _ : state) {
        QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/rudo_bench_XXXXXX"));
        BoxStore::init(dir.path());
        for (const QString& name : {kSgkInvoicesBox, kSgkPaymentsBox, kSgkCountriesBox})
            openEncrypted(name);
        const auto start = Clock::now();
        SgkImportCounts counts;
        applySgkImport(preview, counts);
        runs.push_back(msSince(start));
        if (counts.payments != bench::scaled(5000))
            state.SkipWithError("not every movement was stored");
        bench::closeAllBoxes();
    }
    state.counters["import_ms"] = median(runs);
}
BENCHMARK(BM_DurableImport)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
