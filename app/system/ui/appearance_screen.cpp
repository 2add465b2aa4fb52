/*
 * Lets the user choose the theme mode, text scale and life-day banner, with AppSettings holding
 * the values. A user action writes to AppSettings through guardedWriteSync; the settings' change
 * signals run the show methods, which read the value back into the widgets. That read-back must
 * not set off another write, so the theme and banner handlers listen to clicks only, and the
 * slider is filled with its signals blocked. Colours are fixed inside the icons and style sheets,
 * so refreshIcons rebuilds them when the palette changes.
 */
#include "system/ui/appearance_screen.h"

#include "system/app_settings.h"
#include "system/ui/settings_tiles.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {
// The highest slider position, not the number of positions: 0 to 13 gives 14 scales, from 85% to
// 85 + 5 * 13 = 150%.
constexpr int kSteps = 13;

// The name becomes the button's object name, which segmentSheet selects by, so the two must change
// together. The label holds Turkish letters and is decoded as UTF-8.
struct Segment {
    ThemeMode mode;
    const char* label;
    const char* icon;
    const char* name;
};
// Listed from left to right. The sheet rounds the outer corners of theme-system and theme-dark and
// drops the side borders of theme-light, so a new order or a fourth segment needs new rules there.
const Segment kSegments[] = {
    {ThemeMode::System, "Sistem", "brightness_auto", "theme-system"},
    {ThemeMode::Light, "Açık", "light_mode", "theme-light"},
    {ThemeMode::Dark, "Koyu", "dark_mode", "theme-dark"},
};

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = textLabel(text, 16, parent);
    TextScale::setFont(label, 16, QFont::DemiBold);
    label->setContentsMargins(16, 16, 16, 8);
    return label;
}

// Reads the scheme at the time of the call, so the result goes stale when the theme changes. The
// middle segment has no side borders because its neighbours' borders already draw the dividing
// lines.
QString segmentSheet()
{
    const ColorScheme& s = AppTheme::current().scheme;
    const auto rgb = [](const QColor& c) { return c.name(QColor::HexRgb); };
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; padding: 8px 12px;"
                          " font-weight: 600; }"
                          "QPushButton:checked { background: %3; color: %4; }"
                          "QPushButton#theme-system { border-top-left-radius: 20px; border-bottom-left-radius: 20px; }"
                          "QPushButton#theme-dark { border-top-right-radius: 20px; border-bottom-right-radius: 20px; }"
                          "QPushButton#theme-light { border-left: none; border-right: none; }")
        .arg(rgb(s.onSurface), rgb(s.outline), rgb(s.primaryContainer), rgb(s.onPrimaryContainer));
}
} // namespace

// Position 6 gives (85 + 30) / 100 = 1.15; positions outside the range count as the nearest end,
// so -1 gives 0.85.
double AppearanceScreen::scaleAt(int position) { return (85 + 5 * std::clamp(position, 0, kSteps)) / 100.0; }

// Picks the nearest step: 1.0 gives (100 - 85) / 5 = 3, and 1.12 gives 5.4, so 5. Rounding matters
// because 1.15 * 100 comes out just under 115 in a double, and cutting it off would land on 5
// instead of 6.
int AppearanceScreen::positionOf(double scale)
{
    return std::clamp(static_cast<int>(std::lround((scale * 100 - 85) / 5)), 0, kSteps);
}

// Rounds to whole percent but not to a slider step, so 1.12 reads "%112".
QString AppearanceScreen::percentText(double scale)
{
    return QStringLiteral("%") + QString::number(std::lround(scale * 100));
}

