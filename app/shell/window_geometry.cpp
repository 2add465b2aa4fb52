/*
 * Fits windows onto a screen with one shared rule, fitRect, used at two moments. Before showing,
 * it is applied to the client area, as the frame is not known yet; after showing, it is applied to
 * the frame with its decorations. Both pick the screen from the window's current position and
 * leave a maximised or full-screen window alone.
 */
#include "shell/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace rudo {
namespace {

// The screen under the window's centre, else the primary screen.
QScreen* screenOf(const QWidget* window)
{
    if (QScreen* screen = QGuiApplication::screenAt(window->geometry().center()))
        return screen;
    // Null when there is no screen at all; both callers check for it.
    return QGuiApplication::primaryScreen();
}

bool fillsScreen(const QWidget* window) { return window->isMaximized() || window->isFullScreen(); }

} // namespace

QRect fitRect(const QRect& rect, const QRect& available)
{
    if (!available.isValid())
        return rect;
    // The size is bounded first, so that the upper limits below cannot fall under the lower ones,
    // which std::clamp requires.
    const QSize size = rect.size().boundedTo(available.size());
    // QRect::right() is left + width - 1, hence the + 1. On an area 1920 wide starting at 0, a
    // 1280 wide rectangle at x 1800 moves to 1919 - 1280 + 1 = 640.
    const int x = std::clamp(rect.x(), available.left(), available.right() - size.width() + 1);
    const int y = std::clamp(rect.y(), available.top(), available.bottom() - size.height() + 1);
    return {QPoint(x, y), size};
}

void placeMainWindow(QWidget* window, const QByteArray& savedGeometry)
{
    // Restoring comes before the screen lookup, which reads the position it sets. Empty or refused
    // data leads to the default size.
    const bool restored = !savedGeometry.isEmpty() && window->restoreGeometry(savedGeometry);
    QScreen* screen = screenOf(window);
    if (!screen) {
        if (!restored)
            window->resize(kMainWindowSize);
        return;
    }
    const QRect available = screen->availableGeometry();
    if (restored) {
        if (!fillsScreen(window))
            window->setGeometry(fitRect(window->geometry(), available));
        return;
    }
    QRect rect(QPoint(), kMainWindowSize.boundedTo(available.size()));
    rect.moveCenter(available.center());
    window->setGeometry(fitRect(rect, available));
}

void keepOnScreen(QWidget* window)
{
    if (!window || !window->isVisible() || fillsScreen(window))
        return;
    QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QRect fitted = fitRect(frame, screen->availableGeometry());
    if (fitted == frame)
        return;
    // The frame adds the decorations around the client area: shrink the client
    // area by what the frame overflows, then move the frame into place.
    window->resize(window->size() - (frame.size() - fitted.size()));
    // move() places the frame's corner, while resize() above sets the client area.
    window->move(fitted.topLeft());
}

} // namespace rudo
