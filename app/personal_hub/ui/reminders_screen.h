#pragma once
// "Hatırlatmalar": every current reminder grouped by urgency ("Geciken",
// "Bugün", "Yaklaşan"), one card per reminder, under a line that names the
// sections whose reminders are missing while their box is locked (which then
// also stands in place of the all-clear text); a click opens the module that
// owns the record and the list is read again on return. Opening the screen
// also rebuilds the notification plan (not awaited).
#include "personal/reminder_service.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QListView;
class QModelIndex;

namespace rudo {

class AppBar;
class ReminderListModel;

class RemindersScreen : public QWidget {
    Q_OBJECT
public:
    explicit RemindersScreen(QWidget* parent = nullptr);

    // Reads the reminders again.
    void reload();

    ReminderListModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    // The centred text shown in place of the list (empty, login or error), or
    // empty while the list is shown.
    QString notice() const;
    // The line above the list that names the sections whose reminders are
    // missing, or empty while it is hidden.
    QString missingNote() const;

    // What a click on the row does: opens the owning module and reloads on
    // return; nothing for a heading or a kind that opens nothing.
    QCoro::Task<> openRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNotice(const QString& text);

    AppBar* m_bar;
    QListView* m_list;
    QLabel* m_notice;
    QLabel* m_missing;
    ReminderListModel* m_model;
    bool m_opening = false;
};

} // namespace rudo
