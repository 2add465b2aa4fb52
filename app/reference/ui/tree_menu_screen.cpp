#include "reference/ui/tree_menu_screen.h"

#include "reference/ui/placeholder_page.h"

namespace rudo {

TreeMenuScreen::TreeMenuScreen(QString menuId, QString title, QWidget* parent)
    : QWidget(parent), m_menuId(std::move(menuId)), m_title(std::move(title))
{
    setObjectName(QStringLiteral("treeMenuScreen"));
    buildPlaceholderPage(this, m_title);
}

} // namespace rudo