AppearanceScreen::AppearanceScreen(QWidget* parent) : QWidget(parent), m_themes(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("appearanceScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Görünüm"), this));
    QVBoxLayout* column = settingsListColumn(this, 640);
    QWidget* host = column->parentWidget();

    // Theme.
    column->addWidget(heading(QStringLiteral("Tema"), host));
    auto* segments = new QWidget(host);
    segments->setObjectName(QStringLiteral("themeSegments"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(16, 0, 16, 8);
    segmentRow->setSpacing(0);
    for (const Segment& s : kSegments) {
        auto* b = new QPushButton(QString::fromUtf8(s.label), segments);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(40);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        TextScale::setFont(b, 14, QFont::DemiBold);
        // The button id is the ThemeMode value itself; the click handler casts it back, and the
        // show and icon methods find their button by it.
        m_themes->addButton(b, static_cast<int>(s.mode));
        segmentRow->addWidget(b, 1);
    }
    m_themes->setExclusive(true);
    // idClicked comes from user clicks and not from setChecked, so showThemeMode can check a
    // button without writing the setting again.
    connect(m_themes, &QButtonGroup::idClicked, this, [this](int id) {
        const auto mode = static_cast<ThemeMode>(id);
        guardedWriteSync(this, [mode] { AppSettings::instance().setThemeMode(mode); });
        // The click has already moved the check mark; this puts it on the mode the settings really
        // hold after the write.
        showThemeMode();
    });
    column->addWidget(segments);

    // Text size.
    column->addWidget(heading(QStringLiteral("Yazı boyutu"), host));
    m_slider = new QSlider(Qt::Horizontal, host);
    m_slider->setObjectName(QStringLiteral("textScaleSlider"));
    m_slider->setRange(0, kSteps);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setMinimumHeight(32);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setContentsMargins(16, 0, 16, 0);
    sliderRow->addWidget(m_slider);
    column->addLayout(sliderRow);
    // Runs for each new position, by drag, key or wheel, so a drag writes at every step it
    // crosses. The percent label is not set here; it follows through textScaleChanged.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        const double scale = scaleAt(position);
        m_slider->setToolTip(percentText(scale));
        if (m_slider->isSliderDown()) {
            // The value label above the handle while it is dragged.
            const int x = 10 + (m_slider->width() - 20) * position / kSteps;
            // x is the centre of the 20 px handle, which travels from 10 px to width - 10: at
            // width 220, position 6 gives 10 + 200 * 6 / 13 = 102. Multiplying before dividing
            // keeps the integer result exact to the pixel.
            QToolTip::showText(m_slider->mapToGlobal(QPoint(x, -8)), percentText(scale), m_slider);
        }
        guardedWriteSync(this, [scale] { AppSettings::instance().setTextScale(scale); });
    });
    auto* scaleRow = new QHBoxLayout;
    scaleRow->setContentsMargins(16, 4, 8, 8);
    m_percent = textLabel({}, 14, host);
    m_percent->setObjectName(QStringLiteral("textScalePercent"));
    scaleRow->addWidget(m_percent, 1);
    m_default = makeTextButton(QStringLiteral("Varsayılan"), host);
    m_default->setObjectName(QStringLiteral("textScaleDefault"));
    TextScale::setFont(m_default, 14, QFont::DemiBold);
    // Only the setting is written; the slider moves to position 3 and the label to "%100" when
    // textScaleChanged arrives.
    connect(m_default, &QPushButton::clicked, this,
            [this] { guardedWriteSync(this, [] { AppSettings::instance().setTextScale(1.0); }); });
    scaleRow->addWidget(m_default);
    column->addLayout(scaleRow);

    // Life-day banner.
    m_banner = new SwitchTile(QStringLiteral("cake"), QStringLiteral("Ana sayfada yaşam günü bandı"),
                              QStringLiteral("Doğum ve mezuniyet tarihinizden \"hayatınızın/mesleğinizin N. günü\"; "
                                             "doğum günü ve mezuniyet yıl dönümünde kutlama."),
                              AppSettings::instance().showLifeDayBanner(), host);
    m_banner->setObjectName(QStringLiteral("lifeDayBanner"));
    // Listens to clicked rather than toggled, since setChecked in showBanner also emits toggled
    // and would write again.
    connect(m_banner->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
        guardedWriteSync(this, [on] { AppSettings::instance().setShowLifeDayBanner(on); });
        showBanner();
    });
    column->addSpacing(8);
    column->addWidget(m_banner);

    // Sample.
    auto* card = new QFrame(host);
    card->setObjectName(QStringLiteral("sampleCard"));
    card->setProperty("card", true);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    auto* sample = textLabel(QStringLiteral("Örnek metin: Varfarin ile NSAİİ birlikte kullanıldığında kanama riski "
                                            "artar; INR yakından izlenmelidir."),
                             14, card);
    sample->setObjectName(QStringLiteral("sampleText"));
    cardLayout->addWidget(sample);
    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(16, 16, 16, 0);
    cardRow->addWidget(card);
    column->addLayout(cardRow);
    column->addStretch(1);

    AppSettings& settings = AppSettings::instance();
    connect(&settings, &AppSettings::themeModeChanged, this, &AppearanceScreen::showThemeMode);
    connect(&settings, &AppSettings::textScaleChanged, this, &AppearanceScreen::showTextScale);
    connect(&settings, &AppSettings::showLifeDayBannerChanged, this, &AppearanceScreen::showBanner);
    // First fill of the controls. The banner needs none, as its tile was built with the stored
    // value.
    showThemeMode();
    showTextScale();
    refreshIcons();
}

