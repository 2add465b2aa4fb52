/*
 * Turns a brightness into a colour scheme, and the scheme into a Qt palette and an application
 * style sheet; separately it scales text across the application. The theme in force, the text
 * factor and the unscaled base font are process-wide values held in function-local statics. Each
 * widget with a font size of its own carries that size as a property, independent of the factor,
 * and apply() recomputes its font from there. Because sizes are derived from the base font and not
 * from the last scaled one, repeated scaling does not build up.
 */
#include "widgets/app_theme.h"
#include "widgets/style_helpers.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace rudo {
namespace {

// Dynamic property with a widget's size on the scale where body text is 14. Its presence marks the
// widget for rescaling in TextScale::apply().
const char* kSizeProperty = "rudoTextSize";

AppTheme& currentTheme()
{
    static AppTheme theme = buildAppTheme(Brightness::light);
    return theme;
}

double& currentFactor()
{
    static double factor = 1.0;
    return factor;
}

// Empty until captureBase() first runs; from then on it holds the unscaled font.
std::optional<QFont>& baseFont()
{
    static std::optional<QFont> font;
    return font;
}

// The first call copies the application font and fixes its size; later calls return that copy. It
// must first run before apply() changes the application font, which apply() itself ensures. Later
// changes to the application font are not picked up.
QFont captureBase()
{
    if (!baseFont()) {
        QFont f = QApplication::font();
        // Body text of about 14 logical pixels at 96 dpi.
        f.setPointSizeF(10.5);
        baseFont() = f;
    }
    return *baseFont();
}

} // namespace

AppTheme buildAppTheme(Brightness brightness)
{
    AppTheme t;
    t.brightness = brightness;
    // Both branches assign every role. A role added to ColorScheme needs a value in each, since a
    // default QColor is invalid. From surface to surfaceContainerHighest the colours grow darker
    // in the light scheme and lighter in the dark one, so a higher container stands out in both.
    ColorScheme& s = t.scheme;
    // Tonal palettes of the deep-purple seed (hue about 290).
    if (brightness == Brightness::light) {
        s.primary = QColor(0x65, 0x55, 0x8F);
        s.onPrimary = QColor(0xFF, 0xFF, 0xFF);
        s.primaryContainer = QColor(0xE9, 0xDD, 0xFF);
        s.onPrimaryContainer = QColor(0x21, 0x10, 0x47);
        s.tertiary = QColor(0x7E, 0x52, 0x5F);
        s.surface = QColor(0xFD, 0xF7, 0xFF);
        s.onSurface = QColor(0x1D, 0x1B, 0x20);
        s.onSurfaceVariant = QColor(0x49, 0x45, 0x4E);
        s.surfaceContainerLow = QColor(0xF8, 0xF2, 0xFA);
        s.surfaceContainer = QColor(0xF2, 0xEC, 0xF4);
        s.surfaceContainerHigh = QColor(0xEC, 0xE6, 0xEE);
        s.surfaceContainerHighest = QColor(0xE6, 0xE0, 0xE9);
        s.outline = QColor(0x7A, 0x75, 0x7F);
        s.outlineVariant = QColor(0xCA, 0xC4, 0xCF);
        s.error = QColor(0xBA, 0x1A, 0x1A);
        s.onError = QColor(0xFF, 0xFF, 0xFF);
        s.errorContainer = QColor(0xFF, 0xDA, 0xD6);
        s.onErrorContainer = QColor(0x41, 0x00, 0x02);
    } else {
        s.primary = QColor(0xCF, 0xBD, 0xFE);
        s.onPrimary = QColor(0x36, 0x26, 0x5D);
        s.primaryContainer = QColor(0x4D, 0x3D, 0x75);
        s.onPrimaryContainer = QColor(0xE9, 0xDD, 0xFF);
        s.tertiary = QColor(0xF0, 0xB8, 0xC7);
        s.surface = QColor(0x14, 0x12, 0x18);
        s.onSurface = QColor(0xE6, 0xE0, 0xE9);
        s.onSurfaceVariant = QColor(0xCA, 0xC4, 0xCF);
        s.surfaceContainerLow = QColor(0x1D, 0x1B, 0x20);
        s.surfaceContainer = QColor(0x21, 0x1F, 0x24);
        s.surfaceContainerHigh = QColor(0x2B, 0x29, 0x2F);
        s.surfaceContainerHighest = QColor(0x36, 0x34, 0x3A);
        s.outline = QColor(0x94, 0x8F, 0x99);
        s.outlineVariant = QColor(0x49, 0x45, 0x4E);
        s.error = QColor(0xFF, 0xB4, 0xAB);
        s.onError = QColor(0x69, 0x00, 0x05);
        s.errorContainer = QColor(0x93, 0x00, 0x0A);
        s.onErrorContainer = QColor(0xFF, 0xDA, 0xD6);
    }
    return t;
}

