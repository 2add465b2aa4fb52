// Special days: the combined list's order over 1,000 special days (a third
// periodic every day from twenty years back, a third monthly from a 31st twenty
// years back, the rest yearly) and 500 birthdays, against a baseline in the
// same run that decodes the same two boxes and sorts the records by a stored
// date.
#include "bench_support.h"
#include "core/tr_date.h"
#include "personal/personal_record_boxes.h"
#include "personal/special_day.h"
#include "storage/box.h"
#include "storage/safe_decode.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace rudo;

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

// Each repeat gives one sample for both medians.
constexpr int kRepeats = 15;

void fillBoxes()
{
    const QDate today = QDate::currentDate();
    std::vector<std::pair<BoxKey, Record>> days;
    for (int i = 0; i < bench::scaled(1000); ++i) {
        SpecialDay d;
        d.id = QStringLiteral("ozel-%1").arg(i);
        d.title = QStringLiteral("Özel gün %1").arg(i);
        // Stopping at day 28 keeps every day and month pair valid, February included.
        d.day = 1 + i % 28;
        d.month = 1 + i % 12;
        d.createdAt = QDateTime::currentDateTime();
        // The remainder picks the kind: 0 repeats daily, 1 monthly, and 2 keeps the repeat mode
        // that SpecialDay starts with.
        if (i % 3 == 0) {
            d.repeatMode = SpecialDayRepeatMode::periodic;
            d.periodStartDate = today.addYears(-20).startOfDay();
            d.periodUnit = PeriodUnit::gun;
        } else if (i % 3 == 1) {
            d.repeatMode = SpecialDayRepeatMode::periodic;
            // January has a 31st in every year, so the start date is valid whatever the current
            // year.
            d.periodStartDate = QDate(today.year() - 20, 1, 31).startOfDay();
            d.periodUnit = PeriodUnit::ay;
        }
        days.emplace_back(d.id, d.toMap());
    }
    BoxStore::openBox(kSpecialDaysBox)->putAll(days);
    std::vector<std::pair<BoxKey, Record>> birthdays;
    for (int i = 0; i < bench::scaled(500); ++i) {
        // The fields are filled by position, so their order must follow Birthday's declaration.
        // Birth years run from 1950 to 2009.
        const Birthday b{QStringLiteral("dogum-%1").arg(i), QStringLiteral("Kişi %1").arg(i),
                         QDate(1950 + i % 60, 1 + i % 12, 1 + i % 28).startOfDay(), std::nullopt,
                         QDateTime::currentDateTime()};
        birthdays.emplace_back(b.id, b.toMap());
    }
    BoxStore::openBox(kBirthdaysBox)->putAll(birthdays);
}

void BM_SpecialDaysCombinedOrder(benchmark::State& state)
{
    // Declared before the boxes open, so the folder is removed only after closeAllBoxes has run at
    // the end.
    QTemporaryDir dir;
    BoxStore::init(dir.path());
    fillBoxes();
    std::vector<double> baseline, combined;
    size_t rows = 0;
    for (auto _ : state) {
        // The two measurements take turns within one loop, so a slow spell of the machine tends to
        // touch both rather than skew their ratio.
        for (int r = 0; r < kRepeats; ++r) {
            auto start = Clock::now();
            auto days = decodeAll<SpecialDay>(BoxStore::box(kSpecialDaysBox)->values(), SpecialDay::fromMap,
                                              kSpecialDaysBox);
            auto births = decodeAll<Birthday>(BoxStore::box(kBirthdaysBox)->values(), Birthday::fromMap, kBirthdaysBox);
            // The baseline sorts dates already stored in the records, without working out any next
            // occurrence.
            std::vector<QDateTime> keys;
            for (const SpecialDay& d : days)
                keys.push_back(d.createdAt);
            for (const Birthday& b : births)
                keys.push_back(b.birthDate);
            std::sort(keys.begin(), keys.end());
            baseline.push_back(msSince(start));
            benchmark::DoNotOptimize(keys.data());
            start = Clock::now();
            const std::vector<OzelGunKaydi> all = CombinedSpecialDays().all();
            combined.push_back(msSince(start));
            rows += all.size();
        }
    }
    // Rows are summed over the repeats and divided by their number, which gives the rows of one
    // list.
    state.counters["rows"] = double(rows) / double(combined.size());
    state.counters["baseline_ms"] = median(baseline);
    state.counters["combined_ms"] = median(combined);
    // Above 1 the combined list is slower than the baseline: 6 ms against 4 ms gives 1.5.
    state.counters["x_baseline"] = median(combined) / median(baseline);
    bench::closeAllBoxes();
}

} // namespace

// One iteration is enough because the repeats are inside. The time the library reports covers both
// measurements together, so the counters are the figures to read.
BENCHMARK(BM_SpecialDaysCombinedOrder)->Unit(benchmark::kMillisecond)->Iterations(1);
