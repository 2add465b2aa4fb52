/*
 * Places widgets in wrapping rows and builds a scrolling column of limited width. Measuring and
 * placing run through the same pass in place, so the height reported for a width is the one the
 * rows then take up.
 */
#include "notes/ui/flow_layout.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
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
    // The layout owns its items, and QLayout's destructor doesn't delete them; the loop ends when
    // takeAt returns null.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }
int FlowLayout::count() const { return int(m_items.size()); }
// QLayout expects null for an index out of range, which value() gives.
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

QSize FlowLayout::sizeHint() const { return minimumSize(); }

QSize FlowLayout::minimumSize() const
{
    // The largest single item, not the sum, since items can wrap until each has a row of its own.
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
        // Hidden widgets take neither room nor a gap.
        if (item->isEmpty())
            continue;
        QSize hint = item->sizeHint();
        hint.setWidth(std::min(hint.width(), rect.width()));
        // The first item of a row never wraps, so an overwide one can't leave an empty row. With
        // width 100, gap 8 and items of 40, the second ends at 88 and stays; the third would end
        // at 136 and wraps.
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
    return y + lineHeight - rect.y();
}

QVBoxLayout* scrollingColumn(QWidget* parent, int maxWidth)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget(area);
    auto* outer = new QHBoxLayout(canvas);
    outer->setContentsMargins(16, 16, 16, 24);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column takes the width first, up to its maximum; the two stretches share what is left
    // and so centre it.
    outer->addStretch(0);
    outer->addWidget(column, 1, Qt::AlignTop);
    outer->addStretch(0);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    area->setWidget(canvas);
    // In a box layout the area gets stretch 1, so it fills the room the other widgets leave.
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout()))
        box->addWidget(area, 1);
    else if (parent->layout())
        parent->layout()->addWidget(area);
    return layout;
}

} // namespace rudo
