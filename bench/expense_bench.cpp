// The expense screens' loads over 20,000 expenses (about 200 bytes each) in 16
// categories in an encrypted box: the overview's included total and month
// totals, and one category's detail, against one decodeAll of the same box in
// the same run. Target: each load at most 1.5x that decode.
#include "bench_support.h"
#include "core/tr_date.h"
#include "finance/expense_repository.h"
#include "finance/finance_boxes.h"
#include "storage/box.h"
#include "storage/box_decode.h"
#include "storage/box_file.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace rudo;

namespace {

// The detail benchmark expects kExpenses / kCategories records in category 3. That holds while the
// remainder of the division is at most 3: 20,000 / 16 is exactly 1,250.
const int kExpenses = bench::scaled(20000);
constexpr int kCategories = 16;

// Pads the number to 12 decimal digits, so category 3 ends in 000000000003. Records and queries
// both build their ids here and therefore match.
QString categoryId(int c) { return QStringLiteral("5f0c2a6e-9a1d-4c55-b7f3-%1").arg(c, 12, 10, QLatin1Char('0')); }

// Fills the box in its constructor and registers it with BoxStore, where the baseline looks it up
// by name. The temporary folder is a member so that it lives as long as the fixture.
struct ExpenseBox {
    QTemporaryDir tmp;
    ExpenseBox()
    {
        // Pins the clock inside the range of the generated dates, which runs from 1 January 2023
        // to 18 June 2025 (day 899), so code that asks it for the current month gets the same one
        // whenever the benchmark runs.
        TrClock::setNow(QDateTime(QDate(2025, 6, 15), QTime(12, 0)));
        BoxOptions options;
        options.encryptionKey = QByteArray(32, '\x5a');
        auto box = BoxFile::open(kExpensesBox, tmp.path(), options);
        std::vector<std::pair<BoxKey, Record>> entries;
        entries.reserve(kExpenses);
        for (int i = 0; i < kExpenses; ++i) {
            Expense e;
            // The unsigned product wraps at 32 bits and scatters the leading digits: 1 gives
            // 9e3779b1 and 2 gives 3c6ef362, so keys do not sort in insertion order. The trailing
            // i keeps them unique.
            e.id = QStringLiteral("%1-1b2c-4d3e-8f40-%2")
                       .arg(i * 2654435761u, 8, 16, QLatin1Char('0'))
                       .arg(i, 12, 10, QLatin1Char('0'));
            e.categoryId = categoryId(i % kCategories);
            e.categoryNameFallback = QStringLiteral("Elektrik Gideri");
            e.description = QStringLiteral("Ocak ayı faturası %1").arg(i);
            // A quarter is exact in binary, so sums of these amounts carry no rounding error.
            e.amount = 100 + i % 900 + 0.25;
            e.date = QDateTime(QDate(2023, 1, 1).addDays(i % 900), QTime(9, 0));
            // A third of the records count; as 3 and 16 share no factor, each category gets both
            // kinds.
            e.includeInTotal = i % 3 == 0;
            e.createdAt = e.date;
            entries.emplace_back(BoxKey(e.id), e.toMap());
        }
        box->putAll(entries);
        BoxStore::registerBox(kExpensesBox, box);
    }
};

ExpenseBox& expenseBox()
{
    static ExpenseBox box;
    return box;
}

void BM_ExpenseDecodeAllBaseline(benchmark::State& state)
{
    // Called for its side effect: the box must be registered before BoxStore::box looks it up, and
    // filling it stays outside the timing.
    expenseBox();
    const auto box = BoxStore::box(kExpensesBox);
    for (auto _ : state) {
        auto list = decodeBox<Expense>(*box, Expense::fromMap, kExpensesBox);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_ExpenseDecodeAllBaseline)->Unit(benchmark::kMillisecond);

void BM_ExpenseOverviewLoad(benchmark::State& state)
{
    expenseBox();
    QSet<QString> ids;
    for (int c = 0; c < kCategories; ++c)
        ids.insert(categoryId(c));
    for (auto _ : state) {
        // A new repository object per pass means that nothing held in the object carries over to
        // the next one.
        const ExpenseOverview o = ExpenseRepository().overview(ids);
        benchmark::DoNotOptimize(o.includedTotal);
        // The records use just these 16 ids, so more month totals than that would mean an invented
        // category.
        if (o.monthTotals.size() > kCategories)
            state.SkipWithError("unknown category");
    }
}
BENCHMARK(BM_ExpenseOverviewLoad)->Unit(benchmark::kMillisecond);

void BM_ExpenseCategoryDetailLoad(benchmark::State& state)
{
    expenseBox();
    for (auto _ : state) {
        const std::vector<Expense> list = ExpenseRepository().byCategory(categoryId(3));
        // The summing is timed too, on top of the load.
        double total = 0;
        for (const Expense& e : list)
            total += e.amount;
        benchmark::DoNotOptimize(total);
        if (list.size() != size_t(kExpenses / kCategories))
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_ExpenseCategoryDetailLoad)->Unit(benchmark::kMillisecond);

} // namespace
