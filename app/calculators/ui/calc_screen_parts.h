#pragma once
// Pieces the calculator screens share beyond the calculator views: the
// screen frame and scrolling page column, the result area, text labels,
// coloured boxes and bands, the divider, the drop-down, and the helpers of the
// calculate cycle (dropping focus, rebuilding the result area).
#include "notes/ui/related_notes_button.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

class QBoxLayout;
class QEvent;
class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace rudo {

class CalcResultCard;

// Lays the screen out as a margin-free column with the app bar titled title at
// the top; the screen adds its page below. Yields that column.
QVBoxLayout* calcScreenFrame(QWidget* screen, const QString& title);

// A scroll area added to parent's layout whose content is a column with
// 16-point margins, at most maxWidth wide, centred and top-aligned. Yields the
// column's layout (its parent widget is the column).
QVBoxLayout* calcPageColumn(QWidget* parent, int maxWidth = 760, QScrollArea** area = nullptr);

// The area the results are shown in, added to column: a host widget whose
// column (yielded) has no margins and 12-point spacing.
QVBoxLayout* calcOutputArea(QVBoxLayout* column);

// A word-wrapped plain-text label at a Material text size and weight,
// optionally with a text role of the theme ("muted", "error", "primary").
QLabel* calcText(const QString& text, double size, QFont::Weight weight = QFont::Normal, const QString& role = {},
                 QWidget* parent = nullptr);

// A word-wrapped 12-point muted text named name: footnotes, disclaimers and
// the small print of a result.
QLabel* calcNote(const QString& text, const QString& name);

// Adds the head of a result card: the caption, then the value in large bold
// type, named name.
void addCalcHeadline(CalcResultCard* card, const QString& caption, const QString& value, const QString& name);

// The "İlgili notlar" button under a result, leading to the notes on query.
RelatedNotesButton* calcRelatedNotes(const QString& query);

// A thin horizontal rule in the theme's divider colour.
QFrame* calcDivider(QWidget* parent = nullptr);

// The look of a CalcColorBox; colours are taken as given.
struct CalcBoxLook {
    QColor background;
    QColor foreground;
    QColor border{};                      // none when invalid
    QString icon{};                       // a Material glyph name at the left, or none
    QColor iconColor{};                   // the foreground when invalid
    QFont::Weight weight = QFont::Normal; // of the text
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

// A drop-down in the outlined look of the number fields, its arrow a glyph
// drawn at the right end (a styled box has none of its own).
class CalcChoiceBox : public QComboBox {
protected:
    void paintEvent(QPaintEvent* event) override;
};

// Gives a drop-down the outlined look of the number fields, in the colours of
// the theme in force.
void styleCalcChoice(QComboBox* box);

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

// Whether event is a change of palette or font that changed the appearance
// key; if so, stores the new key in appearance.
bool calcAppearanceChanged(const QEvent* event, QString& appearance);

// Runs rebuild from the event loop: a change of theme reaches every widget
// from one loop, which must not meet deleted ones.
void calcRebuildLater(QObject* screen, std::function<void()> rebuild);

// The tertiary-container pair of the theme in force (the colour scheme has no
// tertiary roles): background and text colour of note boxes.
QColor calcTertiaryContainer();
QColor calcOnTertiaryContainer();

} // namespace rudo
