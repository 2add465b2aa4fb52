// The menu screen of a big menu: 5,000 content items and 200 child menus.
// Build the screen, show it and draw it, scroll to the end and draw it again;
// against the same steps for a plain QListWidget filled with the same 5,200
// titles in the same run.
#include "bench_support.h"
#include "core/app_paths.h"
#include "home/menu_screen.h"
#include "reference/code_list_store.h"
#include "reference/content_item.h"
#include "reference/content_store.h"
#include "reference/menu_node.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "reference/ui/menu_list_view.h"
#include "reference_bench_support.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <QApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace rudo;
using rudo::bench::openReferenceBoxes;
using rudo::bench::releaseReferenceStores;
using rudo::bench::run;

namespace {

const int kItems = bench::scaled(5000);
const int kChildMenus = bench::scaled(200);
constexpr int kWidth = 800;
constexpr int kHeight = 720;
const QString kMenuId = QStringLiteral("kardiyoloji");
const QString kMenuTitle = QStringLiteral("Kardiyoloji");

// Titles as the reference holds them: plain notes, code titles and links.
QString itemTitle(int i)
{
    // The number in the code is i % 100 padded to two digits, while the full index ends the title:
    // item 104 gives C09AA04 and ends in 104, so titles stay distinct when codes repeat.
    switch (i % 4) {
    case 0:
        return QStringLiteral("C09AA%1 - Ramipril ve benzeri ACE inhibitörleri %2")
            .arg(i % 100, 2, 10, QLatin1Char('0'))
            .arg(i);
    case 1:
        return QStringLiteral("Kalp yetmezliğinde ilaç seçimi ve doz ayarlaması, not %1").arg(i);
    case 2:
        return QStringLiteral("Hipertansiyon kılavuzu özeti %1").arg(i);
    default:
        return QStringLiteral("Antikoagülan tedavide etkileşimler %1").arg(i);
    }
}

// The reference boxes with one big menu, released into their caches once.
class Fixture {
public:
    static Fixture& instance()
    {
        // Created at the first call and shared by both benchmarks, so filling the boxes happens
        // once and outside the timed loops.
        static Fixture f;
        return f;
    }
    const QStringList& titles() const { return m_titles; }

private:
    Fixture()
    {
        [[maybe_unused]] const auto [menus, items, codes] = openReferenceBoxes(m_dir.path());

        MenuNode root;
        root.id = kMenuId;
        root.title = kMenuTitle;
        menus->put(root.id, root.toMap());
        std::vector<std::pair<BoxKey, Record>> batch;
        for (int i = 0; i < kItems; ++i) {
            ContentItem c;
            c.id = QStringLiteral("icerik-%1").arg(i, 5, 10, QLatin1Char('0'));
            c.menuNodeId = kMenuId;
            // One item in ten is a link, those whose index ends in 9: 500 of the 5,000 at full
            // scale. The type decides below whether a url or a note text is filled in.
            c.type = i % 10 == 9 ? ContentType::link : ContentType::note;
            c.title = itemTitle(i);
            c.sortOrder = i;
            c.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
            if (c.type == ContentType::link)
                c.linkUrl = QStringLiteral("https://ornek.org/kilavuz/%1").arg(i);
            else
                c.noteText = QStringLiteral("Not metni %1").arg(i);
            // Titles are gathered alongside the records, here and in the child menu loop, so the
            // baseline list gets the same texts as the menu screen.
            m_titles << c.title;
            batch.emplace_back(c.id, c.toMap());
        }
        items->putAll(batch);
        // The vector is reused for the child menus, which go into another box; without the clear
        // the content items would be written there too.
        batch.clear();
        for (int i = 0; i < kChildMenus; ++i) {
            MenuNode n;
            n.id = QStringLiteral("alt-%1").arg(i, 3, 10, QLatin1Char('0'));
            n.title = QStringLiteral("Alt başlık %1: ilaç grupları").arg(i);
            n.parentId = kMenuId;
            n.sortOrder = i;
            m_titles << n.title;
            batch.emplace_back(n.id, n.toMap());
        }
        menus->putAll(batch);
        // This comes after both batches are stored, so the stores are released with the complete
        // menu in the boxes.
        run(releaseReferenceStores());
    }

    // The boxes live in this directory, so it must last as long as the fixture; as a member of the
    // static instance it stays until the process ends.
    QTemporaryDir m_dir;
    QStringList m_titles;
};

// Shows the widget, draws it, scrolls the list to its end and draws again.
void showScrollAndGrab(QWidget& widget, QAbstractScrollArea& list)
{
    widget.resize(kWidth, kHeight);
    widget.show();
    // Handling the pending events lets the layout settle before the scroll range is read below. A
    // maximum taken before that could be too small, and the second picture would not show the end
    // of the list.
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(widget.grab());
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(widget.grab());
}

void BM_MenuScreen(benchmark::State& state)
{
    Fixture::instance();
    for (auto _ : state) {
        // Constructed and destroyed inside the loop, so each iteration pays for building the
        // screen and for tearing it down.
        MenuScreen screen(kMenuId, kMenuTitle);
        showScrollAndGrab(screen, *screen.listView());
        // Guards against a fast figure from an incomplete list: at full scale the model must hold
        // 5,000 items, 200 child menus and two further rows, 5,202 in all.
        if (screen.listView()->model()->rowCount() != kItems + kChildMenus + 2)
            state.SkipWithError("the menu is not listed whole");
    }
}
BENCHMARK(BM_MenuScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ListWidgetBaseline(benchmark::State& state)
{
    const QStringList& titles = Fixture::instance().titles();
    for (auto _ : state) {
        QListWidget list;
        list.addItems(titles);
        // A QListWidget is its own scroll area, so it is passed as both arguments and goes through
        // the same steps as the screen.
        showScrollAndGrab(list, list);
    }
}
// The same fixed count as for the menu screen, so both medians or means rest on ten rounds.
BENCHMARK(BM_ListWidgetBaseline)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
