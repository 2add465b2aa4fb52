// The organ-function note search of the dose-adjustment assistant over 50,000
// content items (times the size factor), a fifth of them notes of about 2 KB
// (every twentieth of those naming the drug twice):
// - one choice of a drug searching the notes themselves (what a choice does
//   until the index is kept), against one foldSearch pass over the same long
//   notes in the same run;
// - the index's build (once per content list, on a worker);
// - one choice with the index kept, its last queries pushed out of the
//   index's query memory first, so that each choice is counted cold.
#include "bench_support.h"
#include "calculators/organ_function.h"
#include "core/turkish_text.h"
#include "reference/content_item.h"

#include <benchmark/benchmark.h>

using namespace rudo;

namespace {

std::shared_ptr<const std::vector<ContentItem>> makeItems()
{
    const int count = bench::scaled(50000);
    const QString filler = QStringLiteral(
        "Hasta takibinde düzenli kontrol önerilir. Yan etkiler için hastaya bilgi verilmelidir; ilaç yemekle "
        "alınabilir. Gebelikte kullanımı hekim kararına bağlıdır.\n");
    auto items = std::make_shared<std::vector<ContentItem>>();
    items->reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        ContentItem item;
        item.id = QString::number(i);
        item.title = QStringLiteral("İçerik %1").arg(i);
        if (i % 5 == 0) {
            QString body;
            if (i % 100 == 0)
                body = QStringLiteral("Metformin böbrek yetmezliğinde doz ayarı gerektirir. Metformin eGFR 30 altında "
                                      "kontrendikedir.\n");
            while (body.size() < 2000)
                body += filler;
            item.noteText = body;
        } else {
            item.noteText = QStringLiteral("Kısa not %1").arg(i);
        }
        items->push_back(item);
    }
    return items;
}

const std::shared_ptr<const std::vector<ContentItem>>& items()
{
    static const std::shared_ptr<const std::vector<ContentItem>> all = makeItems();
    return all;
}

void BM_FindOrganFunctionNotes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(findOrganFunctionNotes(QStringLiteral("Metformin"), items()));
    state.counters["items"] = double(items()->size());
}
BENCHMARK(BM_FindOrganFunctionNotes)->Unit(benchmark::kMillisecond);

void BM_FoldLongNotesBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype total = 0;
        for (const ContentItem& item : *items())
            if (item.noteText && item.noteText->size() >= 200)
                total += foldSearch(*item.noteText).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_FoldLongNotesBaseline)->Unit(benchmark::kMillisecond);

void BM_OrganNoteIndexBuild(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        OrganNoteIndex index(items());
        bytes = index.memoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["index_mb"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_OrganNoteIndexBuild)->Unit(benchmark::kMillisecond);

void BM_OrganNotesChoiceWithIndex(benchmark::State& state)
{
    OrganNoteIndex index(items());
    // Other substances asked in between, enough to push the last query out.
    const QStringList others = {
        QStringLiteral("Amoksisilin"),    QStringLiteral("Parasetamol"),  QStringLiteral("Ibuprofen"),
        QStringLiteral("Klaritromisin"),  QStringLiteral("Desloratadin"), QStringLiteral("Pantoprazol"),
        QStringLiteral("Siprofloksasin"), QStringLiteral("Levotiroksin"), QStringLiteral("Atorvastatin"),
        QStringLiteral("Amlodipin"),      QStringLiteral("Ramipril"),     QStringLiteral("Lisinopril"),
        QStringLiteral("Gabapentin"),     QStringLiteral("Digoksin"),     QStringLiteral("Allopurinol"),
        QStringLiteral("Varfarin"),       QStringLiteral("Dabigatran")};
    std::size_t hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& other : others)
            benchmark::DoNotOptimize(index.find(other, items()));
        state.ResumeTiming();
        hits = size_t(index.find(QStringLiteral("Metformin"), items()).size());
        benchmark::DoNotOptimize(hits);
    }
    if (hits != size_t(findOrganFunctionNotes(QStringLiteral("Metformin"), items()).size()))
        state.SkipWithError("the index finds other hits than the notes themselves");
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_OrganNotesChoiceWithIndex)->Unit(benchmark::kMillisecond);

} // namespace
