#pragma once
// Layout pieces of the notes screens: a layout that places its items in rows,
// wrapping to the next row when the width runs out (chip rows), and a scrolling
// top-aligned column.
#include <QLayout>
#include <QList>

class QVBoxLayout;

namespace rudo {

class FlowLayout : public QLayout {
public:
    // gap: between items in a row; rowGap: between rows (gap when negative).
    explicit FlowLayout(QWidget* parent, int gap = 8, int rowGap = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_gap;
    int m_rowGap;
};

// A scroll area filling parent (added to its layout) whose content is a column
// of at most maxWidth, centred horizontally and aligned to the top.
QVBoxLayout* scrollingColumn(QWidget* parent, int maxWidth);

} // namespace rudo