QPalette AppTheme::palette() const
{
    const ColorScheme& s = scheme;
    QPalette p;
    // Fills all three groups alike, so a window that loses focus keeps its colours.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, s.surface);
        p.setColor(group, QPalette::WindowText, s.onSurface);
        p.setColor(group, QPalette::Base, s.surfaceContainerHighest);
        p.setColor(group, QPalette::AlternateBase, s.surfaceContainerLow);
        p.setColor(group, QPalette::Text, s.onSurface);
        p.setColor(group, QPalette::PlaceholderText, s.onSurfaceVariant);
        p.setColor(group, QPalette::Button, s.surfaceContainerLow);
        p.setColor(group, QPalette::ButtonText, s.primary);
        p.setColor(group, QPalette::BrightText, s.error);
        p.setColor(group, QPalette::Highlight, s.primary);
        p.setColor(group, QPalette::HighlightedText, s.onPrimary);
        p.setColor(group, QPalette::Link, s.primary);
        p.setColor(group, QPalette::LinkVisited, s.primary);
        // Tooltips swap surface and text colour to stand out from the window; the style sheet does
        // the same.
        p.setColor(group, QPalette::ToolTipBase, s.onSurface);
        p.setColor(group, QPalette::ToolTipText, s.surface);
        p.setColor(group, QPalette::Light, s.surfaceContainerLow);
        p.setColor(group, QPalette::Midlight, s.surfaceContainerHigh);
        p.setColor(group, QPalette::Mid, s.outlineVariant);
        p.setColor(group, QPalette::Dark, s.outline);
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    // Has to follow the loop, which has just given the disabled group the full-strength colours.
    // Only the text roles are faded, to 38 % opacity.
    QColor muted = s.onSurface;
    muted.setAlphaF(0.38);
    p.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    p.setColor(QPalette::Disabled, QPalette::Text, muted);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    return p;
}

