#pragma once
// Small pieces the office register forms share.
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace rudo {

class ToggleSwitch;

// A semi-bold section heading of a form.
QLabel* officeFormHeading(const QString& text, QWidget* parent);
// A drop-down in the filled look with its caption above it; the object name
// of the drop-down is the key.
QWidget* officeCaptionedCombo(const QString& label, const QString& key, QComboBox** combo, QWidget* parent);
// A switch row: the title (and a muted line under it when given) at the left,
// the switch at the right; the switch's object name is the key.
QWidget* officeSwitchRow(const QString& title, const QString& subtitle, const QString& key, ToggleSwitch** toggle,
                         QWidget* parent);
// Makes a line edit a money field (the typed digits read as kuruş), with an
// optional unit shown inside its right end.
void makeOfficeMoneyField(QLineEdit* field, const QString& suffix = {});
// The text of an amount in a money field ("1.234,50"), or empty for none.
QString officeMoneyText(const std::optional<double>& amount);
// A money field's amount; nothing for an empty field.
std::optional<double> officeMoneyValue(const QLineEdit* field);
// The trimmed text, or nothing when it is blank.
std::optional<QString> trimmedOrNone(const QString& text);

} // namespace rudo
