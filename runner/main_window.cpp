/*
 * Restores the main window's frame from the settings when it is built, corrects it once after the
 * first show and saves it again on close.
 */
#include "main_window.h"

#include "shell/window_geometry.h"

#include <QCloseEvent>
#include <QSettings>
#include <QTimer>

MainWindow::MainWindow()
{
    QSettings settings;
    rudo::placeMainWindow(this, settings.value(QStringLiteral("window/geometry")).toByteArray());
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A later show leaves the window where the user put it.
    if (m_placed)
        return;
    m_placed = true;
    // The window manager's frame is known once the window is mapped.
    QTimer::singleShot(0, this, [this] { rudo::keepOnScreen(this); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QSettings settings;
    settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
    QMainWindow::closeEvent(event);
}
