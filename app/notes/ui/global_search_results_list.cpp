/*
 * Puts one muted label with the caller's empty text in the middle of the widget; the result and
 * the actions are stored but not drawn from.
 */
#include "notes/ui/global_search_results_list.h"

#include "widgets/screen_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

GlobalSearchResultsList::GlobalSearchResultsList(GlobalSearchResult result, Actions actions,
                                                 const QString& emptyText, QWidget* parent)
    : QWidget(parent), m_result(std::move(result)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("globalSearchResults"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    m_empty = textLabel(emptyText, 14, this, QStringLiteral("muted"));
    m_empty->setObjectName(QStringLiteral("searchEmptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    // The label takes the column's full height, so its centre alignment works vertically too.
    layout->addWidget(m_empty, 1);
}

} // namespace rudo
