// Memory kept by opening and closing screens. The program is started offscreen
// as the host starts it (the start-up sequence, the root view, the home screen
// of the logged-in owner) in a fresh store, with the network cut off: every request goes
// to a proxy that refuses it, so the screens' feeds fail at once and the
// figures do not depend on the net. Each benchmark opens one screen from the
// home screen as the user does (a tap on its card pushes it on the navigation
// stack, the back step pops it) a warm-up number of times, then kOpenings times
// more (times the size factor). The heap in use (mallinfo2: every arena,
// mmapped blocks included) once the pages are gone, against before, gives the
// bytes kept per opening; the growth of the resident set (which also covers the
// box engine's large arrays, mapped outside the heap) is reported beside it.
#include "bench_support.h"

#include "accounts/auth_controller.h"
#include "accounts/user_repository.h"
#include "calculators/ui/hesaplamalar_screen.h"
#include "central/ui/gundem_screen.h"
#include "core/app_paths.h"
#include "core/background_tasks.h"
#include "core/secure_store.h"
#include "core/service_registry.h"
#include "drugs/recall_watcher.h"
#include "home/home_menu_grid.h"
#include "home/menu_screen.h"
#include "shell/root_view.h"
#include "shell/rudo_app.h"
#include "shell/startup.h"
#include "system/disclaimer.h"
#include "widgets/list_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QNetworkProxy>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <functional>
#include <stdexcept>

using namespace rudo;

namespace {

constexpr int kWarmup = 30;
constexpr int kOpenings = 150; // a visit of the calculator opens the hub and one calculator
constexpr int kLookMs = 30;    // how long a screen stays open

// Spins the event loop (deferred deletions included) for about ms milliseconds.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
}

// Spins the event loop until the condition holds; throws after 10 s.
void waitUntil(const std::function<bool()>& condition, const char* what)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 10000)
            throw std::runtime_error(std::string("timed out waiting for ") + what);
        spin(2);
    }
}

