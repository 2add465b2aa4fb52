// The organ-function note search of the dose-adjustment assistant over 50,000
// content items, a fifth of them notes of about 2 KB (every twentieth of those
// naming the drug twice); against one foldSearch pass over the same long notes
// in the same run.
#include "calculators/organ_function.h"
#include "core/turkish_text.h"
#include "reference/content_item.h"

#include <benchmark/benchmark.h>

using namespace rudo;

namespace {

constexpr int kItems = 50000;

QList<ContentItem> makeItems()
{
    const QString filler = QStringLiteral(
        "Hasta takibinde düzenli kontrol önerilir. Yan etkiler için hastaya bilgi verilmelidir; ilaç yemekle "
        "alınabilir. Gebelikte kullanımı hekim kararına bağlıdır.\n");
    QList<ContentItem> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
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
        items << item;
    }
    return items;
}

const QList<ContentItem>& items()
{
    static const QList<ContentItem> all = makeItems();
    return all;
}

void BM_FindOrganFunctionNotes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(findOrganFunctionNotes(QStringLiteral("Metformin"), items()));
}
BENCHMARK(BM_FindOrganFunctionNotes)->Unit(benchmark::kMillisecond);

void BM_FoldLongNotesBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype total = 0;
        for (const ContentItem& item : items())
            if (item.noteText && item.noteText->size() >= 200)
                total += foldSearch(*item.noteText).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_FoldLongNotesBaseline)->Unit(benchmark::kMillisecond);

} // namespace
