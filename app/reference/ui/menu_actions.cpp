/*
 * Coroutine handlers that finish at once, except that the edit action on an item awaits the opener
 * given at construction.
 */
#include "reference/ui/menu_actions.h"

#include <QWidget>

namespace rudo {

MenuActions::MenuActions(QWidget* screen, std::optional<QString> menuId, Reload reload, OpenItem openItem)
    : m_screen(screen), m_menuId(std::move(menuId)), m_reload(std::move(reload)), m_openItem(std::move(openItem))
{}

QCoro::Task<> MenuActions::onMenuAction(QString, MenuNode) { co_return; }

QCoro::Task<> MenuActions::onItemAction(QString action, ContentItem item)
{
    // Calling an empty std::function would throw, so the opener is tested first.
    if (action == QLatin1String("edit") && m_openItem)
        co_await m_openItem(std::move(item), true);
}

QCoro::Task<> MenuActions::showAddOptions() { co_return; }

} // namespace rudo
