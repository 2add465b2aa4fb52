#pragma once
// The grouped results of the app-wide search. Not built yet: the search finds
// nothing, so the list shows its empty text.
#include "notes/global_search.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;

namespace rudo {

class GlobalSearchResultsList : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const MenuNode&)> openMenu;
        std::function<void(const ContentItem&, const QStringList& highlight)> openItem;
    };

    GlobalSearchResultsList(GlobalSearchResult result, Actions actions, const QString& emptyText,
                            QWidget* parent = nullptr);

    const GlobalSearchResult& result() const { return m_result; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    GlobalSearchResult m_result;
    Actions m_actions;
    QLabel* m_empty;
};

} // namespace rudo
