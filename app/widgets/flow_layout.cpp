/*
 * Flows its items from left to right and starts a new row when the next one would cross the right
 * edge. The same routine, place(), measures for heightForWidth() and positions for setGeometry(),
 * so the height asked for and the rows laid out follow one calculation. The layout owns its items
 * through a list of plain pointers.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace rudo {

FlowLayout::FlowLayout(QWidget* parent, int gap, int rowGap)
    : QLayout(parent), m_gap(gap), m_rowGap(rowGap < 0 ? gap : rowGap)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }
int FlowLayout::count() const { return int(m_items.size()); }
// value() gives null for an index out of range, as QLayout expects.
QLayoutItem* FlowLayout::itemAt(int index) const { return m_items.value(index); }
QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}
Qt::Orientations FlowLayout::expandingDirections() const { return {}; }
bool FlowLayout::hasHeightForWidth() const { return true; }
int FlowLayout::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

QSize FlowLayout::sizeHint() const
{
    // One row when there is room for it.
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // The gap is added only after a first item: two items 50 wide with a gap of 8 give 108.
        width += item->sizeHint().width() + (width > 0 ? m_gap : 0);
        height = std::max(height, item->sizeHint().height());
    }
    return {width, height};
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

int FlowLayout::place(const QRect& rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize natural = item->sizeHint();
        const int width = std::min(natural.width(), rect.width());
        const QSize hint(width, item->hasHeightForWidth() ? item->heightForWidth(width) : natural.height());
        // The first item of a row never wraps. QRect::right() is the last column inside, hence the
        // + 1: in 100 columns with a gap of 8, two items of 46 end at exactly 100 and share a row,
        // while two of 47 would reach 102 and wrap.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + m_rowGap;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_gap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // Adds the last row, which no wrap has counted yet; without visible items the result is 0.
    return y + lineHeight - rect.y();
}

} // namespace rudo
