#pragma once
// Where the main window opens: 1280 × 820 centred when the screen has room,
// else as large as the screen's available area (without panels and docks); a
// frame restored from the last run is moved, and shrunk if need be, until it
// lies wholly on the available area of its screen.
#include <QByteArray>
#include <QRect>
#include <QSize>

class QWidget;

namespace rudo {

inline constexpr QSize kMainWindowSize{1280, 820};

// The rectangle moved (and shrunk where it is larger) to lie inside `available`.
QRect fitRect(const QRect& rect, const QRect& available);

// Sizes and places a top-level window before it is shown: the saved geometry
// when there is one that restores, kept on its screen; else the default size,
// bounded by the screen and centred on it.
void placeMainWindow(QWidget* window, const QByteArray& savedGeometry);

// Once shown (the window manager's frame is known then): moves and shrinks the
// window until its frame lies on the available area. Nothing for a maximised
// or full-screen window.
void keepOnScreen(QWidget* window);

} // namespace rudo
