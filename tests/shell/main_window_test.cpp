// The host's main window: its geometry across runs, the platform services set
// up before the application starts, and quitting with the last window.
#include "common/sync_recorder.h"
#include "core/app_paths.h"
#include "core/platform_services.h"
#include "shell/already_open_screen.h"
#include "shell/app_entry.h"
#include "shell/main_window.h"
#include "shell/rudo_app.h"
#include "shell/single_instance.h"
#include "startup_test_support.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLocalServer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

using namespace rudo;

namespace {

// Checks how MainWindow takes its geometry from the QSettings key window/geometry, keeps it
// through start() and writes it on close, and what start() sets up before it hands the window to
// its callback. The tests share that key, so a geometry has to be stored before a window is
// constructed: its size and place are compared straight after construction. Expected places are
// worked out from the primary screen's free area, so they follow the screen the tests run on.
class MainWindowTest : public test::StartupTest {
protected:
    void SetUp() override
    {
        // The window's settings in a folder of this test's own.
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Set before the first QSettings of the test, which on Unix takes its user folder from
        // this variable.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(test::tempDir() + QStringLiteral("/config")));
        QSettings().remove(QStringLiteral("window/geometry"));
    }
    void TearDown() override
    {
        // Removed while the variable still names the test's folder; after the next line the key
        // would be looked up in the restored one.
        QSettings().remove(QStringLiteral("window/geometry"));
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        test::StartupTest::TearDown();
    }

    static QRect freeArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Stores the geometry a window of that place and size saves on close.
    static void storeGeometry(const QRect& geometry)
    {
        // A plain QMainWindow gives bytes in the form restoreGeometry() reads, without running any
        // of MainWindow's own closing code.
        QMainWindow window;
        window.setGeometry(geometry);
        QSettings().setValue(QStringLiteral("window/geometry"), window.saveGeometry());
    }

private:
    QByteArray m_oldConfig;
};

TEST_F(MainWindowTest, TheStoredGeometryHoldsThroughStartUpAndTheFirstScreen)
{
    // 1100x760 at (40, 30), or as much of it as the test screen has room for.
    const QRect free = freeArea();
    // On a free area of 1920x1080 the size stays 1100x760. On 800x600 it becomes 720x540, which
    // ends at (760, 570) and so leaves the same margins of 40 and 30 on the far sides.
    const QRect stored(free.topLeft() + QPoint(40, 30), QSize(1100, 760).boundedTo(free.size() - QSize(80, 60)));
    storeGeometry(stored);
    MainWindow window;
    EXPECT_EQ(window.geometry(), stored);
    window.start(startApp);
    window.show();
    ASSERT_EQ(test::waitForStartup(), StartupState::Succeeded);
    // The root is awaited apart from the state, so the geometry below is judged with RudoApp in
    // the window and not an earlier screen.
    ASSERT_TRUE(test::waitFor([&] { return qobject_cast<RudoApp*>(window.centralWidget()) != nullptr; }));
    // Lets late layout and resize events arrive; without this a change of geometry just after the
    // first screen would go unseen.
    test::processEventsFor(50);
    EXPECT_EQ(window.geometry(), stored);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("RUDO"));
}

TEST_F(MainWindowTest, WithoutAUsableStoredGeometryTheDefaultSizeIsCentredOnThePrimaryScreen)
{
    const QRect free = freeArea();
    const QSize expected = MainWindow::kDefaultSize.boundedTo(free.size());
    for (const QByteArray& stored : {QByteArray(), QByteArray("bozuk veri"), QByteArray::fromHex("01d9d0cb0003")}) {
        SCOPED_TRACE(stored.toHex().toStdString());
        // An empty array stands for a missing key, which is a different case from a key that holds
        // an empty value.
        if (stored.isEmpty())
            QSettings().remove(QStringLiteral("window/geometry"));
        else
            QSettings().setValue(QStringLiteral("window/geometry"), stored);
        MainWindow window;
        EXPECT_EQ(window.size(), expected);
        EXPECT_TRUE(free.contains(window.geometry()));
        // Whole pixels allow a difference of one on each axis. An 800 wide window at 100 in a 1001
        // wide area has its centre at 499, the area at 500.
        EXPECT_LE((window.geometry().center() - free.center()).manhattanLength(), 2);
    }
    // A stored window larger than the screen is shrunk onto it.
    storeGeometry(QRect(free.topLeft(), free.size() + QSize(600, 400)));
    MainWindow large;
    EXPECT_TRUE(free.contains(large.geometry()));
}