// Takes a ThemeMode value as int; null when no segment has that id.
QPushButton* AppearanceScreen::themeSegment(int mode) const
{
    return qobject_cast<QPushButton*>(m_themes->button(mode));
}

// Checking one button is enough, because the exclusive group unchecks the others. A mode without a
// segment leaves the check where it was.
void AppearanceScreen::showThemeMode()
{
    if (auto* b = m_themes->button(static_cast<int>(AppSettings::instance().themeMode())))
        b->setChecked(true);
}

// The slider can only show a step while the label shows the stored scale: for 1.12 the slider
// stands at 5 with the tooltip "%110" and the label reads "%112".
void AppearanceScreen::showTextScale()
{
    const double scale = AppSettings::instance().textScale();
    {
        // Without the blocker, setValue would emit valueChanged and store the stepped scale, so
        // merely opening the screen would turn a stored 1.12 into 1.10.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(positionOf(scale));
    }
    // The blocked handler did not set the tooltip, which sliderLabel() returns, so it is set here.
    m_slider->setToolTip(percentText(scaleAt(m_slider->value())));
    m_percent->setText(percentText(scale));
}

void AppearanceScreen::showBanner() { m_banner->toggle()->setChecked(AppSettings::instance().showLifeDayBanner()); }

void AppearanceScreen::refreshIcons()
{
    const ColorScheme& s = AppTheme::current().scheme;
    for (const Segment& seg : kSegments) {
        QAbstractButton* b = m_themes->button(static_cast<int>(seg.mode));
        b->setIcon(MaterialIcons::icon(QString::fromLatin1(seg.icon), s.onSurface, 18));
        b->setIconSize(QSize(18, 18));
    }
    // The sheet goes on the container shared by the segments, reached through the button with id
    // 0; a ThemeMode with the value 0 must therefore keep its segment.
    m_themes->button(0)->parentWidget()->setStyleSheet(segmentSheet());
    QColor track = s.primary;
    track.setAlphaF(0.24);
    // The track needs HexArgb to keep its 0.24 alpha, which HexRgb would drop. The -8px margins
    // let the 20px handle stand out of the 4px groove (4 + 8 + 8), and its width is also assumed
    // by the drag label's position.
    m_slider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                       "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %2; }"
                       "QSlider::handle:horizontal { width: 20px; height: 20px; margin: -8px 0; border-radius: 10px;"
                       " background: %2; }")
            .arg(track.name(QColor::HexArgb), s.primary.name(QColor::HexRgb)));
}

// The sheets set by refreshIcons go to child widgets, not to this one.
void AppearanceScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
}

} // namespace rudo
