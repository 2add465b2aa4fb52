// A start while RUDO is already open on the same data folder: it asks the open
// RUDO to bring its window forward, says in a small window of its own (never
// the start-up failure window) and in the log that RUDO is already open, and
// runs nothing of the start-up sequence.
#include "startup_test_support.h"

#include "shell/already_open_screen.h"
#include "shell/root_view.h"
#include "shell/single_instance.h"
#include "system/system_boxes.h"

#include <QDir>
#include <QLocalServer>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

using namespace rudo;

namespace {

using AlreadyOpenStartTest = test::StartupTest;

QStringList g_logged;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message) { g_logged << message; }

// The lines the start wrote to the log.
QStringList loggedWhile(const std::function<void()>& run)
{
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    run();
    qInstallMessageHandler(previous);
    return g_logged;
}

} // namespace

TEST_F(AlreadyOpenStartTest, AStartWhileRudoIsOpenBringsItsWindowForwardAndSaysSo)
{
    QMainWindow open;
    open.resize(1000, 720);
    open.show();
    test::runTask(runApplication(&open));
    ASSERT_EQ(startupState(), StartupState::Succeeded);
    QWidget* openApp = open.centralWidget();
    open.showMinimized();

    QMainWindow second;
    second.resize(1000, 720);
    second.show();
    const QStringList logged = loggedWhile([&] { test::runTask(runApplication(&second)); });

    EXPECT_EQ(startupState(), StartupState::AlreadyOpen);
    auto* screen = qobject_cast<AlreadyOpenScreen*>(second.centralWidget());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->heading(), QStringLiteral("RUDO zaten açık"));
    EXPECT_EQ(screen->text(), QStringLiteral("Açık olan RUDO penceresi öne getirildi. Çalışmanıza o pencereden "
                                             "devam edebilirsiniz."));
    EXPECT_TRUE(logged.contains(QStringLiteral("RUDO zaten açık: ") + screen->text()))
        << logged.join('\n').toStdString();
    // The open window came forward and kept what it showed.
    EXPECT_FALSE(open.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(open.centralWidget(), openApp);
    // A small window above the others, not the application's.
    EXPECT_LT(second.width(), 700);
    EXPECT_TRUE(second.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(test::waitFor([&] { return second.isVisible(); }));
    test::saveScreenshot(&second, QStringLiteral("already_open"));

    screen->closeButton()->click();
    EXPECT_FALSE(second.isVisible());
}

TEST_F(AlreadyOpenStartTest, WhenTheOpenRudoDoesNotAnswerTheStartStillTouchesNothingAndSaysRudoIsOpen)
{
    // A RUDO that holds the folder and is too busy to answer.
    QLocalServer busy;
    busy.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    ASSERT_TRUE(busy.listen(instanceServerName(test::documentsDir())));
    const QStringList before = QDir(test::documentsDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QMainWindow second;
    second.resize(1000, 720);
    second.show();
    const QStringList logged = loggedWhile([&] { test::runTask(runApplication(&second)); });

    EXPECT_EQ(startupState(), StartupState::AlreadyOpen);
    auto* screen = qobject_cast<AlreadyOpenScreen*>(second.centralWidget());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->text(),
              QStringLiteral("Açık olan RUDO penceresi şu an yanıt vermiyor; görev çubuğundan ona geçebilirsiniz."));
    EXPECT_TRUE(logged.contains(QStringLiteral("RUDO zaten açık: ") + screen->text()))
        << logged.join('\n').toStdString();
    EXPECT_FALSE(BoxStore::isBoxOpen(kSettingsBox));
    EXPECT_EQ(QDir(test::documentsDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    test::saveScreenshot(&second, QStringLiteral("already_open_no_answer"));
}

// The name a start takes is the folder's, not only its path's: another folder
// at the same path (a sandbox or container with a home of its own, which
// shares the socket namespace) is not taken for the open one.
TEST(InstanceServerNameTest, AnotherFolderAtTheSamePathHasAnotherName)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath(QStringLiteral("RUDO"));
    ASSERT_TRUE(QDir().mkpath(path));
    const QString first = instanceServerName(path);
    EXPECT_EQ(instanceServerName(path), first);
    EXPECT_EQ(instanceServerName(path + QStringLiteral("/")), first);
    ASSERT_TRUE(QDir().rename(path, root.filePath(QStringLiteral("eski"))));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_NE(instanceServerName(path), first);
}
