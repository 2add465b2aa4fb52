/*
 * Adds up the row heights and reports the sum as both preferred and minimum height, so the
 * surrounding layout gives the list room for all its rows. Font and width changes lay the rows out
 * again and announce the new size.
 */
#include "finance/ui/fitted_list_view.h"

#include "widgets/app_theme.h"

#include <QEvent>

namespace rudo {

FittedListView::FittedListView(QWidget* parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // The fixed vertical policy makes the layout take the height from sizeHint as it is.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TextScale::setFont(this, 14);
}

QSize FittedListView::sizeHint() const
{
    // Rows of 60, 72 and 72 pixels with no frame give 204; without a model just the frame counts.
    int height = 0;
    if (model())
        for (int r = 0; r < model()->rowCount(); ++r)
            height += sizeHintForRow(r);
    return {QListView::sizeHint().width(), height + 2 * frameWidth()};
}

QSize FittedListView::minimumSizeHint() const { return {0, sizeHint().height()}; }

void FittedListView::refit()
{
    doItemsLayout();
    updateGeometry();
}

void FittedListView::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refit();
}

void FittedListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Wrapped lines change the rows' heights with the width.
    scheduleDelayedItemsLayout();
    updateGeometry();
}

} // namespace rudo
