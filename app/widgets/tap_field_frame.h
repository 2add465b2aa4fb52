#pragma once
// The frame of a form field that is tapped rather than typed in (a date, a
// choice from a list): it takes the focus, shows a Material icon at its end
// and reports a tap (a left press and release inside it, PressState), Space,
// Return or Enter as clicked(). A subclass puts its texts before the icon
// (row()), gives the style sheet of its look and calls restyle() once built;
// the frame restyles itself again when the palette changes (dark mode).
#include <QFrame>

class QHBoxLayout;
class QLabel;

namespace rudo {

class TapFieldFrame : public QFrame {
    Q_OBJECT
signals:
    void clicked();

protected:
    TapFieldFrame(const QString& glyph, int iconSize, QWidget* parent);

    // The frame's row: the subclass inserts its texts at index 0; the icon ends it.
    QHBoxLayout* row() const { return m_row; }
    // The frame's style sheet in the theme in force.
    virtual QString fieldStyleSheet() const = 0;
    // Applies fieldStyleSheet() (when it changed) and redraws the icon.
    void restyle();
    // Shows or hides the icon at the end (a control of the subclass may take its place).
    void setIconShown(bool shown);

    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_glyph;
    int m_iconSize;
    QHBoxLayout* m_row;
    QLabel* m_icon;
    bool m_styled = false; // restyle() ran once: the subclass is built
};

} // namespace rudo
