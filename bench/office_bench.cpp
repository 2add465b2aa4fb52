// Stock-expiry list over 5,000 records (times the size factor):
// - the list's work for a typed character: the kept register filtered (the
//   box unchanged), against a decodeAll of the same box in the same run, and
//   the read that follows a change of the box (decode, sort, fold), reported
//   beside it;
// - the screen's whole answer to a typed character (the filter, the model
//   reset, the row layout and the paint of the shown rows), and its first
//   showing (information only).
#include "bench_support.h"
#include "core/durable_file.h"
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

using bench::Clock;
using bench::median;
using bench::msSince;

constexpr int kRepeats = 15;
int records() { return bench::scaled(5000); }

const char* const kNames[] = {"PAROL 500 MG TABLET",  "AUGMENTİN BID 1000 MG FİLM TABLET",
                              "ŞURUP ÖRNEK 150 ML",   "İBUPROFEN 400 MG",
                              "KLARİTROMİSİN 500 MG", "DESLORATADİN 5 MG",
                              "ÇOCUK ŞURUBU",         "GÖZ DAMLASI 10 ML",
                              "PANTOPRAZOL 40 MG",    "METFORMİN 1000 MG"};

// A register of records(), one in ten taken out of stock.
void fillRegister()
{
    auto box = BoxStore::openBox(kExpiryBox);
    box->clear();
    std::mt19937 random(7);
    std::vector<std::pair<BoxKey, Record>> batch;
    const int count = records();
    for (int i = 0; i < count; ++i) {
        ExpiryItem item = ExpiryRepository::newItem(
            1 + int(random() % 12), QString::fromUtf8(kNames[i % 10]) + QStringLiteral(" ") + QString::number(i),
            2025 + int(random() % 4));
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

void BM_ExpiryListForATypedCharacter(benchmark::State& state)
{
    QTemporaryDir dir;
    BoxStore::init(dir.path());
    fillRegister();
    const QDateTime now = TrClock::now();
    const QStringList typed = {QStringLiteral("p"),     QStringLiteral("pa"),   QStringLiteral("par"),
                               QStringLiteral("raf 1"), QStringLiteral("lot4"), QStringLiteral("şurup")};
    std::vector<double> decode, read, keystroke;
    size_t shown = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRepeats; ++r) {
            auto start = Clock::now();
            const auto box = BoxStore::box(kExpiryBox);
            const auto decoded = decodeAll<ExpiryItem>(box->values(), ExpiryItem::fromMap, kExpiryBox);
            decode.push_back(msSince(start));
            benchmark::DoNotOptimize(decoded.data());

            // A fresh cache reads as after a change of the box.
            ExpiryListCache cache;
            start = Clock::now();
            cache.refresh(now);
            read.push_back(msSince(start));

            start = Clock::now();
            cache.refresh(now);
            const std::vector<int> rows = cache.data()->rows(ExpiryFilter::all, false, typed[r % typed.size()]);
            keystroke.push_back(msSince(start));
            shown += rows.size();
        }
    }
    state.counters["records"] = records();
    state.counters["rows_shown"] = double(shown) / double(keystroke.size());
    state.counters["decode_ms"] = median(decode);
    state.counters["read_ms"] = median(read);
    state.counters["keystroke_ms"] = median(keystroke);
    state.counters["x_decode"] = median(keystroke) / median(decode);
    bench::closeAllBoxes();
}

// The screen with its model and view: a typed character filters the kept
// register, resets the model, lays out the rows and paints the visible ones.
void BM_ExpiryScreenKeystroke(benchmark::State& state)
{
    QTemporaryDir dir;
    BoxStore::init(dir.path());
    fillRegister();
    auto start = Clock::now();
    ExpiryScreen screen;
    screen.resize(1000, 720);
    screen.show();
    // Settled: the scroll bar that the rows call for narrows them once more,
    // which the view lays out after a timer.
    const auto measured = [&screen] {
        const int rows = screen.listModel()->rowCount();
        return rows == 0
               || screen.listModel()->keptHeight(rows - 1, std::max(200, screen.listView()->viewport()->width())) >= 0;
    };
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    while (!measured() && msSince(start) < 10000);
    const double firstShow = msSince(start);
    // Typing a word and taking it back, ending on the whole list.
    const QStringList typed = {QStringLiteral("p"),  QStringLiteral("pa"), QStringLiteral("par"),
                               QStringLiteral("pa"), QStringLiteral("p"),  QString()};
    std::vector<double> times;
    // A keystroke never waits for a file to be forced to disk.
    int syncs = 0;
    durable::setSyncObserverForTesting([&syncs](durable::SyncKind, const QString&) { ++syncs; });
    for (auto _ : state) {
        for (int r = 0; r < kRepeats; ++r) {
            start = Clock::now();
            screen.searchField()->setText(typed[r % typed.size()]);
            QCoreApplication::processEvents();
            times.push_back(msSince(start));
        }
    }
    durable::setSyncObserverForTesting({});
    state.counters["syncs_while_typing"] = syncs;
    state.counters["records"] = records();
    state.counters["first_show_ms"] = firstShow;
    state.counters["screen_keystroke_ms"] = median(times);
    state.counters["screen_keystroke_max_ms"] = *std::max_element(times.begin(), times.end());
    bench::closeAllBoxes();
}

} // namespace

namespace {

// Staff and leave: 50 members and 2,000 leaves (both times the size factor)
// over six years, one in ten of them of a member since deleted.
int staffCount() { return bench::scaled(50); }
int leaveCount() { return bench::scaled(2000); }

void fillStaffAndLeaves()
{
    auto staffBox = BoxStore::openBox(kStaffBox);
    auto leaveBox = BoxStore::openBox(kLeaveRecordsBox);
    staffBox->clear();
    leaveBox->clear();
    std::mt19937 random(11);
    std::vector<QString> ids;
    std::vector<std::pair<BoxKey, Record>> batch;
    for (int i = 0, n = staffCount(); i < n; ++i) {
        StaffMember m;
        m.id = QStringLiteral("personel-%1").arg(i);
        m.fullName = QStringLiteral("Personel %1 %2").arg(QString::fromUtf8(kNames[i % 10]).left(8)).arg(i);
        m.hireDate = QDateTime(QDate(2015 + int(random() % 8), 1 + int(random() % 12), 1 + int(random() % 28)),
                               QTime(0, 0));
        m.createdAt = TrClock::now();
        ids.push_back(m.id);
        batch.emplace_back(m.id, m.toMap());
    }
    staffBox->putAll(batch);
    batch.clear();
    const QDate first(2020, 1, 1);
    for (int i = 0, n = leaveCount(); i < n; ++i) {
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
            const auto staff = decodeAll<StaffMember>(BoxStore::box(kStaffBox)->values(), StaffMember::fromMap,
                                                      kStaffBox);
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
    state.counters["leaves"] = leaveCount();
    state.counters["year_lines"] = double(yearLines);
    state.counters["decode_ms"] = median(decode);
    state.counters["rows_ms"] = median(rows);
    state.counters["x_decode"] = median(rows) / median(decode);
    bench::closeAllBoxes();
}

} // namespace

BENCHMARK(BM_LeaveListRowTexts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExpiryListForATypedCharacter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExpiryScreenKeystroke)->Unit(benchmark::kMillisecond)->Iterations(1);
