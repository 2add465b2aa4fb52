#pragma once
// The date picker: a modal calendar in Turkish with a help text, a first and a
// last selectable day, "İptal" and "Tamam".
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDialog>

#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace rudo {

class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    // The initial day is brought into [first, last].
    DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, const QString& helpText,
                     QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return m_calendar; }
    QDate selectedDate() const;
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QCalendarWidget* m_calendar;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// Opens the picker over the context's window; the chosen day, or nothing when
// it was cancelled or closed.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last,
                                           QString helpText);

} // namespace rudo
