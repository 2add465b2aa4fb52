#pragma once
// The application theme: a Material-like colour scheme from the deep-purple
// seed for the light and the dark brightness, turned into a palette and an
// application style sheet; and the text scale, applied to the application font
// and to every widget font sized relative to it.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QWidget;

namespace rudo {

enum class Brightness { light, dark };

struct ColorScheme {
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor tertiary;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor outline;
    QColor outlineVariant;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
};

struct AppTheme {
    Brightness brightness = Brightness::light;
    ColorScheme scheme;

    bool isDark() const { return brightness == Brightness::dark; }
    QPalette palette() const;
    // The application style sheet. Setting a new sheet puts widget fonts back
    // to what they were when first styled: apply the text scale after it.
    QString styleSheet(double textScale = 1.0) const;

    // The theme in force (light until the root view applies one).
    static const AppTheme& current();
    static void setCurrent(const AppTheme& theme);
};

AppTheme buildAppTheme(Brightness brightness);

// Text sizes are given in the Material sense: body text is 14.
class TextScale {
public:
    static constexpr double kBodySize = 14.0;

    // The application font's point size for body text at factor 1.
    static double basePointSize();
    static double factor();
    // Sets the application font to the base size times the factor and
    // rescales every widget with a font size of its own, so open screens
    // follow at once. A widget that set its own size is kept at the same size
    // relative to body text from then on.
    static void apply(double factor);
    // Marks the widgets that set a font size of their own so that apply()
    // keeps them at the same size relative to body text.
    static void trackOwnSizes();
    // The application font at the given Material size and weight.
    static QFont font(double size, QFont::Weight weight = QFont::Normal);
    // Sets the widget's font to that size and weight.
    static void setFont(QWidget* widget, double size, QFont::Weight weight = QFont::Normal);
};

} // namespace rudo
