#pragma once
// A layout that places its items in rows, wrapping to the next row when the
// width runs out (chip rows). An item wider than the row gets the row's width
// and the height its content needs there.
#include <QLayout>
#include <QList>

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

} // namespace rudo
