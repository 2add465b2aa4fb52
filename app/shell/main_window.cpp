#include "shell/main_window.h"

#include "core/app_paths.h"
#include "core/durable_file.h"
#include "shell/host.h"
#include "shell/startup.h"
#include "shell/window_geometry.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>

namespace rudo {

namespace {
const QString kGeometryKey = QStringLiteral("window/geometry");
}

MainWindow::MainWindow()
{
    // Qt's restore refuses data it cannot read, but takes a cut-off record as
    // a window of no size: such a result counts as damaged too.
    const QByteArray stored = QSettings().value(kGeometryKey).toByteArray();
    if (!stored.isEmpty() && restoreGeometry(stored)) {
        const QRect restored = geometry();
        const QScreen* screen = QGuiApplication::screenAt(restored.center());
        if (screen && restored.width() >= kSmallestSize.width() && restored.height() >= kSmallestSize.height()) {
            // Shrunk to the screen's free area, and moved onto it.
            setGeometry(fitRect(restored, screen->availableGeometry()));
            return;
        }
        setWindowState(Qt::WindowNoState);
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kDefaultSize);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, kDefaultSize.boundedTo(free.size()), free));
}

void MainWindow::start(const std::function<void(QMainWindow&)>& startApplication)
{
    QGuiApplication::setQuitOnLastWindowClosed(true);
    const QRect geometry = this->geometry();
    // The data folder and the folder of the window's settings (saved at close)
    // in one pass: a first start syncs the parents they share once.
    durable::makeFolders({{AppPaths::documentsDirPath(), 0777}, {QFileInfo(QSettings().fileName()).path(), 0777}});
    // Before the application: its start-up runs at once and reaches for the keychain early.
    registerPlatformServices();
    startApplication(*this);
    // A start that found RUDO already open keeps its small message window.
    if (startupState() != StartupState::AlreadyOpen)
        setGeometry(geometry);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The small window of a start that found RUDO already open is not the
    // window's geometry.
    if (startupState() == StartupState::AlreadyOpen) {
        QMainWindow::closeEvent(event);
        return;
    }
    const QByteArray geometry = saveGeometry();
    QSettings settings;
    // Written only when it changed, then at once, and its new name made
    // durable in its folder: the file is replaced by a rename.
    if (settings.value(kGeometryKey).toByteArray() != geometry) {
        settings.setValue(kGeometryKey, geometry);
        durable::makeFolder(QFileInfo(settings.fileName()).path(), 0777);
        settings.sync();
        durable::syncParentOf(settings.fileName());
    }
    QMainWindow::closeEvent(event);
}

} // namespace rudo
