#pragma once
// Controls of the compounding and practice calculators: an on/off switch with
// its title and subtitle, a check box whose wrapping label toggles it too, a
// card that opens and closes its content, a row of fields in given widths
// that stacks on a narrow page, the filled and text buttons with a glyph, and
// the field filter of the compounding amounts.
#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace rudo {

// A flat button laid out by its own layout (labels inside it pass the mouse
// through): rows that are chosen or opened as a whole. Hover and focus tint it.
class RowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RowButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A flat rounded card in the theme's low surface colour with a thin outline;
// its layout is the caller's.
class PracticeCard : public QFrame {
    Q_OBJECT
public:
    explicit PracticeCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A rounded box in the given colours: an icon at the left of a column holding
// an optional bold heading and the texts; the caller may add widgets below.
class PracticeNoticeCard : public QFrame {
    Q_OBJECT
public:
    PracticeNoticeCard(const QString& icon, const QString& heading, const QStringList& texts, const QColor& background,
                       const QColor& foreground, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }
    // Below the icon and the texts, the card's full width.
    QVBoxLayout* footer() const { return m_footer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background;
    QVBoxLayout* m_column;
    QVBoxLayout* m_footer;
};

// A painted on/off switch in the theme's colours.
class PracticeSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit PracticeSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A title with an optional muted subtitle and a switch at the right; a click
// anywhere on the row flips it. The switch's toggled signal reports changes.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent = nullptr);
    PracticeSwitch* toggle() const { return m_switch; }
    bool isOn() const;
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PracticeSwitch* m_switch;
    QLabel* m_subtitle;
};

// A check box with a wrapping label; a click on the label toggles it as well.
class TickRow : public QWidget {
    Q_OBJECT
public:
    TickRow(const QString& text, bool checked, QWidget* parent = nullptr);
    QCheckBox* box() const { return m_box; }
    QLabel* label() const { return m_label; }
    void setText(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCheckBox* m_box;
    QLabel* m_label;
};

// A card with a header (title, optional subtitle, chevron) that opens and
// closes the content below it; closed at first.
class CollapsibleCard : public QWidget {
    Q_OBJECT
public:
    CollapsibleCard(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);
    QVBoxLayout* content() const { return m_content; }
    QAbstractButton* header() const { return m_header; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    void setTitle(const QString& title);

signals:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* m_header;
    QLabel* m_title;
    QLabel* m_chevron;
    QWidget* m_body;
    QVBoxLayout* m_content;
};

// Widgets side by side in the given stretch proportions; one above the other
// when the row is narrower than stackBelow.
class StretchRow : public QWidget {
    Q_OBJECT
public:
    StretchRow(const QList<QWidget*>& widgets, const QList<int>& stretches, int stackBelow, QWidget* parent = nullptr);
    bool stacked() const;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_layout;
    QList<QWidget*> m_widgets;
    QList<int> m_stretches;
    int m_stackBelow;
};

// A filled button with a Material glyph before its text.
QPushButton* practiceFilledButton(const QString& glyph, const QString& text, const QString& key);
// A text button in the primary colour with a glyph before its text.
QPushButton* practiceTextButton(const QString& glyph, const QString& text, const QString& key);
// A square icon button with a tooltip (also its accessible name).
QAbstractButton* practiceIconButton(const QString& glyph, const QString& tooltip, const QString& key);

// Lets only the digits, "." and "," into the line edit.
void acceptOnlyAmountCharacters(QLineEdit* edit);

} // namespace rudo
