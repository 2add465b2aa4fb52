#pragma once
// "Yeni İş" / "İşi Düzenle": the title, note, part of the day and recurrence
// of a chore, with the weekday, month day or date its recurrence reads, and for
// an existing chore "Listede çıksın" and the delete button ("is-sil"). Every
// choice is kept and stored whatever the recurrence, so switching back
// restores it. Closes with true after a save or a delete.
#include "office/pharmacy_task.h"
#include "personal/ui/entity_form_scaffold.h"

#include <optional>

class QComboBox;
class QToolButton;

namespace rudo {

class DateField;
class ToggleSwitch;

class PharmacyTaskFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit PharmacyTaskFormScreen(std::optional<PharmacyTask> existing = std::nullopt, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* noteField() const { return m_note; }
    QComboBox* timeBox() const { return m_time; }
    QComboBox* repeatBox() const { return m_repeat; }
    QComboBox* weekdayBox() const { return m_weekday; }
    QComboBox* monthDayBox() const { return m_monthDay; }
    DateField* dateField() const { return m_date; }
    ToggleSwitch* activeSwitch() const { return m_active; } // nullptr for a new task
    QToolButton* deleteButton() const { return m_delete; }  // nullptr for a new task

    // What choosing a recurrence does: shows the field it reads.
    void setRepeat(TaskRepeat repeat);
    TaskRepeat repeat() const { return m_repeatValue; }
    // What "is-sil" does: asks, deletes with the marks and closes with true.
    QCoro::Task<> deleteTask();

private:
    void showRepeatFields();
    QCoro::Task<> saveTask();

    std::optional<PharmacyTask> m_existing;
    TaskRepeat m_repeatValue = TaskRepeat::workdays;
    std::optional<QDateTime> m_onDate;
    QLineEdit* m_title;
    QPlainTextEdit* m_note;
    QComboBox* m_time = nullptr;
    QComboBox* m_repeat = nullptr;
    QComboBox* m_weekday = nullptr;
    QComboBox* m_monthDay = nullptr;
    QWidget* m_weekdayBox;
    QWidget* m_monthDayBox;
    DateField* m_date;
    ToggleSwitch* m_active = nullptr;
    QToolButton* m_delete = nullptr;
};

} // namespace rudo