// Lets every started job end: background threads, queued completions and
// deferred deletions.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        spin(25);
    }
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// A left press and release in the middle of the widget: a tap.
void tap(QWidget* widget)
{
    if (!widget)
        throw std::runtime_error("nothing to tap");
    const QPointF local = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The program in a fresh store, started as the host starts it, showing the
// owner's home screen in a window of the host's size.
class Program {
public:
    Program()
    {
        // A benchmark before this one in the same run may have left services and stores.
        resetGlobals();
        const QString root = m_dir.path();
        AppPaths::setDocumentsDir(root + QStringLiteral("/documents"));
        AppPaths::setSupportDir(root + QStringLiteral("/support"));
        AppPaths::setTempDir(root + QStringLiteral("/tmp"));
        AppPaths::setCacheDir(root + QStringLiteral("/cache"));
        SecureStore::setInstance(std::make_unique<MemorySecureStore>());
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1));
        m_window.resize(1280, 820);
        m_window.show();
        // Start-up shows the data-pack installer in the window when the
        // built-in pack is due, and goes on once it has installed it.
        QString failure;
        bench::run(start([this](QWidget* screen) { m_window.setCentralWidget(screen); }, &failure));
        if (!failure.isEmpty())
            throw std::runtime_error("start-up failed: " + failure.toStdString());
        m_window.setCentralWidget(buildRootView());
        waitUntil([this] { return home() && !toolCards().empty(); }, "the home screen");
        settle();
    }

    ~Program()
    {
        delete m_window.takeCentralWidget();
        settle();
        QNetworkProxy::setApplicationProxy(QNetworkProxy());
        resetGlobals();
        AppPaths::resetOverrides();
    }

    RudoApp* shell() const { return qobject_cast<RudoApp*>(m_window.centralWidget()); }
    MenuScreen* home() const { return qobject_cast<MenuScreen*>(shell()->root()->currentScreen()); }
    std::vector<HomeToolCard*> toolCards() const
    {
        MenuScreen* screen = home();
        if (!screen)
            return {};
        const auto grids = screen->findChildren<HomeMenuGrid*>();
        return grids.isEmpty() ? std::vector<HomeToolCard*>() : grids.first()->toolCards();
    }

    // Taps the home card of a tool.
    void openTool(const QString& title)
    {
        for (HomeToolCard* card : toolCards())
            if (card->title() == title) {
                tap(card);
                return;
            }
        throw std::runtime_error("no home card " + title.toStdString());
    }

    // Taps the home card of a reference menu.
    void openMenu(const QString& title)
    {
        for (HomeMenuCard* card : home()->findChildren<HomeMenuCard*>())
            if (card->node().title == title) {
                tap(card);
                return;
            }
        throw std::runtime_error("no menu card " + title.toStdString());
    }

    // Taps a tile of the home header, e.g. "settings" (the header row is drawn
    // through a graphics view, so its tiles are not children of the screen).
    void openHeaderTile(const QString& glyph)
    {
        const QString name = QStringLiteral("tile-") + glyph;
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == name && widget->isVisible()) {
                tap(widget);
                return;
            }
        throw std::runtime_error("no header tile " + glyph.toStdString());
    }

    template <typename Page>
    Page* top() const
    {
        auto* page = qobject_cast<Page*>(shell()->currentPage());
        if (!page)
            throw std::runtime_error("the expected page is not on top");
        return page;
    }

    // One visit: `open` pushes the screen (and may go deeper), the screen stays
    // open a moment, then every page is left with the back step and is gone;
    // `after` puts the home screen back as it was.
    void visit(const std::function<void(Program&)>& open, const std::function<void(Program&)>& after)
    {
        open(*this);
        if (!shell()->canPop())
            throw std::runtime_error("nothing was opened");
        QPointer<QWidget> first = shell()->currentPage();
        spin(kLookMs);
        while (shell()->canPop()) {
            if (shell()->depth() == 2)
                first = shell()->currentPage();
            shell()->pop();
            spin(1);
        }
        waitUntil([&] { return first.isNull(); }, "the page to go");
        if (after)
            after(*this);
        // A screen that changes what the home shows rebuilds it on return.
        waitUntil([this] { return home() && !toolCards().empty(); }, "the home screen");
    }

private:
    // The start-up sequence, then the owner's account, the accepted terms and
    // the owner logged in, so that the root view shows the owner's home screen. A failure is handed back
    // (an exception would end the task unseen and leave the wait running).
    static QCoro::Task<> start(ShowScreen show, QString* failure)
    {
        try {
            co_await Startup::run(std::move(show));
            UserRepository users;
            const std::optional<QString> refused = co_await users.createFirstOwner(QStringLiteral("eczaci"),
                                                                                   QStringLiteral("parola123"));
            if (refused) {
                *failure = *refused;
                co_return;
            }
            markDisclaimerAccepted();
            if (const std::optional<QString> denied = AuthController::instance().login(QStringLiteral("eczaci"),
                                                                                       QStringLiteral("parola123"))) {
                *failure = *denied;
                co_return;
            }
            // The recall watch's first check (20 s after start-up) is the first
            // request over TLS and loads its libraries: made now, this one-off
            // does not fall into a measurement.
            co_await RecallWatcher::instance().check();
        } catch (...) {
            *failure = exceptionText(std::current_exception());
        }
    }

    static void resetGlobals()
    {
        ServiceRegistry::resetForTests();
        bench::closeAllBoxes();
    }

    QTemporaryDir m_dir;
    QMainWindow m_window;
};