// Builds the sheet piece by piece, filling numbered placeholders with colours of this scheme.
// Rules select by object name (appBar, fab, filledButton) or by dynamic property (card, filled,
// textRole), so a widget gets its look by carrying the matching name or property. Colours and the
// title size are written in as plain text, so a change of theme or text scale needs a newly built
// sheet.
QString AppTheme::styleSheet(double textScale) const
{
    const ColorScheme& s = scheme;
    // The title is 19 on the scale where body text is 14: 10.5 * 1 * 19 / 14 = 14.25 points at
    // scale 1, and 28.5 at scale 2. A size in the sheet overrides the widget's own font, so the
    // scale has to be worked in here.
    const double titlePoints = TextScale::basePointSize() * textScale * 19 / TextScale::kBodySize;
    // In light mode the bar takes the primary colour with white text; in dark mode it is a raised
    // surface with normal text.
    const QColor appBarBg = isDark() ? s.surfaceContainerHigh : s.primary;
    const QColor appBarFg = isDark() ? s.onSurface : QColor(Qt::white);
    const QColor fabBg = isDark() ? s.primaryContainer : s.primary;
    const QColor fabFg = isDark() ? s.onPrimaryContainer : QColor(Qt::white);
    QString css;
    css += QStringLiteral("QWidget#appBar { background: %1; }"
                          "QWidget#appBar > QLabel { color: %2; font-size: %3pt; font-weight: 700;"
                          " qproperty-alignment: AlignCenter; }"
                          "QWidget#appBar QToolButton { color: %2; }")
               .arg(rgb(appBarBg), rgb(appBarFg), QString::number(titlePoints, 'f', 1));
    // Cards and list tiles.
    css += QStringLiteral("QFrame[card=\"true\"] { background: %1; border: none; border-radius: 16px; }"
                          "QFrame[listTile=\"true\"] { border-radius: 12px; }")
               .arg(rgb(s.surfaceContainerLow));
    // Filled text fields: no border line until focused; one marked with an
    // error (setFieldError) framed in the error colour, also while focused.
    css += QStringLiteral(
               "QLineEdit, QPlainTextEdit, QTextEdit { background: %1; color: %2; border: 2px solid transparent;"
               " border-radius: 12px; padding: 10px 12px; selection-background-color: %3;"
               " selection-color: %4; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid %3; }"
               "QLineEdit[fieldError=\"true\"], QPlainTextEdit[fieldError=\"true\"],"
               " QTextEdit[fieldError=\"true\"] { border-color: %6; }"
               "QLineEdit:disabled { color: %5; }")
               .arg(rgb(s.surfaceContainerHighest), rgb(s.onSurface), rgb(s.primary), rgb(s.onPrimary),
                    rgba(s.onSurface, 0.38), rgb(s.error));
    // Filled buttons (those without a look of their own), outlined and text buttons.
    css += QStringLiteral(
               "QPushButton#filledButton, QPushButton[filled=\"true\"] { background: %1; color: %2; border: none;"
               " border-radius: 12px; padding: 14px 24px; font-weight: 600; }"
               "QPushButton#filledButton:hover, QPushButton[filled=\"true\"]:hover { background: %3; }"
               "QPushButton#filledButton:disabled, QPushButton[filled=\"true\"]:disabled { background: %4; color: %5; }"
               "QPushButton#outlinedButton { background: transparent; color: %1; border: 1px solid %6;"
               " border-radius: 12px; padding: 13px 24px; font-weight: 600; }"
               "QPushButton#outlinedButton:disabled { color: %5; border-color: %4; }")
               .arg(rgb(s.primary), rgb(s.onPrimary), rgb(s.primary.lighter(isDark() ? 108 : 115)),
                    rgba(s.onSurface, 0.12), rgba(s.onSurface, 0.38), rgb(s.outline));
    css += QStringLiteral("QPushButton#fab { background: %1; color: %2; border: none; border-radius: 18px;"
                          " padding: 16px; }")
               .arg(rgb(fabBg), rgb(fabFg));
    css += QStringLiteral("QDialog { background: %1; border-radius: 18px; }").arg(rgb(s.surfaceContainerHigh));
    // Equal minimum and maximum heights pin the divider to one pixel whatever the layout offers.
    css += QStringLiteral("QFrame[divider=\"true\"] { background: %1; max-height: 1px; min-height: 1px;"
                          " border: none; }")
               .arg(rgb(s.outlineVariant));
    // Text roles.
    css += QStringLiteral("QLabel[textRole=\"error\"] { color: %1; }"
                          "QLabel[textRole=\"muted\"] { color: %2; }"
                          "QLabel[textRole=\"primary\"] { color: %3; }")
               .arg(rgb(s.error), rgb(s.onSurfaceVariant), rgb(s.primary));
    // The second selector reaches the content widget inside the viewport, so the page behind shows
    // through the scroll area.
    css += QStringLiteral("QScrollArea { background: transparent; border: none; }"
                          "QScrollArea > QWidget > QWidget { background: transparent; }");
    // The persistent notice at the top of the window (e.g. no keyring): amber
    // on light, the dark surface with an amber rule in dark mode.
    const QColor noticeBg = isDark() ? s.surfaceContainerHigh : QColor(0xFF, 0xF3, 0xE0);
    const QColor noticeFg = isDark() ? s.onSurface : QColor(0x5D, 0x40, 0x37);
    // The amber rule below the strip is the same in both modes; only background and text follow
    // the brightness.
    css += QStringLiteral("QWidget#persistentNotice { background: %1; border-bottom: 1px solid %3; }"
                          "QWidget#persistentNotice QLabel { color: %2; background: transparent; }"
                          "QWidget#persistentNotice QToolButton { color: %2; border: none; background: transparent;"
                          " padding: 0; }")
               .arg(rgb(noticeBg), rgb(noticeFg), rgb(QColor(0xFF, 0xB7, 0x4D)));
    css += QStringLiteral("QToolTip { color: %1; background: %2; border: none; padding: 4px 8px; }")
               .arg(rgb(s.surface), rgb(s.onSurface));
    return css;
}

