#pragma once
// Small layout pieces shared by the full-window screens.
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace rudo {

// A scroll area filling parent whose content is a column of at most maxWidth,
// centred horizontally (and vertically while it fits). Yields the column's layout.
QVBoxLayout* centredColumn(QWidget* parent, int maxWidth, QScrollArea** area = nullptr);

// A scroll area filling parent (added to its layout) whose content is a column
// of at most maxWidth, centred horizontally and aligned to the top.
QVBoxLayout* scrollingColumn(QWidget* parent, int maxWidth);

// A word-wrapped plain-text label at the Material text size, optionally with a
// text role of the theme ("muted", "error", "primary").
QLabel* textLabel(const QString& text, double size, QWidget* parent, const QString& role = {});

// A filled button in the theme's look (corner radius 12, tall).
QPushButton* themedFilledButton(const QString& text, QWidget* parent);

} // namespace rudo
