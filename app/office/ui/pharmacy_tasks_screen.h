#pragma once
// "Günlük İş Listesi": the day's due chores grouped into "Açılış", "Gün içi"
// and "Kapanış", each ticked per day, with a progress bar and the previous
// and next day; the app-bar button switches to the full list of definitions.
// Rows are one QListView over PharmacyTaskRowsModel painted by
// PharmacyTaskRowDelegate. Keys: "is-tumu", "is-ekle", "is-onceki-gun",
// "is-sonraki-gun", "is-onerileri"; rows carry "is-" + id or "tanim-" + id
// in PharmacyTaskRowsModel::KeyRole.
#include "office/pharmacy_task.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace rudo {

class AppBar;

// The rows of either view: section headers and day rows (checkable), or one
// definition row per task.
class PharmacyTaskRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, KindRole, SubtitleRole, DoneRole, InactiveRole, DoneUnreadableRole };
    enum class Kind { header, dayTask, definition };

    using QAbstractListModel::QAbstractListModel;

    // The day view: a header and the rows of each part of the day that has
    // tasks. Without the done marks (their box cannot be read) the rows are
    // neither done nor not done and cannot be ticked.
    void showDay(const std::vector<PharmacyTask>& tasks, const std::optional<QStringList>& done);
    // The full list: one row per task, in the given order.
    void showAll(const std::vector<PharmacyTask>& tasks);
    // New done marks for the shown day; the rows are redrawn, not rebuilt.
    void setDone(const QStringList& done);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A check-state change is a request: toggleRequested, and the screen
    // applies the stored result through setDone.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    Kind kind(int row) const { return m_rows[row].kind; }
    // The task of a day or definition row; nullptr for a header.
    const PharmacyTask* task(int row) const;
    bool isDone(int row) const;
    // The row of a task's day or definition row; -1 when not shown.
    int rowOf(const QString& taskId) const;
    const QStringList& done() const { return m_done; }
    // Whether the shown day's done marks could be read.
    bool isDoneReadable() const { return m_doneReadable; }

signals:
    void toggleRequested(int row);

private:
    struct Row {
        Kind kind;
        TaskTime time = TaskTime::day;
        int task = -1;
    };
    std::vector<PharmacyTask> m_tasks;
    std::vector<Row> m_rows;
    QStringList m_done;
    bool m_doneReadable = true;
};

// Paints the rows as cards: a section header in the primary colour; a day row
// with its check box, the title (struck through and muted when done), the note
// and an edit button (a lock in place of the check box while the marks cannot
// be read); a definition row with the title (muted when inactive),
// the subtitle and a chevron. A click on a day row toggles it, on its edit
// button or on a definition row edits it.
class PharmacyTaskRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setBottomSpace(int pixels) { m_bottomSpace = pixels; }
    // The card and its edit button (empty for other rows) within a row's rectangle.
    QRect cardRect(const QRect& rowRect, const QModelIndex& index) const;
    QRect editRect(const QRect& rowRect, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void editRequested(int row);

private:
    int m_bottomSpace = 0;
};

class PharmacyTasksScreen : public QWidget {
    Q_OBJECT
public:
    explicit PharmacyTasksScreen(QWidget* parent = nullptr);

    // Reads the tasks (the day's or all) and the day's marks again.
    void reload();
    // Moves the shown day by whole days.
    void changeDay(int days);
    // Flips the task's mark on the shown day; a failed write shows
    // "Kaydedilemedi: …" and the mark stays as it was. The rows offer no tick
    // while the marks' box is locked.
    void toggleTask(const QString& taskId);
    // The form for the task (none: a new one); reloads when it saved or deleted.
    QCoro::Task<> editTask(std::optional<PharmacyTask> task);
    // Adds the suggested tasks not yet stored and tells how many.
    void addSuggested();
    // Switches between the day view and the full list.
    void setShowAll(bool all);

    bool isShowingAll() const { return m_all; }
    QDateTime shownDay() const { return m_day; }
    AppBar* appBar() const { return m_appBar; }
    QToolButton* viewButton() const { return m_viewButton; }
    QToolButton* previousDayButton() const { return m_previous; }
    QToolButton* nextDayButton() const { return m_next; }
    QLabel* dayTitle() const { return m_dayTitle; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* progressText() const { return m_progressText; }
    QLabel* emptyText() const { return m_emptyText; }
    QPushButton* suggestionsButton() const { return m_suggestions; }
    QPushButton* addButton() const { return m_add; }
    QListView* listView() const { return m_list; }
    PharmacyTaskRowsModel* rowsModel() const { return m_model; }
    PharmacyTaskRowDelegate* rowDelegate() const { return m_delegate; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateHeader();
    void updateProgress();
    void placeAddButton();
    void styleButtons();

    QDateTime m_day;
    bool m_all = false;
    AppBar* m_appBar;
    QToolButton* m_viewButton;
    QWidget* m_dayRow;
    QToolButton* m_previous;
    QToolButton* m_next;
    QLabel* m_dayTitle;
    QWidget* m_progressBox;
    QProgressBar* m_progress;
    QLabel* m_progressText;
    QStackedWidget* m_body;
    QLabel* m_emptyText;
    QPushButton* m_suggestions;
    QListView* m_list;
    PharmacyTaskRowsModel* m_model;
    PharmacyTaskRowDelegate* m_delegate;
    QPushButton* m_add;
};

} // namespace rudo
