// Reference tree: start-up (menu seed and release of the three reference boxes
// into caches) and a full bulk job, each against a raw read of the same box
// files. The tree has 5,000 menus and 50,000 content items with notes of about
// 2 KB, plus code lists.
#include "bench_support.h"
#include "reference/code_list_store.h"
#include "reference/content_item.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/menu_node.h"
#include "reference/menu_repository.h"
#include "reference/menu_seed_service.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "system/system_boxes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace rudo;
using rudo::bench::run;

namespace {

const int kMenus = bench::scaled(5000);
const int kItems = bench::scaled(50000);
const int kCodeGroups = bench::scaled(50);
constexpr int kEntriesPerGroup = 200;
constexpr int kRewritten = 1000;

const QStringList& boxNames()
{
    static const QStringList names = {kMenuBox, kContentBox, kCodeListBox, kSettingsBox};
    return names;
}

QString noteText(int i)
{
    QString t = QStringLiteral("Not %1: ").arg(i);
    while (t.size() < 2000)
        t += QStringLiteral("Etken madde, doz, yan etki ve etkileşim bilgisi; ");
    return t;
}

// The pristine box files, written once.
class Fixture {
public:
    static Fixture& instance()
    {
        static Fixture f;
        return f;
    }
    QString dir() const { return m_dir.path() + QStringLiteral("/src"); }

