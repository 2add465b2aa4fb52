#pragma once
// The application's look (palette, style sheet, text scale) for a screenshot
// in a widget test, put back when it goes out of scope.
#include "widgets/app_theme.h"

#include <QApplication>

namespace rudo::test {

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
