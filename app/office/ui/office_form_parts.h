#pragma once
// Small pieces the office register forms share.
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QWidget;

namespace rudo {

// A semi-bold section heading of a form.
QLabel* officeFormHeading(const QString& text, QWidget* parent);
// A drop-down with its caption above it; the object name of the drop-down is the key.
QWidget* officeCaptionedCombo(const QString& label, const QString& key, QComboBox** combo, QWidget* parent);
// The trimmed text, or nothing when it is blank.
std::optional<QString> trimmedOrNone(const QString& text);

} // namespace rudo
