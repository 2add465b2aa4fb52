// Stock-expiry list: one rebuild for a typed character over 5,000 records
// (decode, counts, active records, level filter, folded search) against a
// decodeAll of the same box in the same run; and the screen's whole rebuild
// (the same plus the model reset and the row layout), reported beside it.
#include "bench_support.h"
#include "core/tr_date.h"
#include "office/expiry_list.h"
#include "office/expiry_repository.h"
#include "office/leave_list_rows.h"
#include "office/office_boxes.h"
#include "office/staff_repository.h"
#include "office/ui/expiry_screen.h"
#include "storage/box.h"
#include "storage/safe_decode.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>

using namespace rudo;

namespace {

constexpr int kRecords = 5000;
constexpr int kRepeats = 15;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* const kNames[] = {"PAROL 500 MG TABLET", "AUGMENTİN BID 1000 MG FİLM TABLET", "ŞURUP ÖRNEK 150 ML",
                              "İBUPROFEN 400 MG", "KLARİTROMİSİN 500 MG", "DESLORATADİN 5 MG", "ÇOCUK ŞURUBU",
                              "GÖZ DAMLASI 10 ML", "PANTOPRAZOL 40 MG", "METFORMİN 1000 MG"};

// A register of kRecords records, one in ten taken out of stock.
void fillRegister()
{
    auto box = BoxStore::openBox(kExpiryBox);
    box->clear();
    std::mt19937 random(7);
    std::vector<std::pair<BoxKey, Record>> batch;
    for (int i = 0; i < kRecords; ++i) {
        ExpiryItem item = ExpiryRepository::newItem(1 + int(random() % 12), QString::fromUtf8(kNames[i % 10])
                                                        + QStringLiteral(" ") + QString::number(i), 2025 + int(random() % 4));
        item.lot = QStringLiteral("LOT%1").arg(random() % 100000);
        item.barcode = QStringLiteral("8699%1").arg(random() % 1000000000, 9, 10, QLatin1Char('0'));
        item.location = QStringLiteral("Raf %1").arg(random() % 40);
        item.quantity = 1 + int(random() % 50);
        if (i % 10 == 0)
            item.resolution = QStringLiteral("imha");
        batch.emplace_back(item.id, item.toMap());
    }
    box->putAll(batch);
}

void BM_ExpiryRebuildForATypedCharacter(benchmark::State& state)
{
    QTemporaryDir dir;
    BoxStore::init(dir.path());
    fillRegister();
    const QDateTime now = TrClock::now();
    const QStringList typed = {QStringLiteral("p"), QStringLiteral("pa"), QStringLiteral("par"),
                               QStringLiteral("raf 1"), QStringLiteral("lot4"), QStringLiteral("şurup")};
    std::vector<double> decode, rebuild;
    size_t shown = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRepeats; ++r) {
            auto start = Clock::now();
            const auto box = BoxStore::box(kExpiryBox);
            const auto decoded = decodeAll<ExpiryItem>(box->values(), ExpiryItem::fromMap, kExpiryBox);
            decode.push_back(msSince(start));
            benchmark::DoNotOptimize(decoded.data());
            start = Clock::now();
            const ExpiryListView view = buildExpiryList(ExpiryRepository().all(), ExpiryFilter::all, false,
                                                        typed[r % typed.size()], now);
            rebuild.push_back(msSince(start));
            shown += view.rows.size();
        }
    }
    state.counters["records"] = kRecords;
    state.counters["rows_shown"] = double(shown) / double(rebuild.size());
    state.counters["decode_ms"] = median(decode);
    state.counters["rebuild_ms"] = median(rebuild);
    state.counters["x_decode"] = median(rebuild) / median(decode);
    bench::closeAllBoxes();
}

// The screen with its model and view: a typed character rebuilds everything.
void BM_ExpiryScreenRebuild(benchmark::State& state)
{
    QTemporaryDir dir;
    BoxStore::init(dir.path());
    fillRegister();
    ExpiryScreen screen;
    screen.resize(1000, 720);
    screen.show();
    QCoreApplication::processEvents();
    std::vector<double> times;
    for (auto _ : state) {
        for (int r = 0; r < kRepeats; ++r) {
            const auto start = Clock::now();
            screen.searchField()->setText(r % 2 ? QStringLiteral("p") : QStringLiteral("pa"));
            QCoreApplication::processEvents();
            times.push_back(msSince(start));
        }
    }
    state.counters["screen_rebuild_ms"] = median(times);
    bench::closeAllBoxes();
}

} // namespace

