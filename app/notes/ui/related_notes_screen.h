#pragma once
// The notes on a topic: a search field holding the phrase and, below it, the
// global search's menu, content and note-text hits for the field's text,
// searched again on every change. While the search indexes are still being
// built a progress indicator shows instead. Hits open through the openers the
// reference screens install (they build on this area).
#include "notes/global_search.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace rudo {

class GlobalSearchResultsList;

struct SearchHitOpeners {
    // context, menu id, title: completes when the menu screen closes.
    std::function<QCoro::Task<>(QWidget* context, QString menuId, QString title)> openMenu;
    // context, item, the tokens to mark: completes when the item's page closes.
    std::function<QCoro::Task<>(QWidget* context, ContentItem item, QStringList tokens)> openItem;
};

// Replaces the openers; registered with the ServiceRegistry, whose reset
// removes them. Without openers a hit opens nothing.
void setSearchHitOpeners(SearchHitOpeners openers);

class RelatedNotesScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kEmptyText = u"Bu konuda not bulunamadı. Arama kutusundaki kelimeleri değiştirmeyi deneyin.";

    RelatedNotesScreen(const QString& title, const QString& query, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    bool isBusy() const { return m_busy; }
    QProgressBar* progress() const { return m_progress; }
    const GlobalSearchResult& result() const { return m_result; }
    // The last results list, or null before the first search ran.
    GlobalSearchResultsList* resultsList() const { return m_list; }

private:
    QCoro::Task<> search();
    void run();
    void setBusy(bool busy);
    void showResults();
    QCoro::Task<> openMenu(MenuNode node);
    QCoro::Task<> openItem(ContentItem item, QStringList tokens);

    QLineEdit* m_field;
    QVBoxLayout* m_body;
    QWidget* m_busyPage;
    QProgressBar* m_progress;
    GlobalSearchResultsList* m_list = nullptr;
    GlobalSearchResult m_result;
    bool m_busy = false;
};

} // namespace rudo
