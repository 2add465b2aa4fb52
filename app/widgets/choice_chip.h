#pragma once
// The outlined chips of the filter and action rows: 8 px corners, 13 pt text,
// 4 by 10 px padding, in the theme's colours.
#include <QString>

class QToolButton;
class QWidget;

namespace rudo {

// A checkable filter chip, the key as its object name: outlined when off,
// filled with the primary container when selected, a tick before its text and
// a heavier font.
QToolButton* choiceChip(const QString& text, bool selected, const QString& key, QWidget* parent);
// Selects or clears a chip made by choiceChip.
void setChipSelected(QToolButton* chip, bool selected);

// An action chip, the key as its object name: a glyph in the primary colour
// beside the text, a faint outline and a tint under the pointer.
QToolButton* actionChip(const QString& glyph, const QString& text, const QString& key, QWidget* parent);

} // namespace rudo
