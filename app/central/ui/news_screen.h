#pragma once
// The pharmacy news (the agenda page's news tab, no title bar of its own): a
// refresh button, the failures of the last refresh, a chip per enabled source,
// the time of the last refresh and the stored items, newest first; a tapped
// item opens in the browser. Refreshes by itself when the list is stale.
#include "central/news_service.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QListView;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class FlowLayout;
class NewsListModel;

class NewsScreen : public QWidget {
    Q_OBJECT
public:
    explicit NewsScreen(QWidget* parent = nullptr);

    // Starts a refresh without waiting for it.
    void startRefresh();
    bool isLoading() const { return m_loading > 0; }
    // The selected source's id; none for "Tümü".
    const std::optional<QString>& selectedSource() const { return m_selected; }
    // Tapping a chip: the source, or none for "Tümü"; the selected one again selects none.
    void tapSource(const std::optional<QString>& id);

    QListView* list() const { return m_list; }
    // The items shown, in order.
    const QList<NewsItem>& shownItems() const;
    // Opens the link of the item on that row.
    void openRow(int row);

private:
    QCoro::Task<> runRefresh();
    // Reads the service again and redraws everything.
    void rebuild();

    int m_loading = 0;
    std::optional<QString> m_selected;
    QList<QPair<QString, QString>> m_errors;

    QToolButton* m_refresh;
    QProgressBar* m_progress;
    QWidget* m_errorHost;
    QVBoxLayout* m_errorColumn;
    QWidget* m_chipHost;
    FlowLayout* m_chips;
    QLabel* m_updated;
    QLabel* m_empty;
    QListView* m_list;
    NewsListModel* m_model;
};

} // namespace rudo
