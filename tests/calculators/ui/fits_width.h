#pragma once
// The scrolled content of a screen is no wider than its viewport: a widget
// that will not shrink pushes the page past the window's right edge, where the
// page check of the screen tests cannot see it.
#include <QScrollArea>
#include <gtest/gtest.h>

namespace rudo::test {

inline void expectFitsWidth(QWidget* screen, const QString& name)
{
    for (QScrollArea* area : screen->findChildren<QScrollArea*>()) {
        if (area->isVisible() && area->widget()) {
            EXPECT_LE(area->widget()->width(), area->viewport()->width()) << name.toStdString();
        }
    }
}

} // namespace rudo::test
