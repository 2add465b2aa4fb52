#pragma once
// The actions behind the editing controls of a menu screen and the home menu
// grid. The screens are laid out with canEdit false, so no such control is
// shown; the actions that stay wired change nothing.
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace rudo {

class MenuActions {
public:
    using Reload = std::function<void()>;
    // Opens an item as the screen does, with the forceEdit flag.
    using OpenItem = std::function<QCoro::Task<>(ContentItem item, bool forceEdit)>;

    MenuActions(QWidget* screen, std::optional<QString> menuId, Reload reload, OpenItem openItem);

    // "rename", "color", "publish", "delete" or any other text: completes at
    // once and changes nothing.
    QCoro::Task<> onMenuAction(QString action, MenuNode node);
    // "edit" opens the item with forceEdit on and waits for it; any other text
    // does nothing. Reached only from content tiles' action menus, which the
    // layout leaves out.
    QCoro::Task<> onItemAction(QString action, ContentItem item);
    // Reached only from the add button, which the layout leaves out.
    QCoro::Task<> showAddOptions();

    const std::optional<QString>& menuId() const { return m_menuId; }

private:
    QPointer<QWidget> m_screen;
    std::optional<QString> m_menuId;
    Reload m_reload;
    OpenItem m_openItem;
};

} // namespace rudo
