#pragma once
// The bar at the top of a screen: a back arrow while the screen can be left
// (it pops the page from its navigation stack), the title and trailing actions.
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace rudo {

class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Adds a widget at the right end.
    void addAction(QWidget* action);
    // Off: never show the back arrow.
    void setBackEnabled(bool enabled);
    QToolButton* backButton() const { return m_back; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateBack();

    QToolButton* m_back;
    QLabel* m_title;
    QHBoxLayout* m_actions;
    bool m_backEnabled = true;
};

// A square icon action for an app bar: the Material glyph in the bar's text
// colour, the tooltip also as its accessible name, key as its object name.
QToolButton* appBarGlyphButton(const QString& glyph, const QString& tooltip, const QString& key, QWidget* parent);

} // namespace rudo
