/*
 * Judges whether the desktop is dark, keeping the first application palette captured for the whole
 * run and using the current one while nothing has been captured.
 */
#include "core/system_theme.h"

#include <QGuiApplication>
#include <QPalette>

#include <optional>

namespace rudo {
namespace {
std::optional<QPalette>& captured()
{
    static std::optional<QPalette> palette;
    return palette;
}
} // namespace

void captureSystemPalette()
{
    if (!captured())
        captured() = QGuiApplication::palette();
}

bool systemPrefersDark()
{
    const QPalette palette = captured() ? *captured() : QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace rudo
