#pragma once
// Small styling pieces the screens share: colours as style-sheet text, sizes
// that grow with the text scale, plain labels and icon labels.
#include <QFont>
#include <QString>

class QColor;
class QComboBox;
class QLabel;
class QTabBar;
class QWidget;

namespace rudo {

// "#rrggbb" of a colour, for style sheets.
QString rgb(const QColor& c);
// "rgba(r, g, b, a)" of a colour at an opacity of 0..1, for style sheets.
QString rgba(const QColor& c, double alpha);
// A pixel size (icons, stripes) that grows with the text scale in force.
int scaled(double size);

// A word-wrapped plain-text label at the given text size.
QLabel* plainLabel(const QString& text, double size, QWidget* parent, QFont::Weight weight = QFont::Normal);
// Sets a label's text colour through its palette.
void setTextColor(QLabel* label, const QColor& color);
// Shows a Material icon of size (scaled) in colour on label, sized to it.
void showIcon(QLabel* label, const QString& name, int size, const QColor& color);

// How underlined tabs take their width: their labels' with room at the sides,
// or one width shared out over the whole bar (little room at the sides).
enum class TabFit { natural, shared };
// The application's tabs: flat, on a thin line, the selected one in the primary
// colour and underlined with it; no base line of the style. The look follows a
// change of theme.
void styleUnderlinedTabs(QTabBar* bar, TabFit fit = TabFit::natural);
// The one look of the drop-downs, that of the filled text fields beside them:
// the container colour, rounded corners, the Material arrow at the end and the
// primary colour's frame while focused or open; a placeholder ("Banka seçin")
// in the hint colour of the text fields. It follows a change of theme.
void styleFilledComboBox(QComboBox* box);

// Marks a form field as holding an error, or no longer: the text fields,
// drop-downs and date fields in `field` (it or the controls inside it) take
// the error colour on their frame, as the shared looks draw it. The message
// under the field says why.
void setFieldError(QWidget* field, bool error);
// Whether the field, or a control inside it, is marked so.
bool hasFieldError(const QWidget* field);
// Shows `text` in `message`, the line under a form field, and marks the field
// (setFieldError); an empty text hides the line and takes the mark away.
void showFieldMessage(QWidget* field, QLabel* message, const QString& text);
// Applies the style sheets again to a widget whose dynamic property, read by
// a style sheet's selector, has changed.
void repolish(QWidget* widget);

} // namespace rudo
