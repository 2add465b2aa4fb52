#include "reference/ui/code_item_screen.h"

#include "reference/ui/placeholder_page.h"

namespace rudo {

CodeItemScreen::CodeItemScreen(ContentItem item, QWidget* parent) : QWidget(parent), m_item(std::move(item))
{
    setObjectName(QStringLiteral("codeItemScreen"));
    buildPlaceholderPage(this, m_item.title);
}

} // namespace rudo
