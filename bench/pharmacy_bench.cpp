// The pharmacy data import, each against a bare baseline in the same run.
// XLS: a workbook of about 20 MB (100,000 rows x 10 cells in two sheets, half
// of the cells texts through the shared string table) read by XlsBook::read, against extracting
// the same workbook stream and only walking its record headers.
// CSV: a monthly-sales file of about 50 MB (547,000 rows) through
// readPharmacyFile (as the import screen reads it), against decoding the same
// bytes and splitting them on line ends and ";" (also run beside each read:
// x_baseline).
// Store: an encrypted be_pharmacy_data of 200,000 monthly facts, 100,000
// purchase lines and 20,000 products: datasets, load and a purchase save that
// merges 10,000 lines, against getting every stored value once.
#include "bench_support.h"
#include "core/xls_book.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/pharmacy_import_boxes.h"
#include "pharmacy_import/pharmacy_report_reader.h"
#include "storage/box.h"

#include "xls_writer.h"

#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace rudo;

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

// ---------------------------------------------------------------------------
// XLS

// Sheets of 50,000 rows, two at size factor 1: a sheet of the format holds at
// most 65,536.
constexpr int kXlsSheetRows = 50000;
const int kXlsSheets = bench::scaled(2);

const QByteArray& xlsWorkbook()
{
    static const QByteArray bytes = [] {
        constexpr int kRows = kXlsSheetRows;
        std::vector<QString> strings;
        strings.reserve(size_t(kRows) * 10 * size_t(kXlsSheets));
        std::vector<xlsw::SheetSpec> sheets(static_cast<size_t>(kXlsSheets));
        for (int s = 0; s < kXlsSheets; ++s) {
            QByteArray& cells = sheets[size_t(s)].cells;
            cells.reserve(kRows * 170);
            for (int r = 0; r < kRows; ++r) {
                for (int c = 0; c < 10; ++c) {
                    if (c % 2 == 0) {
                        strings.push_back(QStringLiteral("Ürün %1").arg((s * kRows + r) * 5 + c / 2));
                        cells += xlsw::labelSst(r, c, std::uint32_t(strings.size() - 1));
                    } else {
                        cells += xlsw::number(r, c, r * 10.25 + c);
                    }
                }
            }
        }
        const QByteArray stream = xlsw::workbookStream(sheets, xlsw::sharedStringTable(strings));
        return xlsw::compoundFile({{QStringLiteral("Workbook"), stream}}).bytes;
    }();
    return bytes;
}

