#pragma once
// The date, date-and-time and month fields of the record forms. The date
// fields are one tap target in an outlined frame: the label above the value
// (the long Turkish date, "5 Mart 2025", or "Seçiniz" muted when there is none)
// and a symbol at the end; a tap (or Space/Enter) opens the pickers. A picked
// value is shown and reported through changed(); cancelling changes nothing.
#include "widgets/tap_field_frame.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>

#include <optional>

class QComboBox;
class QLabel;

namespace rudo {

// The outlined tap frame the date fields share.
class PickerFieldFrame : public TapFieldFrame {
    Q_OBJECT
public:
    PickerFieldFrame(const QString& label, const QString& glyph, QWidget* parent = nullptr);

    QString label() const;
    // The text shown as the value ("Seçiniz" when there is none).
    QString shownText() const;

protected:
    // An empty text shows "Seçiniz" in the muted outline colour.
    void setValueText(const QString& text);
    QString fieldStyleSheet() const override;

private:
    QLabel* m_label;
    QLabel* m_value;
    bool m_empty = true;
};

class DateField : public PickerFieldFrame {
    Q_OBJECT
public:
    explicit DateField(const QString& label, std::optional<QDate> value = std::nullopt, QWidget* parent = nullptr);

    std::optional<QDate> value() const { return m_value; }
    void setValue(std::optional<QDate> value);
    // The picker's bounds; without them 1 January of the current year minus 15
    // and 1 January of the current year plus 20.
    void setBounds(std::optional<QDate> first, std::optional<QDate> last);
    QDate firstDate() const;
    QDate lastDate() const;

    // The tap: the date picker on the value (today when none), headed by the
    // label, "Vazgeç" and "Seç".
    QCoro::Task<> pick();

signals:
    void changed(const QDate& date);

private:
    std::optional<QDate> m_value;
    std::optional<QDate> m_first;
    std::optional<QDate> m_last;
};

class DateTimeField : public PickerFieldFrame {
    Q_OBJECT
public:
    explicit DateTimeField(const QString& label, std::optional<QDateTime> value = std::nullopt,
                           QWidget* parent = nullptr);

    std::optional<QDateTime> value() const { return m_value; }
    void setValue(std::optional<QDateTime> value);

    // The tap: the date picker (value or now, 1 January of the current year
    // minus 5 to plus 10, headed by the label, "Vazgeç" and "İleri"), then, while
    // the field still exists, the time picker (the value's time or now). Only
    // when both are picked: the local date-time with seconds zero.
    QCoro::Task<> pick();

signals:
    void changed(const QDateTime& dateTime);

private:
    std::optional<QDateTime> m_value;
};

// A drop-down of the twelve Turkish month names carrying 1 to 12, with its
// label above it; validate() rejects an empty choice with "Ay seçiniz".
class MonthField : public QWidget {
    Q_OBJECT
public:
    explicit MonthField(const QString& label, std::optional<int> value = std::nullopt, QWidget* parent = nullptr);

    std::optional<int> value() const;
    void setValue(std::optional<int> month);
    std::optional<QString> validate() const;
    QComboBox* comboBox() const { return m_combo; }

signals:
    void changed(int month);

private:
    QComboBox* m_combo;
};

} // namespace rudo
