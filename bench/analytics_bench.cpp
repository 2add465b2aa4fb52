// The pharmacy analysis of one period: 20,000 stocked products, 100,000
// purchase lines and the three sales reports (20,000 rows each) turned into
// per-product statistics, with every key figure and list read once, against a
// baseline that sums one field of each input row into a QHash by product key.
#include "analytics/pharmacy_analysis.h"
#include "bench_support.h"

#include <QDate>
#include <QHash>
#include <benchmark/benchmark.h>

using namespace rudo;

namespace {

// Both counts pass through bench::scaled(), so the loops and the check on stats() use these
// constants instead of the literal numbers.
const int kProducts = bench::scaled(20000);
const int kPurchases = bench::scaled(100000);

// Pads the index to eight digits behind the five-digit prefix: 42 gives 8699500000042. Each index
// up to 99,999,999 has its own code of 13 characters; the last digit belongs to the index and is
// no checksum.
QString barcode(int i) { return QStringLiteral("86995%1").arg(i, 8, 10, QLatin1Char('0')); }

// Built on the first call and then shared unchanged by both benchmarks. They call it before their
// loops, so building the data is not timed.
const PharmacyData& periodData()
{
    static const PharmacyData data = [] {
        PharmacyData d;
        d.periodFrom = QDate(2024, 1, 1).startOfDay();
        d.periodTo = QDate(2024, 12, 31).startOfDay();
        for (PharmacyDataKind kind : factKinds())
            d.facts[kind] = {};
        // Every value comes from the index, so each run measures the same data. Products 0, 3, 6
        // and so on are Kozmetik, the firms repeat after 40, and the last field runs from -2 to
        // 20, so zero and negative values occur too.
        for (int i = 0; i < kProducts; ++i) {
            d.stock.push_back({barcode(i),
                               QStringLiteral("ÜRÜN %1 TABLET").arg(i),
                               QStringLiteral("Firma %1").arg(i % 40),
                               i % 3 ? QStringLiteral("İlaç") : QStringLiteral("Kozmetik"),
                               45.5 + i % 17,
                               10,
                               {},
                               {},
                               {},
                               double(i % 23) - 2});
            // The product list repeats the stock rows, so both lead to the same keys.
            d.products.push_back(d.stock.back());
            // A double from 1 to 13, so halving an odd number keeps its fraction. In the last four
            // fields, salesRx and salesRetail each hold half of salesAll: 4 units give 200, 192,
            // 152 and 40 there, and 100, 96, 76 and 20 in each of the others.
            const double units = 1 + i % 13;
            d.salesAll.push_back({barcode(i), d.stock.back().name, QStringLiteral("Firma"), QStringLiteral("İlaç"),
                                  units, units, units * 50, units * 48, units * 38, units * 10});
            d.salesRx.push_back({barcode(i),
                                 d.stock.back().name,
                                 {},
                                 {},
                                 units,
                                 units / 2,
                                 units * 25,
                                 units * 24,
                                 units * 19,
                                 units * 5});
            d.salesRetail.push_back({barcode(i),
                                     d.stock.back().name,
                                     {},
                                     {},
                                     units,
                                     units / 2,
                                     units * 25,
                                     units * 24,
                                     units * 19,
                                     units * 5});
        }
        const QDateTime first = QDate(2023, 6, 1).startOfDay();
        for (int i = 0; i < kPurchases; ++i) {
            d.purchases.push_back({QStringLiteral("Depo %1").arg(i % 5), first.addDays(i / 200),
                                   QStringLiteral("F-%1").arg(i / 20),
                                   QStringLiteral("ÜRÜN %1 TABLET").arg(i % kProducts), barcode(i % kProducts), 10,
                                   double(i % 3), 45.5, 38.25 + i % 7, 10, first.addDays(i / 200 + 60)});
        }
        return d;
    }();
    return data;
}

void AnalysisBaselineSumByKey(benchmark::State& state)
{
    const PharmacyData& d = periodData();
    for (auto _ : state) {
        // Made anew in each iteration, so the growth of the hash is timed as well.
        QHash<QString, double> sums;
        // Stock, net sales, units and prices end up in the same sum. The total means nothing; what
        // counts is building a key and doing one hash lookup per row.
        for (const ProductRow& row : d.stock)
            sums[PharmacyAnalysis::productKey(row.barcode, row.name)] += row.stock.value_or(0);
        for (const auto* list : {&d.salesAll, &d.salesRx, &d.salesRetail}) {
            for (const SaleRow& row : *list)
                sums[PharmacyAnalysis::productKey(row.barcode, row.name)] += row.net;
        }
        for (const PurchaseRow& row : d.purchases)
            sums[PharmacyAnalysis::productKey(row.barcode, row.name)] += row.units;
        for (const ProductRow& row : d.products)
            sums[PharmacyAnalysis::productKey(row.barcode, row.name)] += row.labelPrice;
        // Keeps the compiler from dropping the sums as unused.
        benchmark::DoNotOptimize(sums.size());
    }
}
BENCHMARK(AnalysisBaselineSumByKey)->Unit(benchmark::kMillisecond);

void AnalysisBuildAndReadAll(benchmark::State& state)
{
    const PharmacyData& d = periodData();
    // A fixed day, so the work does not change with the date of the run.
    const QDateTime today = QDate(2024, 12, 15).startOfDay();
    for (auto _ : state) {
        // The screen hands its loaded data over by move; the copy is not timed.
        state.PauseTiming();
        PharmacyData copy = d;
        state.ResumeTiming();
        // Construction, all the reads below and the destruction at the end of the iteration fall
        // into the timed part.
        const PharmacyAnalysis a(std::move(copy), PharmacySettings{});
        // Added up only so that each figure is read and used.
        double figures = a.soldUnits() + a.netSales() + a.salesCost() + a.grossProfit() + a.rxNet() + a.rxProfit()
                         + a.retailNet() + a.retailProfit() + a.margin() + a.purchaseTotal() + a.purchaseUnits()
                         + a.purchaseMfUnits() + a.stockBuildUp() + a.stockValue() + a.stockLabelValue()
                         + a.stockWithoutCost() + a.averageMonthlyPurchase();
        size_t lists = a.all().size() + a.inStock().size() + a.sold().size() + a.soldRx().size() + a.soldRetail().size()
                       + a.bought().size() + a.traded().size() + a.deadStock().size() + a.overStock().size()
                       + a.negativeStock().size() + a.lossMakers().size() + a.zeroCostSales().size();
        lists += a.monthlyPurchases().size() + a.depots().size() + a.upcomingDues(today).size()
                 + a.duesOfMonth(QStringLiteral("2025-01")).size() + a.monthlyHistory().size() + a.salesByType().size()
                 + a.stockByType().size();
        // Stock, sales and purchases name the same products, so their rows must merge into one
        // entry per product. Any other count reports the run as an error.
        if (a.stats().size() != size_t(kProducts))
            state.SkipWithError("wrong product count");
        benchmark::DoNotOptimize(figures);
        benchmark::DoNotOptimize(lists);
    }
}
BENCHMARK(AnalysisBuildAndReadAll)->Unit(benchmark::kMillisecond);

} // namespace
