// The tree view of a code list: 20,000 code entries under 200 sub-menus of one
// root. Open the tree screen, expand every menu and draw it; against a plain
// QListWidget filled with the same 20,200 titles, shown and drawn, in the same
// run.
#include "bench_support.h"
#include "core/app_paths.h"
#include "reference/code_list_store.h"
#include "reference/content_store.h"
#include "reference/menu_node.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "reference/ui/tree_menu_screen.h"
#include "reference_bench_support.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <QApplication>
#include <QListView>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace rudo;
using rudo::bench::openReferenceBoxes;
using rudo::bench::releaseReferenceStores;
using rudo::bench::run;

namespace {

// These sizes fix the three-digit group number and two-digit entry number in the codes built
// below: group 7, entry 3 gives G007.03.
const int kGroups = bench::scaled(200);
constexpr int kEntriesPerGroup = 100;
constexpr int kWidth = 1000;
constexpr int kHeight = 720;
const QString kRootId = QStringLiteral("icd10");
const QString kRootTitle = QStringLiteral("ICD-10");

// The reference boxes with one code list, released into their caches once.
class Fixture {
public:
    // The function-local static is built on the first call and shared by both benchmarks, so each
    // calls this before its timed loop to keep the filling of the boxes out of the measurement.
    static Fixture& instance()
    {
        static Fixture f;
        return f;
    }
    const QStringList& titles() const { return m_titles; }

private:
    // Fills the menu and code list boxes and, in the same pass, collects the titles in the order
    // of the expanded tree: a group's title, then its entries.
    Fixture()
    {
        [[maybe_unused]] const auto [menus, contents, codes] = openReferenceBoxes(m_dir.path());

        MenuNode root;
        root.id = kRootId;
        root.title = kRootTitle;
        menus->put(root.id, root.toMap());
        std::vector<std::pair<BoxKey, Record>> menuBatch;
        std::vector<std::pair<BoxKey, Record>> codeBatch;
        for (int g = 0; g < kGroups; ++g) {
            MenuNode n;
            n.id = QStringLiteral("grup-%1").arg(g, 3, 10, QLatin1Char('0'));
            n.title = QStringLiteral("G%1 - Hastalık grubu %2").arg(g, 3, 10, QLatin1Char('0')).arg(g);
            n.parentId = kRootId;
            n.sortOrder = g;
            m_titles << n.title;
            menuBatch.emplace_back(n.id, n.toMap());
            // A flat array that alternates code and title, so 100 entries take 200 elements and
            // the order of the two push_back calls matters.
            Record entries = Record::array();
            for (int e = 0; e < kEntriesPerGroup; ++e) {
                const QString code =
                    QStringLiteral("G%1.%2").arg(g, 3, 10, QLatin1Char('0')).arg(e, 2, 10, QLatin1Char('0'));
                const QString title = code + QStringLiteral(" - Örnek tanı adı, ayrıntılı açıklama %1").arg(e);
                entries.push_back(code.toStdString());
                entries.push_back(title.toStdString());
                m_titles << title;
            }
            // The key is the sub-menu's id, which ties this list to the menu it opens under.
            codeBatch.emplace_back(n.id, entries);
        }
        menus->putAll(menuBatch);
        codes->putAll(codeBatch);
        // Comes after both putAll calls, so that the caches are filled from complete boxes.
        run(releaseReferenceStores());
    }

    QTemporaryDir m_dir;
    QStringList m_titles;
};

void BM_TreeMenuScreenExpandAll(benchmark::State& state)
{
    Fixture::instance();
    for (auto _ : state) {
        // A new screen in each pass starts with its menus closed, and its construction is part of
        // the time measured.
        TreeMenuScreen screen(kRootId, kRootTitle);
        screen.resize(kWidth, kHeight);
        screen.show();
        QCoreApplication::processEvents();
        // From the last row up, so that the rows still to open keep their place.
        for (int row = screen.model()->rowCount() - 1; row >= 0; --row)
            screen.tapRow(row);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(screen.grab());
        // The root has no row of its own: 200 groups with 100 entries each give 200 * (100 + 1) =
        // 20,200 rows, as many as the baseline list holds.
        if (screen.model()->rowCount() != kGroups * (kEntriesPerGroup + 1))
            state.SkipWithError("the tree is not expanded whole");
    }
}
BENCHMARK(BM_TreeMenuScreenExpandAll)->Unit(benchmark::kMillisecond)->Iterations(5);

// Uses the same window size, event processing and grab as the tree, so that the two times differ
// by the widget and the way its rows are filled.
void BM_TreeListWidgetBaseline(benchmark::State& state)
{
    const QStringList& titles = Fixture::instance().titles();
    for (auto _ : state) {
        QListWidget list;
        list.addItems(titles);
        list.resize(kWidth, kHeight);
        list.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(list.grab());
    }
}
BENCHMARK(BM_TreeListWidgetBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
