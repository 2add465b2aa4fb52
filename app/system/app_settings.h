#pragma once
// The application-wide appearance settings: theme mode, text scale and the
// life-day banner switch, observable and stored in the settings box.
#include <QObject>
#include <QString>

namespace rudo {

enum class ThemeMode { System, Light, Dark };

// "system", "light" or "dark".
QString themeModeName(ThemeMode mode);

class AppSettings : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinTextScale = 0.85;
    static constexpr double kMaxTextScale = 1.5;

    // Created with the defaults on first use; registered with the ServiceRegistry.
    static AppSettings& instance();

    ThemeMode themeMode() const { return m_themeMode; }
    double textScale() const { return m_textScale; }
    bool showLifeDayBanner() const { return m_showLifeDayBanner; }

    // Reads the three entries of be_settings; changes nothing while it is closed.
    void load();

    // Each setter changes the value at once (listeners react before the write),
    // then stores it when be_settings is open. A failing write throws
    // StorageError; the value stays changed in memory.
    void setThemeMode(ThemeMode mode);
    // The factor is clamped to 0.85..1.5; the clamped value is set and stored.
    void setTextScale(double factor);
    void setShowLifeDayBanner(bool on);

    // Dark when the mode is dark, or when it is system and the desktop is dark.
    bool isDark() const;

signals:
    void themeModeChanged(rudo::ThemeMode mode);
    void textScaleChanged(double factor);
    void showLifeDayBannerChanged(bool on);

private:
    AppSettings() = default;
    void applyThemeMode(ThemeMode mode);
    void applyTextScale(double factor);
    void applyShowLifeDayBanner(bool on);

    ThemeMode m_themeMode = ThemeMode::System;
    double m_textScale = 1.0;
    bool m_showLifeDayBanner = true;
};

} // namespace rudo
