#pragma once
// Small layout pieces shared by the full-window screens.
#include <QFont>
#include <QMargins>
#include <QString>

class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace rudo {

// How scrollColumn places its column inside the scroll area.
struct ColumnStyle {
    QMargins margins;                       // around the column
    Qt::Alignment alignment = Qt::AlignTop; // the column's vertical place
    bool centred = true;                    // centred horizontally once at maxWidth (else at the left)
    int spacing = 0;                        // between the column's rows
    int stretch = -1;                       // the area's stretch in a box layout of parent; -1: added plainly
};

// A scroll area filling parent (added to its layout, if any) whose content is a
// column of at most maxWidth laid out by style. Yields the column's layout.
QVBoxLayout* scrollColumn(QWidget* parent, int maxWidth, const ColumnStyle& style, QScrollArea** area = nullptr);

// A scroll area filling parent whose content is a column of at most maxWidth,
// centred horizontally (and vertically while it fits). Yields the column's layout.
QVBoxLayout* centredColumn(QWidget* parent, int maxWidth, QScrollArea** area = nullptr);

// A scroll area filling parent (added to its layout) whose content is a column
// of at most maxWidth, centred horizontally and aligned to the top.
QVBoxLayout* scrollingColumn(QWidget* parent, int maxWidth);

// The head of a centred start-up screen in column: an empty icon label (the
// caller draws its picture), 12 below it the title named "title" in size and
// weight, both centred. Yields the icon label.
QLabel* centredHeading(QVBoxLayout* column, const QString& title, double size, QFont::Weight weight);

// A word-wrapped plain-text label at the Material text size, optionally with a
// text role of the theme ("muted", "error", "primary").
QLabel* textLabel(const QString& text, double size, QWidget* parent, const QString& role = {});

// A list view for rows its delegate paints as cards: no frame, no selection,
// per-pixel vertical scrolling, rows of their own heights, transparent behind the cards.
QListView* cardListView(QWidget* parent, const QString& objectName);

// A filled button in the theme's look (corner radius 12, tall).
QPushButton* themedFilledButton(const QString& text, QWidget* parent);

} // namespace rudo
