/*
 * Holds the appearance settings in memory and mirrors them to the settings box. Both load and the
 * setters go through the apply functions, which change a member and emit its signal only when the
 * value differs. The setters then write to the box if it is open; load only reads.
 */
#include "system/app_settings.h"

#include "core/service_registry.h"
#include "core/system_theme.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace rudo {
namespace {
// Changing a key makes load miss the value saved under the old one and use the default.
const QString kThemeKey = QStringLiteral("app_theme_mode");
const QString kScaleKey = QStringLiteral("app_text_scale");
const QString kBannerKey = QStringLiteral("app_life_day_banner");

std::shared_ptr<Box> settingsBox() { return BoxStore::isBoxOpen(kSettingsBox) ? BoxStore::box(kSettingsBox) : nullptr; }

// A factor that is not a number counts as the default 1.0 (clamping keeps NaN).
double clampScale(double f)
{
    return std::isnan(f) ? 1.0 : std::clamp(f, AppSettings::kMinTextScale, AppSettings::kMaxTextScale);
}
} // namespace

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

AppSettings& AppSettings::instance()
{
    static RegisteredService<AppSettings> s(QStringLiteral("AppSettings"));
    return s.get([] { return new AppSettings; });
}

void AppSettings::load()
{
    const auto box = settingsBox();
    if (!box)
        return;
    const auto theme = box->get(kThemeKey);
    // An absent, non-string or unknown entry leaves System, so load also replaces a mode set
    // earlier in memory.
    ThemeMode mode = ThemeMode::System;
    if (theme && theme->is_string()) {
        const auto text = theme->get<std::string>();
        if (text == "light")
            mode = ThemeMode::Light;
        else if (text == "dark")
            mode = ThemeMode::Dark;
    }
    applyThemeMode(mode);

    const auto scale = box->get(kScaleKey);
    // A stored 3.0 becomes 1.5; an absent or non-numeric entry gives 1.0.
    applyTextScale(scale && scale->is_number() ? clampScale(scale->get<double>()) : 1.0);

    const auto banner = box->get(kBannerKey);
    // Only a stored boolean false turns the banner off; an absent entry or one of another type
    // means on.
    applyShowLifeDayBanner(!(banner && banner->is_boolean() && !banner->get<bool>()));
}

void AppSettings::setThemeMode(ThemeMode mode)
{
    applyThemeMode(mode);
    if (auto box = settingsBox())
        box->put(kThemeKey, Record(themeModeName(mode).toStdString()));
}

void AppSettings::setTextScale(double factor)
{
    const double clamped = clampScale(factor);
    applyTextScale(clamped);
    if (auto box = settingsBox())
        box->put(kScaleKey, Record(clamped));
}

void AppSettings::setShowLifeDayBanner(bool on)
{
    applyShowLifeDayBanner(on);
    if (auto box = settingsBox())
        box->put(kBannerKey, Record(on));
}

bool AppSettings::isDark() const
{
    // In System mode the desktop is asked at each call, so the answer can change without a
    // themeModeChanged signal.
    return m_themeMode == ThemeMode::Dark || (m_themeMode == ThemeMode::System && systemPrefersDark());
}

void AppSettings::applyThemeMode(ThemeMode mode)
{
    if (mode == m_themeMode)
        return;
    m_themeMode = mode;
    emit themeModeChanged(mode);
}

void AppSettings::applyTextScale(double factor)
{
    // Exact comparison is enough because both callers pass a factor without NaN, which would
    // differ from itself and emit every time.
    if (factor == m_textScale)
        return;
    m_textScale = factor;
    emit textScaleChanged(factor);
}

void AppSettings::applyShowLifeDayBanner(bool on)
{
    if (on == m_showLifeDayBanner)
        return;
    m_showLifeDayBanner = on;
    emit showLifeDayBannerChanged(on);
}

} // namespace rudo
