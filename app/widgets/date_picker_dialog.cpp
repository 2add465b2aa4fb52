/*
 * Shows modal pickers for a date and for a time and returns the choice through a coroutine.
 * pickDate and pickTime create the dialog, wait for showDialog, read the selection only if the
 * dialog was accepted, and then schedule its deletion; a cancelled or vanished dialog gives an
 * empty optional. In the date dialog the selected day is kept inside the month on show, so that
 * confirming after turning pages returns a day the user can see.
 */
#include "widgets/date_picker_dialog.h"

#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/screen_layout.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {

DatePickerDialog::DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, const QString& helpText,
                                   QWidget* parent, const QString& cancelText, const QString& confirmText)
    : QDialog(parent), m_calendar(new QCalendarWidget(this)), m_ok(makeFilledButton(confirmText, this)),
      m_cancel(makeTextButton(cancelText, this))
{
    setObjectName(QStringLiteral("datePickerDialog"));
    setWindowTitle(helpText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(10);

    auto* help = textLabel(helpText, 14, this, QStringLiteral("muted"));
    help->setObjectName(QStringLiteral("helpText"));
    TextScale::setFont(help, 14, QFont::Medium);
    layout->addWidget(help);

    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    m_calendar->setLocale(turkish);
    m_calendar->setFirstDayOfWeek(turkish.firstDayOfWeek());
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    // qBound needs first not to be later than last. An initial date outside the range opens on the
    // nearer end: 1 January 2030 with a last day of 31 December 2025 selects the latter.
    m_calendar->setDateRange(first, last);
    m_calendar->setSelectedDate(qBound(first, initial, last));
    // Qt's typing of a whole date over the days starts from a day of its own,
    // not the one shown, and clamps each digit to the range: it picks days
    // nobody typed. The year field is where a year is typed.
    m_calendar->setDateEditEnabled(false);
    TextScale::setFont(m_calendar, 14);
    layout->addWidget(m_calendar, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    TextScale::setFont(m_cancel, 14, QFont::DemiBold);
    TextScale::setFont(m_ok, 14, QFont::DemiBold);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Enter or a double click on a day picks it.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    // Connected after the initial selection, so that setting up the calendar does not run the
    // slot.
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &DatePickerDialog::followShownMonth);
    // The calendar's own year field: Enter there would reach the default button
    // ("Tamam") and pick the day of the year shown before.
    m_yearEdit = m_calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    if (m_yearEdit)
        m_yearEdit->installEventFilter(this);
    m_calendar->setFocus();
}

bool DatePickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_yearEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Ends the edit as leaving the field does: the calendar turns to the
            // year typed (kept within the range), the picked day follows.
            auto* spin = static_cast<QSpinBox*>(m_yearEdit);
            spin->interpretText();
            // interpretText takes over the typed digits first; the signal then tells the calendar
            // to turn to that year.
            emit spin->editingFinished();
            m_calendar->setFocus();
            // Consumes the key, so that it does not travel on to the default button and close the
            // dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DatePickerDialog::followShownMonth(int year, int month)
{
    const QDate picked = m_calendar->selectedDate();
    // The picked day already lies in the month shown and stays as it is.
    if (picked.year() == year && picked.month() == month)
        return;
    const QDate first(year, month, 1);
    // Keeps the day number where the month has it: from 31 January to February 2025 gives min(31,
    // 28) = 28. Turning on to March keeps 28, as the earlier 31 is not remembered.
    const QDate day(year, month, std::min(picked.day(), first.daysInMonth()));
    // The month at either end of the range may be only partly allowed. With a minimum of 10 March,
    // turning back from 5 April gives 5 March, which is moved to 10 March.
    m_calendar->setSelectedDate(qBound(m_calendar->minimumDate(), day, m_calendar->maximumDate()));
}

QDate DatePickerDialog::selectedDate() const { return m_calendar->selectedDate(); }

QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last, QString helpText,
                                           QString cancelText, QString confirmText)
{
    // The dialog can be destroyed with its parent while the coroutine waits; the QPointer then
    // turns null, where a plain pointer would dangle.
    QPointer<DatePickerDialog> dialog = new DatePickerDialog(initial, first, last, helpText, dialogParent(context),
                                                             cancelText, confirmText);
    // The dialog has to outlive its closing, because the selected date is read from it afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const int code = co_await showDialog(dialog);
    std::optional<QDate> picked;
    if (dialog) {
        if (code == QDialog::Accepted)
            picked = dialog->selectedDate();
        // Deletion is left to the event loop, since the coroutine may be resumed from within a
        // signal of the dialog.
        dialog->deleteLater();
    }
    co_return picked;
}

TimePickerDialog::TimePickerDialog(const QTime& initial, const QString& helpText, QWidget* parent)
    : QDialog(parent), m_time(new QTimeEdit(this)), m_ok(makeFilledButton(QStringLiteral("Tamam"), this)),
      m_cancel(makeTextButton(QStringLiteral("Vazgeç"), this))
{
    setObjectName(QStringLiteral("timePickerDialog"));
    setWindowTitle(helpText);
    setMinimumWidth(280);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(12);

    auto* help = textLabel(helpText, 14, this, QStringLiteral("muted"));
    help->setObjectName(QStringLiteral("helpText"));
    TextScale::setFont(help, 14, QFont::Medium);
    layout->addWidget(help);

    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Drops seconds, which the field does not show: 14:35:50 becomes 14:35.
    m_time->setTime(QTime(initial.hour(), initial.minute()));
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setAccessibleName(helpText);
    TextScale::setFont(m_time, 28, QFont::Medium);
    layout->addWidget(m_time);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    TextScale::setFont(m_cancel, 14, QFont::DemiBold);
    TextScale::setFont(m_ok, 14, QFont::DemiBold);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_time->setFocus();
}

QTime TimePickerDialog::selectedTime() const
{
    const QTime t = m_time->time();
    // Built from hour and minute alone, so the result is a whole minute.
    return {t.hour(), t.minute()};
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, QString helpText)
{
    QPointer<TimePickerDialog> dialog = new TimePickerDialog(initial, helpText, dialogParent(context));
    const int code = co_await showDialog(dialog);
    std::optional<QTime> picked;
    // As in pickDate, the dialog may have gone while waiting; the result then stays empty.
    if (dialog) {
        if (code == QDialog::Accepted)
            picked = dialog->selectedTime();
        dialog->deleteLater();
    }
    co_return picked;
}

} // namespace rudo
