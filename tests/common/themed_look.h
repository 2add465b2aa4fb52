#pragma once
// The application's look for the screenshots of widget tests.
#include "widgets/app_theme.h"

#include <QApplication>
#include <QStyleFactory>

namespace rudo::test {

// The application look, as the root view applies it: Fusion, the light theme
// made current, its palette and style sheet, and the text scale.
inline void applyTheme(double scale)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const AppTheme theme = buildAppTheme(Brightness::light);
    AppTheme::setCurrent(theme);
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet(scale));
    TextScale::apply(scale);
}

// The current theme's palette and style sheet and the text scale while it
// lives; the style sheet and the scale are put back when it goes.
struct ThemedLook {
    explicit ThemedLook(double scale)
    {
        QApplication::setPalette(AppTheme::current().palette());
        qApp->setStyleSheet(AppTheme::current().styleSheet(scale));
        TextScale::apply(scale);
    }
    ~ThemedLook()
    {
        qApp->setStyleSheet({});
        TextScale::apply(1.0);
    }
    ThemedLook(const ThemedLook&) = delete;
    ThemedLook& operator=(const ThemedLook&) = delete;
};

} // namespace rudo::test
