// The note viewer on a long regulation: 20,000 lines (about 1.5 MB) with
// article heads, clause subheadings and 2,000 note links. Open the viewer and
// draw it (index build and first paint), against QPlainTextEdit::setPlainText
// of the same text in the same font and its first paint at the same size, in
// turns within one run (counter "ratio"); and one in-note search of a
// two-letter query.
#include "bench_support.h"
#include "core/app_paths.h"
#include "notes/ui/note_view_screen.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace rudo;

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

const int kLines = bench::scaled(20000);
constexpr int kWidth = 1000;
constexpr int kHeight = 720;

class Fixture {
public:
    static Fixture& instance()
    {
        static Fixture f;
        return f;
    }
    const ContentItem& item() const { return m_item; }
    const QString& visible() const { return m_visible; }

private:
    Fixture()
    {
        AppPaths::setDocumentsDir(m_dir.path());
        BoxStore::init(m_dir.path());
        BoxStore::openBox(kSettingsBox);
        QStringList lines;
        QStringList visible;
        for (int i = 0; i < kLines; ++i) {
            QString line;
            QString shown;
            if (i % 50 == 0) {
                line = QStringLiteral("MADDE %1 – Eczanelerde uygulanacak usul ve esaslar bu maddede düzenlenmiştir.")
                           .arg(i / 50 + 1);
                shown = line;
            } else if (i % 10 == 1) {
                line = QStringLiteral("(%1) Aşağıdaki belgeler başvuru sırasında istenir:").arg(i % 9 + 1);
                shown = line;
            } else if (i % 10 == 5) {
                line = QStringLiteral(
                           "Ayrıntılar için [[bkz:SUT 4.2.%1::i:sut-%1]] maddesine ve ilgili eklere bakınız, "
                           "reçete ve rapor koşulları da orada yazılıdır.")
                           .arg(i);
                shown = QStringLiteral("Ayrıntılar için SUT 4.2.%1 maddesine ve ilgili eklere bakınız, reçete ve "
                                       "rapor koşulları da orada yazılıdır.")
                            .arg(i);
            } else {
                line = QStringLiteral("Eczacı, reçetedeki ilacı verirken kullanım şeklini açıklar; satır %1.").arg(i);
                shown = line;
            }
            lines << line;
            visible << shown;
        }
        m_item.id = QStringLiteral("uzun");
        m_item.menuNodeId = QStringLiteral("m");
        m_item.title = QStringLiteral("Uzun yönetmelik");
        m_item.noteText = lines.join(QLatin1Char('\n'));
        m_visible = visible.join(QLatin1Char('\n'));
    }

    QTemporaryDir m_dir;
    ContentItem m_item;
    QString m_visible;
};

// Opening the viewer and its first paint of the window.
double openViewer(const ContentItem& item)
{
    const auto t0 = Clock::now();
    NoteViewScreen screen(item);
    screen.resize(kWidth, kHeight);
    screen.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(screen.grab());
    return msSince(t0);
}

// The plain text view of the same visible text in the viewer's body font at
// the same size: setPlainText and the first paint.
double openPlainText(const QString& visible)
{
    const auto t0 = Clock::now();
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    TextScale::setFont(&edit, TextScale::kBodySize);
    edit.setPlainText(visible);
    edit.resize(kWidth, kHeight);
    edit.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(edit.grab());
    return msSince(t0);
}

// The viewer and the plain text view take turns in every round, so both see
// the same load; the ratio of their medians is the figure to watch.
void BM_NoteViewOpenAndPaint(benchmark::State& state)
{
    const Fixture& f = Fixture::instance();
    // One untimed round of each: fonts, icons and styles load once per process.
    openViewer(f.item());
    openPlainText(f.visible());
    std::vector<double> viewer, plain;
    for (auto _ : state) {
        viewer.push_back(openViewer(f.item()));
        plain.push_back(openPlainText(f.visible()));
    }
    state.counters["viewer_ms"] = median(viewer);
    state.counters["plain_text_ms"] = median(plain);
    state.counters["ratio"] = median(viewer) / median(plain);
    state.counters["utf8_bytes"] = double(f.item().noteText->toUtf8().size());
}
BENCHMARK(BM_NoteViewOpenAndPaint)->Unit(benchmark::kMillisecond)->Iterations(9);

// One search of "ec" (tens of thousands of hits) and the repaint of its marks.
// The first search of a screen also lowers the note's text (counter
// "first_ms"); "later_ms" is the median of the searches after it.
void BM_NoteViewSearchTwoLetters(benchmark::State& state)
{
    const Fixture& f = Fixture::instance();
    NoteViewScreen screen(f.item());
    screen.resize(kWidth, kHeight);
    screen.show();
    QCoreApplication::processEvents();
    screen.toggleSearch();
    std::size_t hits = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        screen.searchField()->setText(QStringLiteral("ec"));
        screen.runSearch();
        benchmark::DoNotOptimize(screen.grab());
        times.push_back(msSince(t0));
        hits = screen.matches().size();
        state.PauseTiming();
        screen.searchField()->clear();
        screen.runSearch();
        state.ResumeTiming();
    }
    state.counters["hits"] = double(hits);
    state.counters["first_ms"] = times.front();
    state.counters["later_ms"] = median(std::vector<double>(times.begin() + 1, times.end()));
}
BENCHMARK(BM_NoteViewSearchTwoLetters)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
