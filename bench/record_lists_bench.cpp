// One typed character in other record lists with a search field, with 5,000
// records (times the size factor): the cheques and notes (the pending tab),
// the annotations, the patients (three medication lines each), and the
// cheapest depots of 5,000 products bought four times each. Each is
// the screen's whole answer to the character: its filter, the model reset,
// the layout and the paint of the shown rows; the median and the slowest of
// a word typed and taken back.
#include "bench_support.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/tr_date.h"
#include "core/vault_crypto.h"
#include "finance/finance_boxes.h"
#include "finance/financial_document.h"
#include "finance/ui/financial_documents_screen.h"
#include "market/ui/alislarimda_en_ucuz_screen.h"
#include "notes/ui/annotations_screen.h"
#include "patient_corpus.h"
#include "patients/patient_boxes.h"
#include "patients/patient_repository.h"
#include "patients/patient_session.h"
#include "patients/ui/patient_list_screen.h"
#include "personal/annotation.h"
#include "personal/personal_record_boxes.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/pharmacy_import_boxes.h"
#include "storage/box.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

using namespace rudo;

namespace {

using bench::Clock;
using bench::msSince;

// With the six steps of kWord, 15 characters are two whole rounds and then "e", "ec", "ecz" once
// more, so the median is taken over 15 samples.
constexpr int kRepeats = 15;

int records() { return bench::scaled(5000); }

// Ignoring case, "e" is in all ten names, while "ec" and "ecz" are in the same six, so the first
// letter narrows nothing and the second drops four records in ten. The loops below index with a
// literal i % 10: a shorter list would be read past its end.
const char* const kNames[] = {"İSTANBUL ECZA DEPOSU", "Bölge Ecza Deposu", "Selçuk Ecza",         "Alliance Healthcare",
                              "Nevzat Ecza",          "Hedef Alliance",    "Güney Dermokozmetik", "Şifa Medikal",
                              "Çağrı Ecza",           "Isparta Ecza"};

// Turns the event loop until the condition holds (at most five seconds).
void settle(const std::function<bool()>& done)
{
    // Events run once before the condition is first asked, so a condition that already holds still
    // gets one pass. Running out of time is not reported: the caller goes on and measures as
    // things stand.
    const auto start = Clock::now();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    while (!done() && msSince(start) < 5000);
}

// Whether every shown row of the view was measured at its current width.
template <typename Model>
bool measured(const QAbstractItemView* view, const Model* model)
{
    // Only the last row is asked, which answers for the rest as long as heights are kept from the
    // top down. An empty model counts as measured, which also avoids asking for row -1. The width
    // is read anew at each call because the scroll bar can change it.
    const int rows = model->rowCount();
    return rows == 0 || model->keptHeight(rows - 1, view->viewport()->width()) >= 0;
}

// Shows the screen and lets it settle (the rows laid out at the width the
// scroll bar leaves), then types the word letter by letter and takes it back,
// timing each character to its painted answer.
void typeInto(
    benchmark::State& state, QWidget* screen, QLineEdit* field, const QStringList& typed,
    const std::function<bool()>& settled = [] { return true; })
{
    screen->resize(1000, 720);
    screen->show();
    settle(settled);
    // The benchmarks run with Iterations(1), so the time the library reports covers the whole
    // series of characters; the figures for one character are in the counters.
    std::vector<double> times;
    for (auto _ : state) {
        for (int r = 0; r < kRepeats; ++r) {
            const auto start = Clock::now();
            // QLineEdit signals a change only when the text differs. Neighbouring steps of the
            // word must therefore differ, also from the last one back to the first, or a sample
            // would time nothing.
            field->setText(typed[r % typed.size()]);
            QCoreApplication::processEvents();
            times.push_back(msSince(start));
        }
    }
    state.counters["records"] = records();
    state.counters["keystroke_ms"] = bench::median(times);
    // Needs at least one sample, since the end iterator of an empty vector must not be
    // dereferenced.
    state.counters["keystroke_max_ms"] = *std::max_element(times.begin(), times.end());
}

const QStringList kWord = {QStringLiteral("e"),  QStringLiteral("ec"), QStringLiteral("ecz"),
                           QStringLiteral("ec"), QStringLiteral("e"),  QString()};

void BM_FinancialDocumentsKeystroke(benchmark::State& state)
{
    // Declared first so that it is destroyed last: the folder is removed only after the screen is
    // gone and the boxes are closed.
    QTemporaryDir dir;
    BoxStore::init(dir.path());
    const QDateTime now = TrClock::now();
    std::vector<std::pair<BoxKey, Record>> batch;
    for (int i = 0, n = records(); i < n; ++i) {
        FinancialDocument d;
        d.id = QStringLiteral("evrak-%1").arg(i);
        d.docType = i % 3 ? FinancialDocType::cek : FinancialDocType::senet;
        d.supplierNameFallback = QString::fromUtf8(kNames[i % 10]) + QStringLiteral(" %1").arg(i);
        // Dates spread around one shared "now". For i = 450 the document was issued 210 days ago,
        // fell due 50 days ago and, being even, was paid 50 days ago.
        d.issueDate = now.addDays(-60 - i % 300);
        d.dueDate = now.addDays(i % 400 - 100);
        d.amount = 1000 + i;
        // Half paid: some lately, most long ago (the archive).
        d.isPaid = i % 2 == 0;
        if (d.isPaid)
            d.paidAt = now.addDays(-(i % 200));
        d.createdAt = d.issueDate;
        batch.emplace_back(d.id, d.toMap());
    }
    BoxStore::openBox(kFinancialDocumentsBox)->putAll(batch);
    {
        // The inner scope destroys the screen before closeAllBoxes() runs below; the other
        // benchmarks here keep the same order.
        FinancialDocumentsScreen screen;
        typeInto(state, &screen, screen.searchField(), kWord,
                 [&screen] { return measured(screen.listView(), screen.listModel()); });
    }
    bench::closeAllBoxes();
}
BENCHMARK(BM_FinancialDocumentsKeystroke)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AnnotationsKeystroke(benchmark::State& state)
{
    QTemporaryDir dir;
    BoxStore::init(dir.path());
    const QDateTime now = TrClock::now();
    std::vector<std::pair<BoxKey, Record>> batch;
    for (int i = 0, n = records(); i < n; ++i) {
        Annotation a;
        a.contentId = QStringLiteral("icerik-%1").arg(i);
        a.contentTitle = QString::fromUtf8(kNames[i % 10]) + QStringLiteral(" notu %1").arg(i);
        a.text = QStringLiteral("Hastaya kullanım şekli anlatılır; böbrek yetmezliğinde doz ayarı gerekir. "
                                "Depodan gelen kutu içeriği kontrol edilir, son kullanma tarihi yazılır. %1")
                     .arg(i);
        // One minute apart, with record 0 the newest, so no two annotations share a time.
        a.createdAt = now.addSecs(-i * 60);
        a.updatedAt = a.createdAt;
        batch.emplace_back(a.contentId, a.toMap());
    }
    BoxStore::openBox(kAnnotationsBox)->putAll(batch);
    {
        AnnotationsScreen screen;
        typeInto(state, &screen, screen.searchField(), kWord,
                 [&screen] { return measured(screen.listView(), screen.listModel()); });
    }
    bench::closeAllBoxes();
}
BENCHMARK(BM_AnnotationsKeystroke)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PatientListKeystroke(benchmark::State& state)
{
    QTemporaryDir dir;
    BoxStore::init(dir.path());
    const QByteArray keyBytes(32, 'k');
    // The key has to be set before the next line dereferences it, and the reference is used only
    // until the session is locked at the end.
    PatientSession::setKey(VaultKey::fromBytes(reinterpret_cast<const unsigned char*>(keyBytes.constData()), 32));
    const VaultKey& key = *PatientSession::key();
    const QDateTime now = TrClock::now();
    std::vector<std::pair<BoxKey, Record>> batch;
    for (int i = 0, n = records(); i < n; ++i) {
        Patient p = bench::benchPatient(i, now);
        if (i % 10 == 0)
            p.nextFollowUp = now.addDays(-(i % 30));
        Record r = Record::object();
        r["id"] = p.id.toStdString();
        // The follow-up date stands outside the encrypted part as well, so it is written after the
        // change above to keep both copies equal. A patient without one gets an explicit null.
        r["nf"] = p.nextFollowUp ? fields::text(fields::isoText(*p.nextFollowUp)) : Record(nullptr);
        r["d"] = vaultEncrypt(key, QString::fromStdString(p.toMap().dump())).toStdString();
        batch.emplace_back(p.id, r);
    }
    BoxStore::openBox(kPatientsBox)->putAll(batch);
    BoxStore::openBox(kPatientVisitsBox);
    // The records went straight into the box, past the repository, so whatever it cached earlier
    // has to be dropped by hand.
    PatientRepository::clearCache();
    {
        PatientListScreen screen;
        const QStringList word = {QStringLiteral("a"),  QStringLiteral("ay"), QStringLiteral("ayş"),
                                  QStringLiteral("ay"), QStringLiteral("a"),  QString()};
        // The field is found by its object name; if the screen renames it, findChild gives null
        // and typeInto would dereference that.
        typeInto(state, &screen, screen.findChild<QLineEdit*>(QStringLiteral("patient-search")), word);
    }
    PatientRepository::clearCache();
    PatientSession::lock();
    bench::closeAllBoxes();
}
BENCHMARK(BM_PatientListKeystroke)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CheapestDepotsKeystroke(benchmark::State& state)
{
    QTemporaryDir dir;
    BoxStore::init(dir.path());
    BoxStore::openBox(kPharmacyDataBox);
    const QDateTime first = QDate(2025, 1, 1).startOfDay();
    const QStringList depots{QStringLiteral("Selçuk"), QStringLiteral("Alliance"), QStringLiteral("Nevzat"),
                             QStringLiteral("Hedef")};
    ParsedPharmacyFile file;
    file.kind = PharmacyDataKind::purchases;
    // Four rows share a name and barcode and so describe one product, bought from four depots a
    // week apart; 5,000 products make 20,000 rows.
    for (int i = 0, n = records(); i < n; ++i) {
        for (int k = 0; k < 4; ++k) {
            PurchaseRow r;
            r.depot = depots[k];
            r.invoiceDate = first.addDays(i % 300 + 7 * k);
            r.invoiceNo = QStringLiteral("F%1-%2").arg(i).arg(k);
            r.name = QString::fromUtf8(kNames[i % 10]) + QStringLiteral(" ÜRÜN %1").arg(i);
            r.barcode = QStringLiteral("869%1").arg(i, 10, 10, QLatin1Char('0'));
            r.units = 10;
            r.freeUnits = k % 2;
            r.labelPrice = 100;
            // The lowest amount changes depot where the remainder wraps: i = 0 gives 60, 61, 62,
            // 63, lowest at the first depot, but i = 18 gives 78, 79, 60, 61, lowest at the third.
            r.amount = 60 + (i + k) % 20;
            file.purchases.push_back(r);
        }
    }
    PharmacyDataRepository().save(file, QStringLiteral("alislar.xlsx"), std::nullopt, std::nullopt);
    {
        AlislarimdaEnUcuzScreen screen;
        typeInto(state, &screen, screen.searchField(), kWord);
    }
    bench::closeAllBoxes();
}
BENCHMARK(BM_CheapestDepotsKeystroke)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
