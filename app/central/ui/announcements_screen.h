#pragma once
// The medicines agency's announcements in three tabs ("Geri Çekme", "Önemli",
// "Tümü"), one list per kind that keeps its state across tab changes. A list
// shows its kind's cached copy at once, then loads the page; failures show the
// cached copy under a band that names its date.
#include "central/announcement.h"

#include <QCoro/QCoroTask>
#include <QTabWidget>
#include <QWidget>

class QLabel;
class QListView;
class QProgressBar;
class QToolButton;

namespace rudo {

class AnnouncementListModel;

class AnnouncementList : public QWidget {
    Q_OBJECT
public:
    // Shows the cached result of the kind (for recalls it also marks them read)
    // and starts a load.
    explicit AnnouncementList(AnnouncementKind kind, QWidget* parent = nullptr);

    AnnouncementKind kind() const { return m_kind; }
    bool isLoading() const { return m_loading > 0; }
    const AnnouncementResult& result() const { return m_result; }
    // Starts a load without waiting for it.
    void startLoad();

    QListView* list() const { return m_list; }
    // Opens the address of the announcement on that row.
    void openRow(int row);

    // The band's text for a result ("" when it has no error).
    static QString bandText(const AnnouncementResult& result);

private:
    QCoro::Task<> runLoad();
    void showResult();

    AnnouncementKind m_kind;
    AnnouncementResult m_result;
    int m_loading = 0;

    QToolButton* m_refresh;
    QProgressBar* m_progress;
    QLabel* m_band;
    QLabel* m_source;
    QLabel* m_empty;
    QListView* m_list;
    AnnouncementListModel* m_model;
};

class AnnouncementsScreen : public QTabWidget {
    Q_OBJECT
public:
    explicit AnnouncementsScreen(QWidget* parent = nullptr);

    AnnouncementList* listOf(AnnouncementKind kind) const;
};

} // namespace rudo
