#pragma once
// Pieces of the SGK forms: section headings, note lines, picker rows and money fields.
#include "personal/ui/date_fields.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace rudo {

// The heading in Turkish upper case, small, heavy, in the primary colour.
QLabel* sgkSectionHeading(const QString& title);

enum class SgkNoteKind { warning, info };
// An icon and a small text: a dark orange warning or a muted information line.
QWidget* sgkNote(const QString& text, SgkNoteKind kind);

// A caption above a control, in one column widget.
QWidget* sgkCaptioned(const QString& caption, QWidget* control, const QString& help = {});

// A money entry: suffix "TL", digits read as kuruş (TurkishMoneyInputFormatter),
// the stored amount shown as "1.234,56", exactly 0 as an empty field.
QLineEdit* sgkMoneyField(const QString& key, double value);
// The amount of a money field; 0 when empty.
double sgkMoneyValue(const QLineEdit* field);

// A date or period field in the outlined look of the record forms' date
// fields: its label above the value text (or "Seçiniz"), opening a picker on a
// tap, Space or Enter, and ending in a calendar icon, or in a clear button
// while a clear action is set.
class SgkPickerRow : public PickerFieldFrame {
    Q_OBJECT
public:
    SgkPickerRow(const QString& label, std::function<void()> onPick, QWidget* parent = nullptr);
    void setValueText(const QString& text);
    // What the field shows ("Seçiniz" for an empty value text).
    QString valueText() const { return shownText(); }
    // A clear button instead of the calendar icon while set.
    void setClearAction(std::function<void()> onClear);
    QToolButton* clearButton() const { return m_clear; }

private:
    QToolButton* m_clear;
    std::function<void()> m_onPick;
    std::function<void()> m_onClear;
};

} // namespace rudo
