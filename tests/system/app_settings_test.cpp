/*
 * Checks how AppSettings turns records of the settings box into a theme mode, a text scale and a
 * banner flag, and how its setters write them back. SetUp prepares the box store and TearDown
 * closes it, but neither opens the settings box, so a test that needs stored values opens it
 * first. The settings object is reached through instance() and outlives a single load, which is
 * why the table test resets its registry entry before each load. The last test leaves storage
 * aside and changes the application palette instead.
 */
#include "common/test_support.h"
#include "core/service_registry.h"
#include "storage/box.h"
#include "system/app_settings.h"
#include "system/system_boxes.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

using namespace rudo;

namespace {
class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { BoxStore::init(test::documentsDir()); }
    void TearDown() override { BoxStore::closeAll(); }
};
} // namespace

TEST_F(AppSettingsTest, LoadReadsStoredValuesLeniently)
{
    struct Case {
        Record theme, scale, banner;
        ThemeMode expectedTheme;
        double expectedScale;
        bool expectedBanner;
    };
    // Scales are held between 0.85 and 1.5, so 2 gives 1.5 and 0.5 gives 0.85, while 1.15 passes
    // unchanged. The text "1.2" is not converted and gives 1.0. Theme names are case-sensitive:
    // "Dark" falls back to System. Only a stored boolean false hides the banner; null, 0 and the
    // text "false" leave it shown.
    const std::vector<Case> cases{
        {Record("dark"), Record(2), Record(false), ThemeMode::Dark, 1.5, false},
        {Record("light"), Record(0.5), Record(nullptr), ThemeMode::Light, 0.85, true},
        {Record("Dark"), Record("1.2"), Record(0), ThemeMode::System, 1.0, true},
        {Record("mavi"), Record(1.15), Record("false"), ThemeMode::System, 1.15, true},
        {Record(), Record(), Record(true), ThemeMode::System, 1.0, true},
        // A scale that is not a number (a damaged or foreign record) is no scale.
        {Record(), Record(std::numeric_limits<double>::quiet_NaN()), Record(true), ThemeMode::System, 1.0, true},
    };
    for (const Case& c : cases) {
        auto box = BoxStore::openBox(kSettingsBox);
        // Clearing matters because null themes and scales are not written below: without it, the
        // key of the previous case would still be there.
        box->clear();
        if (!c.theme.is_null())
            box->put(QStringLiteral("app_theme_mode"), c.theme);
        if (!c.scale.is_null())
            box->put(QStringLiteral("app_text_scale"), c.scale);
        // Unlike the other two, the banner is written even when null, so the second case tests a
        // stored null and not an absent key.
        box->put(QStringLiteral("app_life_day_banner"), c.banner);
        ServiceRegistry::reset(QStringLiteral("AppSettings")); // a fresh instance with the defaults
        AppSettings::instance().load();
        EXPECT_EQ(AppSettings::instance().themeMode(), c.expectedTheme) << c.theme.dump();
        EXPECT_DOUBLE_EQ(AppSettings::instance().textScale(), c.expectedScale) << c.scale.dump();
        EXPECT_EQ(AppSettings::instance().showLifeDayBanner(), c.expectedBanner) << c.banner.dump();
    }
}

TEST_F(AppSettingsTest, LoadWithoutTheSettingsBoxKeepsTheDefaults)
{
    AppSettings::instance().load();
    EXPECT_EQ(AppSettings::instance().themeMode(), ThemeMode::System);
    EXPECT_DOUBLE_EQ(AppSettings::instance().textScale(), 1.0);
    EXPECT_TRUE(AppSettings::instance().showLifeDayBanner());
    // Changes without the box last for the process only.
    AppSettings::instance().setThemeMode(ThemeMode::Dark);
    EXPECT_EQ(AppSettings::instance().themeMode(), ThemeMode::Dark);
}

TEST_F(AppSettingsTest, SettersNotifyOnRealChangesAndStoreTheValue)
{
    auto box = BoxStore::openBox(kSettingsBox);
    auto& s = AppSettings::instance();
    QSignalSpy themes(&s, &AppSettings::themeModeChanged);
    QSignalSpy scales(&s, &AppSettings::textScaleChanged);
    QSignalSpy banners(&s, &AppSettings::showLifeDayBannerChanged);

    s.setThemeMode(ThemeMode::Light);
    s.setThemeMode(ThemeMode::Light);
    EXPECT_EQ(themes.count(), 1);
    EXPECT_EQ(box->get(QStringLiteral("app_theme_mode")), Record("light"));
    s.setThemeMode(ThemeMode::System);
    EXPECT_EQ(box->get(QStringLiteral("app_theme_mode")), Record("system"));

    // 3.0 is cut to 1.5 before it is stored. Setting 1.5 afterwards is then no change, so the two
    // calls give one signal.
    s.setTextScale(3.0);
    EXPECT_DOUBLE_EQ(s.textScale(), 1.5);
    EXPECT_EQ(box->get(QStringLiteral("app_text_scale")), Record(1.5));
    s.setTextScale(1.5);
    EXPECT_EQ(scales.count(), 1);

    s.setShowLifeDayBanner(false);
    EXPECT_EQ(box->get(QStringLiteral("app_life_day_banner")), Record(false));
    EXPECT_EQ(banners.count(), 1);
}

TEST_F(AppSettingsTest, DarknessFollowsTheModeAndForSystemThePalette)
{
    auto& s = AppSettings::instance();
    s.setThemeMode(ThemeMode::Dark);
    EXPECT_TRUE(s.isDark());
    s.setThemeMode(ThemeMode::Light);
    EXPECT_FALSE(s.isDark());
    s.setThemeMode(ThemeMode::System);
    // The palette belongs to the whole application, so it is saved here and put back at the end.
    // The checks between are EXPECTs, which let the test run on to that last line even when they
    // fail.
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(s.isDark());
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QGuiApplication::setPalette(light);
    EXPECT_FALSE(s.isDark());
    QGuiApplication::setPalette(original);
}