void XlsRead(benchmark::State& state)
{
    const QByteArray& bytes = xlsWorkbook();
    for (auto _ : state) {
        XlsBook book;
        try {
            book = XlsBook::read(bytes);
        } catch (const XlsException& e) {
            // A large size factor passes the reader's memory limit.
            state.SkipWithError(e.message().toStdString().c_str());
            break;
        }
        size_t rows = 0;
        for (const XlsBook::Sheet& sheet : book.sheets)
            rows += sheet.size();
        if (book.sheets.size() != size_t(kXlsSheets) || rows != size_t(kXlsSheets) * kXlsSheetRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(book.sheets.data());
    }
    state.counters["MB"] = double(bytes.size()) / (1 << 20);
}
BENCHMARK(XlsRead)->Unit(benchmark::kMillisecond);

void XlsBaselineExtractAndWalkRecords(benchmark::State& state)
{
    const QByteArray& bytes = xlsWorkbook();
    for (auto _ : state) {
        const QByteArray stream = XlsBook::workbookStream(bytes);
        const auto* p = reinterpret_cast<const unsigned char*>(stream.constData());
        qsizetype at = 0;
        std::uint64_t sum = 0;
        while (stream.size() - at >= 4) {
            const int type = p[at] | (p[at + 1] << 8);
            const int size = p[at + 2] | (p[at + 3] << 8);
            sum += type;
            at += 4 + size;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(XlsBaselineExtractAndWalkRecords)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// CSV

// About 50 MB (10^6 bytes) of monthly sales rows at size factor 1; a larger
// factor grows the file up to the largest one the import reads.
struct MonthlyCsv {
    QByteArray bytes;
    size_t rows = 0;
};

const MonthlyCsv& monthlyCsv()
{
    static const MonthlyCsv csv = [] {
        MonthlyCsv out;
        out.bytes = "ay;kanal;barkod;urunadi;adet;net;maliyet;islem\n";
        const int wanted = bench::scaled(547000);
        out.bytes.reserve(std::min<qsizetype>(qsizetype(wanted) * 100, kMaxPharmacyFileBytes));
        for (int i = 0; i < wanted; ++i) {
            const QByteArray line = "2024-" + QByteArray::number(1 + i % 12).rightJustified(2, '0')
                                    + (i % 3 ? ";R;" : ";P;") + "86995020" + QByteArray::number(10000 + i % 40000)
                                    + ";PAROL 500 MG 20 TABLET ÜRÜN " + QByteArray::number(i % 40000) + " ŞURUP İLAÇ;"
                                    + QByteArray::number(1 + i % 7) + ";" + QByteArray::number(i % 997) + ",50;"
                                    + QByteArray::number(i % 811) + ",25;" + QByteArray::number(1 + i % 5) + "\n";
            if (out.bytes.size() + line.size() > kMaxPharmacyFileBytes)
                break;
            out.bytes += line;
            ++out.rows;
        }
        return out;
    }();
    return csv;
}

// The baseline: decode the bytes, split them on line ends and ";".
qsizetype decodeAndSplit(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    qsizetype fields = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringList cells = line.toString().split(QLatin1Char(';'));
        fields += cells.size();
    }
    return fields;
}

// Runs the baseline beside each read too (before it and after it in turn), so
// that both see the same load: x_baseline is the median of the pairs' ratios.
void CsvReadAndRecognise(benchmark::State& state)
{
    const QByteArray& bytes = monthlyCsv().bytes;
    std::vector<double> ratios;
    std::vector<double> baselines;
    for (auto _ : state) {
        state.PauseTiming();
        const bool baselineFirst = baselines.size() % 2 == 0;
        auto start = Clock::now();
        if (baselineFirst) {
            benchmark::DoNotOptimize(decodeAndSplit(bytes));
            baselines.push_back(msSince(start));
        }
        state.ResumeTiming();
        start = Clock::now();
        {
            const ParsedPharmacyFile file = readPharmacyFile(bytes, QStringLiteral("satis_aylik.csv"));
            if (file.facts.size() != monthlyCsv().rows)
                state.SkipWithError("wrong row count");
            benchmark::DoNotOptimize(file.facts.data());
        }
        const double ms = msSince(start);
        state.PauseTiming();
        if (!baselineFirst) {
            start = Clock::now();
            benchmark::DoNotOptimize(decodeAndSplit(bytes));
            baselines.push_back(msSince(start));
        }
        ratios.push_back(ms / baselines.back());
        state.ResumeTiming();
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.counters["baseline_ms"] = median(baselines);
    state.counters["x_baseline"] = median(ratios);
}
BENCHMARK(CsvReadAndRecognise)->Unit(benchmark::kMillisecond)->MinTime(2);

void CsvBaselineDecodeAndSplit(benchmark::State& state)
{
    const QByteArray& bytes = monthlyCsv().bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeAndSplit(bytes));
}
BENCHMARK(CsvBaselineDecodeAndSplit)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The store

QDateTime day(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }

const int kStoredFacts = bench::scaled(200000);
const int kStoredPurchases = bench::scaled(100000);
const int kStoredProducts = bench::scaled(20000);

struct Store {
    QTemporaryDir dir;
    ParsedPharmacyFile mergeFile;

    Store()
    {
        BoxStore::init(dir.path());
        BoxOptions options;
        options.encryptionKey = QByteArray(32, '\x5a');
        BoxStore::openBox(kPharmacyDataBox, options);
        const PharmacyDataRepository repository;

        ParsedPharmacyFile monthly;
        monthly.kind = PharmacyDataKind::salesMonthly;
        for (int i = 0; i < kStoredFacts; ++i)
            monthly.facts.push_back({QStringLiteral("20%1-%2").arg(22 + i % 3).arg(1 + i % 12, 2, 10, QLatin1Char('0')),
                                     i % 3 ? QStringLiteral("R") : QStringLiteral("P"),
                                     QStringLiteral("86995%1").arg(i % kStoredProducts, 8, 10, QLatin1Char('0')),
                                     double(1 + i % 7), 100.5 + i % 91, 80.25 + i % 53, double(1 + i % 4)});
        repository.save(monthly, QStringLiteral("satis_aylik.csv"), std::nullopt, std::nullopt);

        ParsedPharmacyFile products;
        products.kind = PharmacyDataKind::products;
        for (int i = 0; i < kStoredProducts; ++i)
            products.products.push_back({QStringLiteral("86995%1").arg(i, 8, 10, QLatin1Char('0')),
                                         QStringLiteral("ÜRÜN %1 TABLET").arg(i), QStringLiteral("Firma"),
                                         QStringLiteral("İlaç"), 45.5, 10, QStringLiteral("etkin"),
                                         QStringLiteral("N02"), QString(), double(i % 9)});
        repository.save(products, QStringLiteral("urunler.csv"), std::nullopt, std::nullopt);

        repository.save(purchases(kStoredPurchases, day(2020, 1, 1)), QStringLiteral("alim.csv"), std::nullopt,
                        std::nullopt);
        // The merge: a tenth as many lines over the last tenth of the stored span.
        mergeFile = purchases(kStoredPurchases / 10, day(2020, 1, 1).addDays(kStoredPurchases / 10 * 9 / 60));
    }

    // `count` lines from `first` on, 60 to a day.
    static ParsedPharmacyFile purchases(int count, const QDateTime& first)
    {
        ParsedPharmacyFile f;
        f.kind = PharmacyDataKind::purchases;
        for (int i = 0; i < count; ++i)
            f.purchases.push_back({QStringLiteral("Depo %1").arg(i % 5), first.addDays(i / 60),
                                   QStringLiteral("F-%1").arg(i / 20),
                                   QStringLiteral("ÜRÜN %1").arg(i % kStoredProducts),
                                   QStringLiteral("86995%1").arg(i % kStoredProducts, 8, 10, QLatin1Char('0')), 10, 1,
                                   45.5, 38.25, 10, first.addDays(i / 60 + 30)});
        return f;
    }
};

Store& store()
{
    static Store s;
    return s;
}

void StoreBaselineGetEveryValue(benchmark::State& state)
{
    store();
    const auto box = BoxStore::box(kPharmacyDataBox);
    for (auto _ : state) {
        size_t n = 0;
        for (const BoxKey& key : box->keys()) {
            const auto value = box->get(key);
            n += value ? value->size() : 0;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(StoreBaselineGetEveryValue)->Unit(benchmark::kMillisecond);

void StoreDatasets(benchmark::State& state)
{
    store();
    const PharmacyDataRepository repository;
    for (auto _ : state) {
        const auto sets = repository.datasets();
        if (sets.size() != 3)
            state.SkipWithError("wrong dataset count");
        benchmark::DoNotOptimize(sets.data());
    }
}
BENCHMARK(StoreDatasets)->Unit(benchmark::kMillisecond);

void StoreLoad(benchmark::State& state)
{
    store();
    const PharmacyDataRepository repository;
    for (auto _ : state) {
        const PharmacyData data = repository.load();
        if (data.purchases.size() != size_t(kStoredPurchases)
            || data.fact(PharmacyDataKind::salesMonthly).size() != size_t(kStoredFacts))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(data.salesRx.data());
    }
}
BENCHMARK(StoreLoad)->Unit(benchmark::kMillisecond);

void StorePurchaseMerge(benchmark::State& state)
{
    Store& s = store();
    const PharmacyDataRepository repository;
    for (auto _ : state)
        repository.save(s.mergeFile, QStringLiteral("alim.csv"), std::nullopt, std::nullopt);
}
BENCHMARK(StorePurchaseMerge)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
