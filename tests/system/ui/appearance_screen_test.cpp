// "Görünüm" and the day/night button of the header.
#include "ui/settings_ui_support.h"

#include "common/failing_box.h"
#include "system/app_settings.h"
#include "system/ui/appearance_screen.h"
#include "system/ui/settings_tiles.h"
#include "system/ui/theme_mode_button.h"
#include "widgets/header_icon_box.h"

#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace rudo;

namespace {

// A settings box that fails a single-value write with a message holding the full home directory
// path. The tests expect that path to reach the snack bar shortened to "~", which the plain
// failing box could not prove because its text has no path.
class HomePathFailingBox : public test::FailingBox {
public:
    using FailingBox::FailingBox;
    // put is the one method replaced here. A setter that stored its value through another method
    // would not raise this text, so the test using this box relies on each setting being saved
    // with put.
    void put(const BoxKey&, const Record&) override
    {
        throw StorageError(QDir::homePath() + QStringLiteral("/RUDO/be_settings.hive yazılamadı."));
    }
};

class AppearanceScreenTest : public test::SettingsUiFixture {};

// A dark desktop palette for the system mode.
struct DarkDesktop {
    // The palette in use is copied before it is replaced, because the destructor can restore only
    // what was saved here. As a scoped object it also restores the palette when an ASSERT leaves
    // the test early.
    DarkDesktop() : saved(QApplication::palette())
    {
        QPalette dark = saved;
        // Only the Window colour is darkened; the other roles keep their values. That is enough
        // for the system mode to count as dark in the theme button test.
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
        QApplication::setPalette(dark);
    }
    ~DarkDesktop() { QApplication::setPalette(saved); }
    QPalette saved;
};

} // namespace

