#pragma once
// A row of equal-width segments of which exactly one is selected: checkable
// tool buttons in an exclusive button group, outlined, the selected one filled
// in the theme's container colour. A click on another segment selects it and
// runs the choice action; a click on the selected one does nothing. Where the
// width cannot hold the labels side by side the segments stack.
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QButtonGroup;
class QToolButton;

namespace rudo {

class SegmentSelector : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString label;
        QString icon{}; // a Material glyph name before the label, or none
    };

    SegmentSelector(const QList<Segment>& segments, int selected, std::function<void(int index)> onChosen,
                    QWidget* parent = nullptr);

    int selected() const;
    // Selects without running the choice action.
    void setSelected(int index);
    QToolButton* button(int index) const { return m_buttons.value(index); }
    int count() const { return int(m_buttons.size()); }
    bool stacked() const;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    void arrange(int width);

    QBoxLayout* m_row;
    QButtonGroup* m_group;
    QList<QToolButton*> m_buttons;
    QList<QString> m_icons;
    std::function<void(int)> m_onChosen;
    int m_selected; // the segment the last choice (or setSelected) left selected
    QString m_appearance;
};

} // namespace rudo