void measureScreen(benchmark::State& state, const std::function<void(Program&)>& open,
                   const std::function<void(Program&)>& after = {})
{
    try {
        Program program;
        for (auto _ : state) {
            for (int i = 0; i < kWarmup; ++i)
                program.visit(open, after);
            settle();
            const std::size_t heapBefore = heapInUse();
            const long rssBefore = residentKb();
            const auto widgetsBefore = QApplication::allWidgets().size();
            QElapsedTimer timer;
            timer.start();
            const int openings = bench::scaled(kOpenings);
            for (int i = 0; i < openings; ++i)
                program.visit(open, after);
            const double ms = double(timer.elapsed());
            settle();
            const double kept = double(heapInUse()) - double(heapBefore);
            state.counters["heap_B_per_open"] = kept / openings;
            state.counters["rss_KB_per_100"] = double(residentKb() - rssBefore) * 100 / openings;
            state.counters["ms_per_open"] = ms / openings;
            state.counters["openings"] = openings;
            // Widgets alive now that were not before: pages or parts of them
            // that outlived their pop.
            state.counters["widgets_kept"] = double(QApplication::allWidgets().size() - widgetsBefore);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void BM_ScreenMemory_Gundem(benchmark::State& state)
{
    measureScreen(state, [](Program& p) {
        p.openTool(QStringLiteral("GÜNDEM"));
        auto* gundem = p.top<GundemScreen>();
        gundem->tabBar()->setCurrentIndex(int(gundem->tabs().indexOf(GundemTab::oda)));
    });
}

void BM_ScreenMemory_SearchDrugDetail(benchmark::State& state)
{
    measureScreen(
        state,
        [](Program& p) {
            p.home()->searchField()->setText(QStringLiteral("parol"));
            ListCard* drug = nullptr;
            waitUntil(
                [&] {
                    for (ListCard* card : p.home()->findChildren<ListCard*>())
                        if (card->objectName().startsWith(QLatin1String("ilac-sonuc-8")) && card->isVisible())
                            drug = card;
                    return drug != nullptr;
                },
                "a drug in the search results");
            emit drug->tapped();
        },
        // The field emptied: the home screen comes back.
        [](Program& p) { p.home()->searchField()->clear(); });
}

void BM_ScreenMemory_InteractionChecker(benchmark::State& state)
{
    measureScreen(state, [](Program& p) { p.openTool(QStringLiteral("ETKİLEŞİM DENETLEYİCİ")); });
}

void BM_ScreenMemory_Expiry(benchmark::State& state)
{
    measureScreen(state, [](Program& p) { p.openTool(QStringLiteral("SKT / STOK TAKİBİ")); });
}

void BM_ScreenMemory_Calculator(benchmark::State& state)
{
    measureScreen(state, [](Program& p) {
        p.openTool(QStringLiteral("HESAPLAMALAR"));
        p.top<HesaplamalarScreen>()->open(4); // VKİ/BMI
    });
}

void BM_ScreenMemory_DrugDatabase(benchmark::State& state)
{
    measureScreen(state, [](Program& p) { p.openTool(QStringLiteral("İLAÇ VERİTABANI")); });
}

void BM_ScreenMemory_Events(benchmark::State& state)
{
    measureScreen(state, [](Program& p) { p.openTool(QStringLiteral("ETKİNLİK TAKVİMİ")); });
}

void BM_ScreenMemory_Settings(benchmark::State& state)
{
    measureScreen(state, [](Program& p) { p.openHeaderTile(QStringLiteral("settings")); });
}

void BM_ScreenMemory_Hukuk(benchmark::State& state)
{
    measureScreen(state, [](Program& p) { p.openMenu(QStringLiteral("HUKUK")); });
}

void BM_ScreenMemory_Pazar(benchmark::State& state)
{
    measureScreen(state, [](Program& p) { p.openTool(QStringLiteral("PAZAR")); });
}

} // namespace

BENCHMARK(BM_ScreenMemory_Gundem)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenMemory_SearchDrugDetail)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenMemory_InteractionChecker)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenMemory_Expiry)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenMemory_Calculator)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenMemory_DrugDatabase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenMemory_Events)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenMemory_Settings)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenMemory_Hukuk)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenMemory_Pazar)->Iterations(1)->Unit(benchmark::kMillisecond);