TEST_F(AppearanceScreenTest, TheSliderRunsFrom85To150PercentInThirteenSteps)
{
    auto* screen = push(new AppearanceScreen);
    QSlider* slider = screen->slider();
    // Each position is worth 5 percent, so (150 - 85) / 5 gives 13 steps. Position 3 is 85 + 3 * 5
    // = 100 percent, the default.
    EXPECT_EQ(slider->maximum() - slider->minimum(), 13);
    EXPECT_EQ(slider->value(), 3); // 1.0
    EXPECT_EQ(screen->percentLabel()->text(), QStringLiteral("%100"));

    // Moving the slider must reach three places at once: the text on the screen, the live
    // AppSettings value and the stored record. The record holds the factor 0.85, not the
    // percentage or the slider position.
    slider->setValue(slider->minimum());
    EXPECT_EQ(screen->sliderLabel(), QStringLiteral("%85"));
    EXPECT_DOUBLE_EQ(AppSettings::instance().textScale(), 0.85);
    EXPECT_EQ(settings->get(QStringLiteral("app_text_scale")), Record(0.85));
    EXPECT_EQ(screen->percentLabel()->text(), QStringLiteral("%85"));
    slider->setValue(slider->maximum());
    EXPECT_EQ(screen->sliderLabel(), QStringLiteral("%150"));
    EXPECT_DOUBLE_EQ(AppSettings::instance().textScale(), 1.5);
    // A middle position checks the conversion away from the ends: 85 + 6 * 5 = 115 percent, factor
    // 1.15.
    slider->setValue(6);
    EXPECT_EQ(screen->sliderLabel(), QStringLiteral("%115"));
    EXPECT_DOUBLE_EQ(AppSettings::instance().textScale(), 1.15);

    // The button has to move the slider back as well as the setting, otherwise the two would
    // disagree after a reset.
    QTest::mouseClick(screen->defaultButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(AppSettings::instance().textScale(), 1.0);
    EXPECT_EQ(slider->value(), 3);
    EXPECT_EQ(screen->percentLabel()->text(), QStringLiteral("%100"));

    // A change made elsewhere moves the slider.
    AppSettings::instance().setTextScale(1.3);
    // Position 9 comes from (130 - 85) / 5. The slider was not touched, so the screen must be
    // listening to AppSettings.
    EXPECT_EQ(slider->value(), 9);
    EXPECT_EQ(screen->percentLabel()->text(), QStringLiteral("%130"));
}

TEST_F(AppearanceScreenTest, ThemeSegmentsAndTheBannerSwitchFollowAndSetTheSettings)
{
    auto* screen = push(new AppearanceScreen);
    // Segments are looked up by the integer value of ThemeMode, so the enum values and the segment
    // ids have to stay in step.
    EXPECT_TRUE(screen->themeSegment(static_cast<int>(ThemeMode::System))->isChecked());
    EXPECT_EQ(screen->themeSegment(static_cast<int>(ThemeMode::Light))->text(), QStringLiteral("Açık"));
    QTest::mouseClick(screen->themeSegment(static_cast<int>(ThemeMode::Dark)), Qt::LeftButton);
    EXPECT_EQ(AppSettings::instance().themeMode(), ThemeMode::Dark);
    // The mode is stored as a word, not as the enum number, so reordering the enum must not change
    // what is saved.
    EXPECT_EQ(settings->get(QStringLiteral("app_theme_mode")), Record("dark"));
    AppSettings::instance().setThemeMode(ThemeMode::Light);
    EXPECT_TRUE(screen->themeSegment(static_cast<int>(ThemeMode::Light))->isChecked());

    SwitchTile* banner = screen->bannerTile();
    EXPECT_EQ(banner->title(), QStringLiteral("Ana sayfada yaşam günü bandı"));
    EXPECT_TRUE(banner->toggle()->isChecked());
    // The click lands on the tile and not on its toggle. Setting, stored record and toggle must
    // all follow from it.
    QTest::mouseClick(banner, Qt::LeftButton); // the whole row flips it
    EXPECT_FALSE(AppSettings::instance().showLifeDayBanner());
    EXPECT_EQ(settings->get(QStringLiteral("app_life_day_banner")), Record(false));
    EXPECT_FALSE(banner->toggle()->isChecked());
    AppSettings::instance().setShowLifeDayBanner(true);
    EXPECT_TRUE(banner->toggle()->isChecked());
}

TEST_F(AppearanceScreenTest, AFailedSaveIsShownAndTheNewValueStaysInForce)
{
    // The failing box wraps the real one and takes over its registered name before the screen is
    // pushed, so the saves made from here on meet the error.
    BoxStore::registerBox(kSettingsBox, std::make_shared<HomePathFailingBox>(BoxStore::box(kSettingsBox)));
    auto* screen = push(new AppearanceScreen);
    QTest::mouseClick(screen->defaultButton(), Qt::LeftButton); // no change of value: still written
    const QString expected = QStringLiteral("Kaydedilemedi: ~/RUDO/be_settings.hive yazılamadı.");
    EXPECT_EQ(snack(), expected);

    // All four failures give the same text. Without hiding the last message, the next check would
    // pass on the old one even if no new message appeared.
    shell->snackBars()->hideMessage();
    screen->slider()->setValue(0);
    EXPECT_EQ(snack(), expected);
    EXPECT_DOUBLE_EQ(AppSettings::instance().textScale(), 0.85);

    shell->snackBars()->hideMessage();
    QTest::mouseClick(screen->themeSegment(static_cast<int>(ThemeMode::Dark)), Qt::LeftButton);
    EXPECT_EQ(snack(), expected);
    EXPECT_EQ(AppSettings::instance().themeMode(), ThemeMode::Dark);
    EXPECT_TRUE(screen->themeSegment(static_cast<int>(ThemeMode::Dark))->isChecked());

    shell->snackBars()->hideMessage();
    QTest::mouseClick(screen->bannerTile(), Qt::LeftButton);
    EXPECT_EQ(snack(), expected);
    EXPECT_FALSE(AppSettings::instance().showLifeDayBanner());
}

TEST_F(AppearanceScreenTest, TheThemeButtonShowsTheSunWhileDarkAndFlipsTheMode)
{
    // Must come before the button is created, since the mode is System and the first icon depends
    // on the desktop palette.
    DarkDesktop desktop;
    auto* page = new QWidget;
    auto* button = new ThemeModeButton(page);
    push(page);
    ASSERT_EQ(AppSettings::instance().themeMode(), ThemeMode::System);
    EXPECT_TRUE(button->showsSun());
    EXPECT_EQ(button->box()->toolTip(), QStringLiteral("Gündüz moduna geç"));
    EXPECT_EQ(button->box()->child()->accessibleName(), QStringLiteral("light_mode"));
    EXPECT_EQ(button->box()->size(), QSize(30, 30));

    // The flip starts from what is shown, not from the stored mode: System that looks dark becomes
    // an explicit Light, after which the dark palette no longer matters.
    QTest::mouseClick(button->box(), Qt::LeftButton);
    EXPECT_EQ(AppSettings::instance().themeMode(), ThemeMode::Light);
    EXPECT_EQ(settings->get(QStringLiteral("app_theme_mode")), Record("light"));
    EXPECT_FALSE(button->showsSun());
    EXPECT_EQ(button->box()->toolTip(), QStringLiteral("Gece moduna geç"));
    EXPECT_EQ(button->box()->child()->accessibleName(), QStringLiteral("dark_mode"));

    QTest::mouseClick(button->box(), Qt::LeftButton);
    EXPECT_EQ(AppSettings::instance().themeMode(), ThemeMode::Dark);
    EXPECT_TRUE(button->showsSun());

    // A failed save: the message, and the mode changed all the same.
    test::FailingBox::install(kSettingsBox);
    // The mode was Dark here, so the click asks for Light. The write fails, yet mode and icon
    // still change.
    QTest::mouseClick(button->box(), Qt::LeftButton);
    EXPECT_EQ(snack(), QStringLiteral("Kaydedilemedi: Disk dolu."));
    EXPECT_EQ(AppSettings::instance().themeMode(), ThemeMode::Light);
    EXPECT_FALSE(button->showsSun());
}

TEST_F(AppearanceScreenTest, Screenshots)
{
    for (const double scale : {1.0, 1.3}) {
        test::applyTheme(scale);
        AppSettings::instance().setTextScale(scale);
        // The larger text goes with the narrow window, the harder case for fitting. Scale 1.0 uses
        // the wide one.
        const QSize size = scale > 1.0 ? QSize(360, 640) : QSize(1000, 720);
        shell->resize(size);
        auto* screen = push(new AppearanceScreen);
        test::processEventsFor(50);
        EXPECT_EQ(test::settledClippedTexts(screen), QStringList());
        EXPECT_TRUE(test::saveScreenshot(shell.get(), scale > 1.0 ? QStringLiteral("appearance_narrow_1_3x")
                                                                  : QStringLiteral("appearance")));
        // The page is popped before the next round, so that the second screen is built afresh
        // under the new scale and size.
        shell->pop();
        test::processEventsFor(10);
    }
    // Dark.
    const AppTheme dark = buildAppTheme(Brightness::dark);
    // Current theme, application palette, style sheet and text scale are all set before the push,
    // so the new screen is built with the dark look from the start.
    AppTheme::setCurrent(dark);
    QApplication::setPalette(dark.palette());
    qApp->setStyleSheet(dark.styleSheet(1.0));
    TextScale::apply(1.0);
    AppSettings::instance().setTextScale(1.0);
    AppSettings::instance().setThemeMode(ThemeMode::Dark);
    shell->resize(1000, 720);
    push(new AppearanceScreen);
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("appearance_dark")));
}
