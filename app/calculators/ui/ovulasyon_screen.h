#pragma once
// The ovulation calculator: from the first day of the last period, the cycle
// length and the luteal phase it predicts the ovulation day, the fertile
// window, the next period, the first day for a pregnancy test and the due date,
// shows the first cycle day by day and lists the next three cycles. "Today"
// comes from TrClock. Nothing is stored.
#include "calculators/ovulation.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class CalcNumberField;

// One day of the cycle strip: its number on a filled square, framed in the
// error colour when it is today.
class CycleDaySquare : public QWidget {
    Q_OBJECT
public:
    CycleDaySquare(int day, const QColor& fill, const QColor& textColour, bool today, QWidget* parent = nullptr);

    int day() const { return m_day; }
    QColor fill() const { return m_fill; }
    QColor textColour() const { return m_textColour; }
    bool today() const { return m_today; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_day;
    QColor m_fill;
    QColor m_textColour;
    bool m_today;
};

// The framed row of the last period: calendar icon, caption, the chosen day
// or "Tarih seçin", and the edit icon; activating it opens the date picker.
class PeriodDateRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit PeriodDateRow(QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_value;
};

class OvulasyonScreen : public QWidget {
    Q_OBJECT
public:
    explicit OvulasyonScreen(QWidget* parent = nullptr);

    static QString title();
    static QStringList sources();
    // The earliest day the picker offers: the same month and day a year
    // before today, 29 February rolling over to 1 March.
    static QDate pickerFirstDay(const QDate& today);
    // The square colours of the strip.
    static QColor peakColour();    // #43A047
    static QColor fertileColour(); // #A5D6A7

    // Replaces the last period as the picker does; the result stays.
    void setLastPeriod(const QDate& date);
    const std::optional<QDate>& lastPeriod() const { return m_lastPeriod; }
    // Checks the inputs and shows the error or the result, as "Hesapla" does.
    void calculate();

    const std::optional<QString>& error() const { return m_error; }
    const QList<OvulationCycle>& cycles() const { return m_cycles; }
    PeriodDateRow* dateRow() const { return m_dateRow; }
    QToolButton* advancedToggle() const { return m_advancedToggle; }
    QWidget* advancedSection() const { return m_advanced; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> pickLastPeriod();
    void styleAdvancedToggle();
    std::optional<QString> check();
    void render();

    PeriodDateRow* m_dateRow;
    CalcNumberField* m_cycle;
    QToolButton* m_advancedToggle;
    QWidget* m_advanced;
    CalcNumberField* m_luteal;
    QVBoxLayout* m_output;
    std::optional<QDate> m_lastPeriod;
    std::optional<QString> m_error;
    QList<OvulationCycle> m_cycles;
    int m_cycleLength = kOvulationDefaultCycle;
    QString m_appearance;
};

} // namespace rudo
