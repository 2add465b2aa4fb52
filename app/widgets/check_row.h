#pragma once
// A check box at the leading side of its text, which wraps in a narrow form or
// at a large text size and toggles the box when clicked.
#include <QString>

class QCheckBox;
class QWidget;

namespace rudo {

// The row; the box's object name is the key, its accessible name the text,
// and the text is set at the given Material size.
QWidget* checkRow(const QString& text, const QString& key, QCheckBox** box, QWidget* parent, double textSize = 15);

} // namespace rudo
