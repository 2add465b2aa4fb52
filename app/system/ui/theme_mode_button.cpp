/*
 * Shows one icon box and turns its tap into a write of the opposite theme mode. The tap handler
 * does not redraw anything itself: the settings' change signal runs the refresh, so the icon also
 * follows a mode changed elsewhere.
 */
#include "system/ui/theme_mode_button.h"

#include "system/app_settings.h"
#include "widgets/header_icon_box.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"

#include <QHBoxLayout>
#include <QLabel>

namespace rudo {
namespace {
const QColor kThemeTileIcon(0x14, 0x18, 0x1E);
constexpr int kThemeIconSize = 18;
} // namespace

ThemeModeButton::ThemeModeButton(QWidget* parent)
    : QWidget(parent), m_box(new HeaderIconBox(
                           nullptr, {}, [this] { toggle(); }, std::nullopt, this))
{
    setObjectName(QStringLiteral("themeModeButton"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&AppSettings::instance(), &AppSettings::themeModeChanged, this, &ThemeModeButton::refresh);
    // The signal reports later changes only, so the first icon and tooltip are set here.
    refresh();
}

void ThemeModeButton::refresh()
{
    // The icon and tooltip name the mode a tap leads to, so a dark view gets light_mode and the
    // day text.
    m_sun = AppSettings::instance().isDark();
    const QString tooltip = m_sun ? QStringLiteral("Gündüz moduna geç") : QStringLiteral("Gece moduna geç");
    m_box->setToolTip(tooltip);
    m_box->setAccessibleName(tooltip);
    m_box->setChild(MaterialIcons::label(m_sun ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"),
                                         kThemeIconSize, kThemeTileIcon));
}

void ThemeModeButton::toggle()
{
    const ThemeMode next = AppSettings::instance().isDark() ? ThemeMode::Light : ThemeMode::Dark;
    guardedWriteSync(this, [next] { AppSettings::instance().setThemeMode(next); });
}

} // namespace rudo