    // Copies the pristine files into a fresh work folder and points the box store at it.
    QString freshCopy()
    {
        m_work = std::make_unique<QTemporaryDir>();
        const QString work = m_work->path();
        for (const QString& name : boxNames())
            QFile::copy(boxFilePath(dir(), name), boxFilePath(work, name));
        BoxStore::init(work);
        return work;
    }

private:
    Fixture()
    {
        QDir().mkpath(dir());
        BoxStore::init(dir());
        auto menus = BoxStore::openBox(kMenuBox);
        auto items = BoxStore::openBox(kContentBox);
        auto codes = BoxStore::openBox(kCodeListBox);
        BoxStore::openBox(kSettingsBox);

        std::vector<std::pair<BoxKey, Record>> batch;
        const QStringList roots = {QStringLiteral("BİLİMSEL VERİLER"), QStringLiteral("ECZANE ECZACILIĞI"),
                                   QStringLiteral("KLİNİK VERİLER"), QStringLiteral("HUKUK"), QStringLiteral("SGK")};
        std::vector<QString> ids;
        for (int i = 0; i < kMenus; ++i) {
            MenuNode n;
            n.id = QStringLiteral("menu-%1").arg(i, 5, 10, QLatin1Char('0'));
            if (i < roots.size()) {
                n.title = roots[i];
            } else {
                n.title = QStringLiteral("Menü %1").arg(i);
                n.parentId = ids[static_cast<size_t>((i - roots.size()) / 8)];
            }
            n.sortOrder = i % 8;
            ids.push_back(n.id);
            batch.emplace_back(n.id, n.toMap());
        }
        menus->putAll(batch);
        batch.clear();
        for (int i = 0; i < kItems; ++i) {
            ContentItem c;
            c.id = QStringLiteral("item-%1").arg(i, 6, 10, QLatin1Char('0'));
            c.menuNodeId = ids[static_cast<size_t>(i % kMenus)];
            c.title = QStringLiteral("İçerik %1").arg(i);
            c.sortOrder = i / kMenus;
            c.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
            c.noteText = noteText(i);
            c.source = QStringLiteral("Kaynak");
            batch.emplace_back(c.id, c.toMap());
            if (batch.size() == 1000) {
                items->putAll(batch);
                batch.clear();
            }
        }
        for (int g = 0; g < kCodeGroups; ++g) {
            Record flat = Record::array();
            for (int e = 0; e < kEntriesPerGroup; ++e) {
                flat.push_back(QStringLiteral("code-%1-%2").arg(g).arg(e).toStdString());
                flat.push_back(QStringLiteral("A%1 - Kod başlığı %2").arg(g).arg(e).toStdString());
            }
            codes->put(ids[static_cast<size_t>(100 + g)], flat);
        }
        bench::closeAllBoxes();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QTemporaryDir> m_work;
};

void openReferenceBoxes()
{
    for (const QString& name : boxNames())
        BoxStore::openBox(name);
}

QCoro::Task<> seedAndRelease()
{
    co_await MenuSeedService::run();
    co_await ContentStore::release();
    co_await MenuStore::release();
    co_await CodeListStore::release();
}

QCoro::Task<> rewriteItems()
{
    for (int i = 0; i < kRewritten; ++i) {
        const QString id = QStringLiteral("item-%1").arg(i * (kItems / kRewritten), 6, 10, QLatin1Char('0'));
        const auto stored = co_await ContentStore::read(id);
        ContentItem c = ContentItem::fromMap(*stored);
        c.title += QLatin1Char('*');
        co_await ContentStore::write(id, c.toMap());
    }
}

// Baseline 1: the bytes of the three reference box files read into memory.
void BM_RawFileRead(benchmark::State& state)
{
    Fixture::instance();
    for (auto _ : state) {
        state.PauseTiming();
        bench::closeAllBoxes();
        const QString work = Fixture::instance().freshCopy();
        state.ResumeTiming();
        qint64 n = 0;
        for (const QString& name : {kMenuBox, kContentBox, kCodeListBox}) {
            QFile f(boxFilePath(work, name));
            if (f.open(QIODevice::ReadOnly))
                n += f.readAll().size();
        }
        benchmark::DoNotOptimize(n);
    }
}

// Baseline 2: the box engine opening the three boxes in full (every frame read
// and decoded into records) and reading every value once.
void BM_RawBoxRead(benchmark::State& state)
{
    Fixture::instance();
    for (auto _ : state) {
        state.PauseTiming();
        bench::closeAllBoxes();
        Fixture::instance().freshCopy();
        state.ResumeTiming();
        size_t n = 0;
        for (const QString& name : {kMenuBox, kContentBox, kCodeListBox}) {
            auto box = BoxStore::openBox(name);
            for (const BoxKey& key : box->keys())
                n += box->get(key)->size();
        }
        benchmark::DoNotOptimize(n);
        state.PauseTiming();
        bench::closeAllBoxes();
        state.ResumeTiming();
    }
}

// Start-up of the tree: open the boxes, seed the menus, release the three
// stores into their caches (boxes closed afterwards).
void BM_OpenSeedAndRelease(benchmark::State& state)
{
    Fixture::instance();
    for (auto _ : state) {
        state.PauseTiming();
        bench::closeAllBoxes();
        Fixture::instance().freshCopy();
        state.ResumeTiming();
        openReferenceBoxes();
        run(seedAndRelease());
        benchmark::DoNotOptimize(ContentRepository::all().size());
    }
    state.counters["items"] = static_cast<double>(ContentRepository::boxItemCount());
    state.counters["menus"] = static_cast<double>(MenuRepository::all().size());
}

// The seed and release alone, on boxes already open (what start-up adds to
// opening the boxes).
void BM_SeedAndReleaseOnly(benchmark::State& state)
{
    Fixture::instance();
    for (auto _ : state) {
        state.PauseTiming();
        bench::closeAllBoxes();
        Fixture::instance().freshCopy();
        openReferenceBoxes();
        state.ResumeTiming();
        run(seedAndRelease());
    }
}

// A full bulk job after release: reopen the three boxes, rewrite 1,000 items,
// reload the caches, close the boxes.
void BM_BulkJob(benchmark::State& state)
{
    Fixture::instance();
    for (auto _ : state) {
        state.PauseTiming();
        bench::closeAllBoxes();
        Fixture::instance().freshCopy();
        openReferenceBoxes();
        run(seedAndRelease());
        state.ResumeTiming();
        run(ContentStore::withFullBox(ContentStore::Job(rewriteItems)));
    }
}

// Released writes: 1,000 items rewritten one by one through the serial queue
// into the lazy box and the cache.
void BM_ReleasedWrites(benchmark::State& state)
{
    Fixture::instance();
    for (auto _ : state) {
        state.PauseTiming();
        bench::closeAllBoxes();
        Fixture::instance().freshCopy();
        openReferenceBoxes();
        run(seedAndRelease());
        state.ResumeTiming();
        run(rewriteItems());
    }
}

} // namespace

BENCHMARK(BM_RawFileRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawBoxRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenSeedAndRelease)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SeedAndReleaseOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BulkJob)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReleasedWrites)->Unit(benchmark::kMillisecond)->Iterations(5);
