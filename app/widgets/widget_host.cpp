/*
 * Climbs from a widget to its holder, crossing from an embedded widget to the view of its scene.
 * outerWindow() repeats that step window by window until hostWidget() finds no holder.
 */
#include "widgets/widget_host.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>

namespace rudo {

QWidget* hostWidget(QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (QWidget* parent = widget->parentWidget())
        return parent;
    // A scene shown in several views gives the first.
    if (QGraphicsProxyWidget* proxy = widget->graphicsProxyWidget())
        if (QGraphicsScene* scene = proxy->scene(); scene && !scene->views().isEmpty())
            return scene->views().first();
    return nullptr;
}

QWidget* outerWindow(QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    while (window) {
        QWidget* host = hostWidget(window);
        if (!host)
            break;
        window = host->window();
    }
    return window;
}

} // namespace rudo
