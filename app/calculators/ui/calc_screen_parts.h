#pragma once
// Pieces the calculator screens share beyond the calculator views: the
// scrolling page column, text labels, coloured boxes and bands, the divider,
// and the helpers of the calculate cycle (dropping focus, rebuilding the
// result area).
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QString>

class QBoxLayout;
class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace rudo {

// A scroll area added to parent's layout whose content is a column with
// 16-point margins, at most maxWidth wide, centred and top-aligned. Yields the
// column's layout (its parent widget is the column).
QVBoxLayout* calcPageColumn(QWidget* parent, int maxWidth = 760, QScrollArea** area = nullptr);

// A word-wrapped plain-text label at a Material text size and weight,
// optionally with a text role of the theme ("muted", "error", "primary").
QLabel* calcText(const QString& text, double size, QFont::Weight weight = QFont::Normal, const QString& role = {},
                 QWidget* parent = nullptr);

// A thin horizontal rule in the theme's divider colour.
QFrame* calcDivider(QWidget* parent = nullptr);

// The look of a CalcColorBox; colours are taken as given.
struct CalcBoxLook {
    QColor background;
    QColor foreground;
    QColor border{};                       // none when invalid
    QString icon{};                        // a Material glyph name at the left, or none
    QColor iconColor{};                    // the foreground when invalid
    QFont::Weight weight = QFont::Normal;  // of the text
};

// A full-width rounded box holding an optional icon and a wrapping text:
// category bands, note and information boxes, the contraction alert.
class CalcColorBox : public QFrame {
    Q_OBJECT
public:
    CalcColorBox(const QString& text, const CalcBoxLook& look, QWidget* parent = nullptr);
    QString text() const;
    const CalcBoxLook& look() const { return m_look; }
    QLabel* textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CalcBoxLook m_look;
    QLabel* m_text;
};

// Fields side by side in equal widths, one above the other when the row is
// narrower than stackBelow.
class CalcFieldRow : public QWidget {
    Q_OBJECT
public:
    explicit CalcFieldRow(const QList<QWidget*>& fields, int stackBelow = 480, QWidget* parent = nullptr);
    bool stacked() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_layout;
    int m_stackBelow;
};

// A row with a Material icon at the left of a wrapping text.
QWidget* calcIconRow(const QString& icon, const QColor& iconColor, QLabel* text, QWidget* parent = nullptr);

// Icon sizes grow with the text scale.
int calcIconSize(int size);

// Deletes every widget and nested layout that the layout holds.
void clearLayout(QLayout* layout);

// Takes the keyboard focus away from whatever widget inside root holds it.
void dropFocusWithin(QWidget* root);

// The theme and text scale in force, as a key: a screen rebuilds its result
// when it changes, since result views take fixed colours.
QString calcAppearanceKey();

// The tertiary-container pair of the theme in force (the colour scheme has no
// tertiary roles): background and text colour of note boxes.
QColor calcTertiaryContainer();
QColor calcOnTertiaryContainer();

} // namespace rudo
