#pragma once
// Pieces of the age and growth screens: the outlined button with a leading
// icon of the date pickers, the radio option with a subtitle line, and a row
// that stacks its widgets when the width cannot hold them side by side.
#include <QList>
#include <QPushButton>
#include <QString>

class QBoxLayout;
class QLabel;
class QRadioButton;

namespace rudo {

// An outlined button with a Material glyph before its label; follows the theme.
class OutlinedIconButton : public QPushButton {
    Q_OBJECT
public:
    OutlinedIconButton(const QString& icon, const QString& text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QString m_icon;
    QString m_appearance;
};

// A radio button with a small muted subtitle below its label, shown on demand.
class RadioOption : public QWidget {
    Q_OBJECT
public:
    RadioOption(const QString& label, const QString& subtitle, QWidget* parent = nullptr);

    QRadioButton* radio() const { return m_radio; }
    QLabel* subtitle() const { return m_subtitle; }
    void setSubtitleShown(bool shown);

private:
    QRadioButton* m_radio;
    QLabel* m_subtitle;
};

// Widgets side by side in equal widths while the row is as wide as their
// natural widths together; stacked, each full width, when it is narrower (a
// large text scale in a narrow window), so that no text is cut off.
class AdaptiveRow : public QWidget {
    Q_OBJECT
public:
    explicit AdaptiveRow(int spacing = 12, QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    bool inRow() const;
    // Narrow enough for the stacked form.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    QBoxLayout* m_layout;
    QList<QWidget*> m_items;
};

} // namespace rudo