// The reference points at the one stored theme, so setCurrent() changes what earlier callers see
// through it. Copy the theme to keep the old values.
const AppTheme& AppTheme::current() { return currentTheme(); }

// Only stores the theme. Palette and style sheet reach the application when the caller sets them.
void AppTheme::setCurrent(const AppTheme& theme) { currentTheme() = theme; }

double TextScale::basePointSize() { return captureBase().pointSizeF(); }

double TextScale::factor() { return currentFactor(); }

void TextScale::trackOwnSizes()
{
    const QFont base = captureBase();
    const double factor = currentFactor();
    for (QWidget* w : QApplication::allWidgets()) {
        // Skips widgets already marked, whose stored size must not be derived again, and those
        // that never had a font set and simply inherit theirs.
        if (w->property(kSizeProperty).isValid() || !w->testAttribute(Qt::WA_SetFont))
            continue;
        const double points = w->font().pointSizeF();
        // Divides out the factor in force to get a size free of scaling: with base 10.5 and factor
        // 1.5, a 31.5 point font gives 31.5 / 15.75 * 14 = 28. Fonts set in pixels report -1
        // points and stay unmarked.
        if (points > 0)
            w->setProperty(kSizeProperty, points / (base.pointSizeF() * factor) * kBodySize);
    }
}

// The factor must be above zero: it scales every size here and is the divisor in the next
// trackOwnSizes().
void TextScale::apply(double factor)
{
    const QFont base = captureBase();
    // Must come before the factor changes, because the widget fonts still reflect the old one.
    // With 1.5 replaced by 2 too early, the 31.5 point font would be recorded as 21 instead of 28.
    trackOwnSizes();
    currentFactor() = factor;
    QFont appFont = base;
    // Starts from the unscaled base, so going to 1.5 and back to 1 gives 10.5 points again.
    appFont.setPointSizeF(base.pointSizeF() * factor);
    QApplication::setFont(appFont);
    // Runs after the application font is set. Unmarked widgets are left to inherit from it.
    for (QWidget* w : QApplication::allWidgets()) {
        const QVariant size = w->property(kSizeProperty);
        if (!size.isValid())
            continue;
        QFont f = w->font();
        // Only the size is replaced; family and weight stay the widget's own. A stored 28 at
        // factor 2 gives 10.5 * 2 * 28 / 14 = 42 points.
        f.setPointSizeF(base.pointSizeF() * factor * size.toDouble() / kBodySize);
        w->setFont(f);
    }
}

// The result is fixed at the present factor. A widget given this font directly is picked up by
// trackOwnSizes() at the next apply(), while setFont() records the exact size at once.
QFont TextScale::font(double size, QFont::Weight weight)
{
    QFont f = captureBase();
    f.setPointSizeF(f.pointSizeF() * currentFactor() * size / kBodySize);
    f.setWeight(weight);
    return f;
}

void TextScale::setFont(QWidget* widget, double size, QFont::Weight weight)
{
    // Stores the size as asked, before scaling, so apply() can use it directly and trackOwnSizes()
    // passes the widget over. Calling again with another size replaces the record.
    widget->setProperty(kSizeProperty, size);
    widget->setFont(font(size, weight));
}

} // namespace rudo
