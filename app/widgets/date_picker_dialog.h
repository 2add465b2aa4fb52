#pragma once
// The date picker: a modal calendar in Turkish with a heading, a first and a
// last selectable day, a cancel and a confirm button ("İptal" and "Tamam"
// unless given); and the time picker, a modal 24-hour time field.
//
// The picked day is always on the month shown: turning to another month or
// year (arrows, month menu, year field) takes the same day there. Enter in the
// year field applies the year typed and leaves the picker open on it; Enter on
// the days picks the day.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDialog>
#include <QTime>

#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace rudo {

class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    // The initial day is brought into [first, last].
    DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, const QString& helpText,
                     QWidget* parent = nullptr, const QString& cancelText = QStringLiteral("İptal"),
                     const QString& confirmText = QStringLiteral("Tamam"));

    QCalendarWidget* calendar() const { return m_calendar; }
    QDate selectedDate() const;
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Brings the picked day onto the month shown.
    void followShownMonth(int year, int month);

    QCalendarWidget* m_calendar;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QWidget* m_yearEdit = nullptr;
};

// Opens the picker over the context's window; the chosen day, or nothing when
// it was cancelled or closed.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last, QString helpText,
                                           QString cancelText = QStringLiteral("İptal"),
                                           QString confirmText = QStringLiteral("Tamam"));

// The time picker: hours and minutes in 24-hour form ("HH:mm"), "Vazgeç" and
// "Tamam". Object name "timePickerDialog".
class TimePickerDialog : public QDialog {
    Q_OBJECT
public:
    TimePickerDialog(const QTime& initial, const QString& helpText, QWidget* parent = nullptr);

    QTimeEdit* timeEdit() const { return m_time; }
    // The chosen hour and minute (seconds zero).
    QTime selectedTime() const;
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QTimeEdit* m_time;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// Opens the time picker over the context's window; the chosen time, or nothing
// when it was cancelled or closed.
QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, QString helpText);

} // namespace rudo
