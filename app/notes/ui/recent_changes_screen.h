#pragma once
// The recent changes ("Ne Değişti"): the notes whose text was replaced lately,
// by day, newest first, with the change of their length; a tapped change opens
// the note's versions. Built from the stored versions on every refresh.
#include "notes/recent_changes.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QListView;
class QStackedWidget;

namespace rudo {

class RecentChangesModel;

class RecentChangesScreen : public QWidget {
    Q_OBJECT
public:
    explicit RecentChangesScreen(QWidget* parent = nullptr);

    // The range in days (0: no limit), initially 7.
    int rangeDays() const { return m_rangeDays; }
    void setRangeDays(int days);
    // Reads the versions, items and menus again and shows them.
    void refresh();

    const std::vector<ChangeDay>& days() const { return m_days; }
    QString summaryText() const;
    QComboBox* rangeBox() const { return m_range; }
    QListView* list() const { return m_list; }
    // The second subtitle line of a change: time, signed length difference.
    static QString changeLine(const NoteChange& change);
    // "remove_circle" for a shorter current text, else "add_circle".
    static QString changeIcon(const NoteChange& change);
    // Opens the versions of the change on that row of the list (headings do nothing).
    void openRow(int row);

private:
    int m_rangeDays = 7;
    std::vector<ChangeDay> m_days;
    QLabel* m_summary;
    QComboBox* m_range;
    QStackedWidget* m_stack;
    QListView* m_list;
    QLabel* m_empty;
    RecentChangesModel* m_model;
};

} // namespace rudo