namespace {

// Staff and leave: 50 members and 2,000 leaves over six years, one in ten of
// them of a member since deleted.
constexpr int kStaff = 50;
constexpr int kLeaves = 2000;

void fillStaffAndLeaves()
{
    auto staffBox = BoxStore::openBox(kStaffBox);
    auto leaveBox = BoxStore::openBox(kLeaveRecordsBox);
    staffBox->clear();
    leaveBox->clear();
    std::mt19937 random(11);
    std::vector<QString> ids;
    std::vector<std::pair<BoxKey, Record>> batch;
    for (int i = 0; i < kStaff; ++i) {
        StaffMember m;
        m.id = QStringLiteral("personel-%1").arg(i);
        m.fullName = QStringLiteral("Personel %1 %2").arg(QString::fromUtf8(kNames[i % 10]).left(8)).arg(i);
        m.hireDate = QDateTime(QDate(2015 + int(random() % 8), 1 + int(random() % 12), 1 + int(random() % 28)), QTime(0, 0));
        m.createdAt = TrClock::now();
        ids.push_back(m.id);
        batch.emplace_back(m.id, m.toMap());
    }
    staffBox->putAll(batch);
    batch.clear();
    const QDate first(2020, 1, 1);
    for (int i = 0; i < kLeaves; ++i) {
        LeaveRecord r;
        r.id = QStringLiteral("izin-%1").arg(i);
        r.staffId = i % 10 == 0 ? QStringLiteral("silinmis-%1").arg(i) : ids[random() % ids.size()];
        r.leaveType = kLeaveTypes[random() % 5];
        const QDate start = first.addDays(int(random() % (6 * 365)));
        r.startDate = QDateTime(start, QTime(0, 0));
        r.endDate = QDateTime(start.addDays(int(random() % 14)), QTime(0, 0));
        r.excludeSundaysAndHolidays = random() % 4 != 0;
        r.createdAt = TrClock::now();
        batch.emplace_back(r.id, r.toMap());
    }
    leaveBox->putAll(batch);
}

// Every row text of the leave list (member name, days, the yearly annual-leave
// line) as one load makes them, against one decodeAll of both boxes.
void BM_LeaveListRowTexts(benchmark::State& state)
{
    QTemporaryDir dir;
    BoxStore::init(dir.path());
    fillStaffAndLeaves();
    const QDateTime now = TrClock::now();
    std::vector<double> decode, rows;
    size_t yearLines = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRepeats; ++r) {
            auto start = Clock::now();
            const auto staff = decodeAll<StaffMember>(BoxStore::box(kStaffBox)->values(), StaffMember::fromMap, kStaffBox);
            const auto leaves = decodeAll<LeaveRecord>(BoxStore::box(kLeaveRecordsBox)->values(), LeaveRecord::fromMap,
                                                       kLeaveRecordsBox);
            decode.push_back(msSince(start));
            benchmark::DoNotOptimize(staff.data());
            benchmark::DoNotOptimize(leaves.data());
            start = Clock::now();
            const std::vector<LeaveRecord> records = LeaveRecordRepository::all();
            const LeaveListRows texts(records, StaffRepository::all(), now);
            rows.push_back(msSince(start));
            yearLines = 0;
            for (int i = 0; i < texts.size(); ++i)
                yearLines += texts.at(i).yearLine.has_value();
        }
    }
    state.counters["leaves"] = kLeaves;
    state.counters["year_lines"] = double(yearLines);
    state.counters["decode_ms"] = median(decode);
    state.counters["rows_ms"] = median(rows);
    state.counters["x_decode"] = median(rows) / median(decode);
    bench::closeAllBoxes();
}

} // namespace

BENCHMARK(BM_LeaveListRowTexts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExpiryRebuildForATypedCharacter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExpiryScreenRebuild)->Unit(benchmark::kMillisecond)->Iterations(1);
