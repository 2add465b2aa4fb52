#pragma once
// Checks of the growth screens beyond the shared calculator ones: the column
// never grows wider than the window (a horizontal overflow would be cut off,
// as the page does not scroll sideways).
#include "ui/screen_test_support.h"

#include <QLayout>

namespace rudo::test {

inline void expectColumnFitsWindow(QWidget* screen, const QString& name)
{
    settle();
    for (QScrollArea* area : screen->findChildren<QScrollArea*>()) {
        if (!area->isVisible())
            continue;
        QWidget* content = area->widget();
        EXPECT_LE(content->width(), area->viewport()->width()) << name.toStdString();
        if (content->width() <= area->viewport()->width())
            continue;
        // Name the widgets that want more than the window gives.
        for (QWidget* w : content->findChildren<QWidget*>())
            if (w->isVisible() && w->minimumSizeHint().width() > area->viewport()->width() - 32)
                ADD_FAILURE() << name.toStdString() << ": " << w->metaObject()->className() << ' '
                              << w->objectName().toStdString() << " needs " << w->minimumSizeHint().width();
    }
}

// lookAt, then the width check.
inline void lookAtFitting(QWidget* screen, QSize size, const QString& name)
{
    lookAt(screen, size, name);
    screen->resize(size);
    processEventsFor(20);
    expectColumnFitsWindow(screen, name);
}

} // namespace rudo::test