TEST_F(MainWindowTest, PlatformServicesAreSetUpInOrderBeforeTheApplicationStarts)
{
    // Differs in place and size from the geometry set in the callback, so that the comparison
    // after start() can tell the two apart.
    storeGeometry(QRect(freeArea().topLeft() + QPoint(20, 20), QSize(600, 400)));
    MainWindow window;
    const QRect before = window.geometry();
    // Qt's default is true, so it is turned off first; otherwise the check after start() would
    // pass without start() doing anything.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    std::vector<PlatformServiceEntry> seenAtStart;
    window.start([&](QMainWindow& w) {
        // Copied inside the callback, because a list read after start() could not show that the
        // services were there before the application's content.
        seenAtStart = PlatformServices::list();
        // A root that moves the window as content installing may.
        w.setCentralWidget(new QLabel(QStringLiteral("kök")));
        w.setGeometry(0, 0, 500, 300);
    });
    std::vector<PlatformService> order;
    for (const PlatformServiceEntry& entry : seenAtStart) {
        order.push_back(entry.service);
        EXPECT_FALSE(entry.backEnd.isEmpty());
    }
    // Compared as a whole list, so a missing, added or moved service fails alike.
    const std::vector<PlatformService> expected = {PlatformService::fileDialogs,    PlatformService::webView,
                                                   PlatformService::notifications,  PlatformService::secureStorage,
                                                   PlatformService::barcodeScanner, PlatformService::printing,
                                                   PlatformService::urlLauncher};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_EQ(window.geometry(), before);
    // Setting up again keeps the order and adds nothing.
    window.start([](QMainWindow&) {});
    EXPECT_EQ(PlatformServices::list(), seenAtStart);
}

TEST_F(MainWindowTest, ClosingTheLastWindowQuitsWithStatusZeroAndStoresItsGeometry)
{
    MainWindow window;
    window.start([](QMainWindow& w) { w.setCentralWidget(new QLabel(QStringLiteral("kök"))); });
    window.show();
    window.setGeometry(QRect(freeArea().topLeft() + QPoint(30, 40), QSize(640, 480)));
    ASSERT_TRUE(test::waitFor([&] { return window.isVisible(); }));
    // The spy has to exist before the loop runs, as it counts only signals sent after its
    // construction.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    // The zero timer fires once exec() runs the loop. Closing directly here would ask for the quit
    // before there is a loop to leave, and exec() would not return.
    QTimer::singleShot(0, &window, &QWidget::close);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(lastClosed.count(), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(QSettings().value(QStringLiteral("window/geometry")).toByteArray(), window.saveGeometry());
    // Constructed after the close, so it reads what the first window stored.
    MainWindow next;
    EXPECT_EQ(next.geometry(), window.geometry());
    // Closed where it opened: the stored geometry is not written again.
    next.show();
    ASSERT_TRUE(test::waitFor([&] { return next.isVisible(); }));
    test::SyncRecorder recorder;
    EXPECT_EQ(recorder.during([&] { next.close(); }), QStringList());
    EXPECT_EQ(QSettings().value(QStringLiteral("window/geometry")).toByteArray(), window.saveGeometry());
}

TEST_F(MainWindowTest, AStartThatFindsRudoOpenKeepsItsSmallWindowAndStoresNoGeometry)
{
    storeGeometry(QRect(freeArea().topLeft() + QPoint(30, 40), QSize(900, 600)));
    const QByteArray stored = QSettings().value(QStringLiteral("window/geometry")).toByteArray();
    // A RUDO that holds the data folder and does not answer.
    QLocalServer open;
    // The options take effect when listen() binds, so they are set first.
    open.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    // The name is derived from the documents folder, the one this test's start uses too, so the
    // start finds it taken.
    ASSERT_TRUE(open.listen(instanceServerName(AppPaths::documentsDir())));

    MainWindow window;
    window.start(startApp);
    window.show();
    EXPECT_EQ(startupState(), StartupState::AlreadyOpen);
    // The stored window is 900 wide, so a width below 600 shows that its size was not kept for
    // this screen.
    EXPECT_LT(window.width(), 600);
    auto* screen = qobject_cast<AlreadyOpenScreen*>(window.centralWidget());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return screen->text() == alreadyOpenText(false); }));
    window.close();
    // Byte for byte the value from before the start: storing the small window on close would have
    // replaced the 900x600 one.
    EXPECT_EQ(QSettings().value(QStringLiteral("window/geometry")).toByteArray(), stored);
}

} // namespace
