// The generic record list with 10,000 records: a reload (the records read from
// memory, their search texts folded, the model reset) and one keystroke of
// filtering (the query "ecz" becoming "ecza"), against baselines in the same
// run: folding the same texts with searchLower, and a bare contains loop over
// the folded texts. A third measure adds the view's layout and drawing of a
// reload (information only: Qt's share).
#include "bench_support.h"
#include "core/turkish_text.h"
#include "personal/ui/entity_list_scaffold.h"

#include <QCoreApplication>
#include <QListView>
#include <benchmark/benchmark.h>

using namespace rudo;

namespace {

// The keystroke check computes kRecords / 5 * 3, which equals the real number of matches only when
// the count divides by 5, so a new base size should stay a multiple of 5.
const int kRecords = bench::scaled(10000);

struct Supplier {
    QString id;
    QString name;
    QString city;
};

// The list is built once, on the first call, and every benchmark then gets a reference to the same
// vector. Names cycle with i % 5 and cities with (i / 5) % 5, so all 25 pairs occur: record 7 is
// "ISPARTA Medikal 7" in Ankara.
const std::vector<Supplier>& suppliers()
{
    static const std::vector<Supplier> all = [] {
        const QStringList names{QStringLiteral("İSTANBUL ECZA DEPOSU"), QStringLiteral("Bölge Ecza Deposu"),
                                QStringLiteral("ISPARTA Medikal"), QStringLiteral("Şifa Ecza Ticaret"),
                                QStringLiteral("Güney Dermokozmetik")};
        const QStringList cities{QStringLiteral("İstanbul"), QStringLiteral("Ankara"), QStringLiteral("Iğdır"),
                                 QStringLiteral("Çanakkale"), QStringLiteral("Eskişehir")};
        std::vector<Supplier> v;
        v.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i)
            v.push_back(
                {QStringLiteral("kimlik-%1").arg(i), names[i % 5] + QStringLiteral(" %1").arg(i), cities[(i / 5) % 5]});
        return v;
    }();
    return all;
}

// Both the list's spec and the two baselines take their texts from here. Changing it in one place
// only would make the comparison uneven.
QString searchText(const Supplier& s) { return s.name + QLatin1Char(' ') + s.city; }

// Returns an unparented widget that the caller must own; the benchmarks put it in a unique_ptr.
EntityListScaffold* makeList()
{
    EntityListSpec<Supplier> spec;
    // The lambda returns by value, so each load copies the whole vector (the strings themselves
    // are shared by Qt).
    spec.load = [] { return suppliers(); };
    spec.row = [](const Supplier& s) {
        RecordRow r;
        r.key = QStringLiteral("kayit-") + s.id;
        r.glyph = QStringLiteral("store");
        r.title = s.name;
        r.lines = {{s.city, {}}};
        return r;
    };
    spec.searchText = searchText;
    spec.label = [](const Supplier& s) { return s.name; };
    spec.onDelete = [](const Supplier&) {};
    auto* list = new EntityListScaffold(
        {QStringLiteral("Depo/Firma Listesi"), QStringLiteral("Boş"), QStringLiteral("Yeni"), QStringLiteral("Ara")},
        std::move(spec));
    list->resize(1000, 720);
    list->show();
    // Handles the events posted by show() now, so that they do not fall into a caller's timed
    // loop.
    QCoreApplication::processEvents();
    return list;
}

// No events are processed inside the loop, so work that a reload posts for later is not handled
// there; BM_EntityListReloadLaidOutAndDrawn includes it.
void BM_EntityListReload(benchmark::State& state)
{
    std::unique_ptr<EntityListScaffold> list(makeList());
    for (auto _ : state) {
        list->reload();
        benchmark::DoNotOptimize(list->listModel()->rowCount());
    }
    if (list->listModel()->rowCount() != kRecords)
        state.SkipWithError("not every record is listed");
}
BENCHMARK(BM_EntityListReload)->Unit(benchmark::kMillisecond);

void BM_FoldBaseline(benchmark::State& state)
{
    // The records are fetched before the loop, so only joining, folding and storing the texts is
    // timed.
    const std::vector<Supplier>& all = suppliers();
    for (auto _ : state) {
        std::vector<QString> folded;
        folded.reserve(all.size());
        for (const Supplier& s : all)
            folded.push_back(searchLower(searchText(s)));
        benchmark::DoNotOptimize(folded.data());
    }
}
BENCHMARK(BM_FoldBaseline)->Unit(benchmark::kMillisecond);

void BM_EntityListKeystroke(benchmark::State& state)
{
    std::unique_ptr<EntityListScaffold> list(makeList());
    list->reload();
    for (auto _ : state) {
        // Going back to "ecz" happens with the clock stopped, which leaves only the step to "ecza"
        // in the measure.
        state.PauseTiming();
        list->setQuery(QStringLiteral("ecz"));
        state.ResumeTiming();
        list->setQuery(QStringLiteral("ecza"));
        benchmark::DoNotOptimize(list->listModel()->rowCount());
    }
    // Three of the five names contain "ecza" (numbers 0, 1 and 3) and no city does, so 10,000
    // records must leave 6,000 rows. The capital "ECZA" of the first name counts only if the
    // folding works.
    if (list->listModel()->rowCount() != kRecords / 5 * 3)
        state.SkipWithError("the filter is wrong");
}
BENCHMARK(BM_EntityListKeystroke)->Unit(benchmark::kMillisecond);

void BM_ContainsBaseline(benchmark::State& state)
{
    // Texts and query are folded once, outside the loop, which leaves the bare scan as the timed
    // part.
    std::vector<QString> folded;
    for (const Supplier& s : suppliers())
        folded.push_back(searchLower(searchText(s)));
    const QString query = searchLower(QStringLiteral("ecza"));
    for (auto _ : state) {
        int hits = 0;
        for (const QString& text : folded)
            hits += text.contains(query) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_ContainsBaseline)->Unit(benchmark::kMillisecond);

void BM_EntityListReloadLaidOutAndDrawn(benchmark::State& state)
{
    std::unique_ptr<EntityListScaffold> list(makeList());
    for (auto _ : state) {
        list->reload();
        // Layout events must run before grab(), which then renders the widget into a pixmap.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(list->grab());
    }
}
BENCHMARK(BM_EntityListReloadLaidOutAndDrawn)->Unit(benchmark::kMillisecond);

} // namespace
