/*
 * Sets up the widgets that product list screens have in common and draws their cards. The set-up
 * functions fix behaviour and layout once and leave the colours to the screen. paintMarketCard()
 * instead reads the theme at each call, so painted cards take a new theme at their next repaint.
 * marketWrappedHeight() gives the text heights needed to size such cards.
 */
#include "market/ui/market_list.h"

#include "market/ui/market_ui_parts.h"
#include "widgets/app_theme.h"
#include "widgets/style_helpers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>

namespace rudo {

QLineEdit* marketSearchField(const QString& hint, const QString& objectName, QWidget* parent, QAction*& magnifier)
{
    auto* search = new QLineEdit(parent);
    search->setObjectName(objectName);
    search->setPlaceholderText(hint);
    search->setAccessibleName(hint);
    search->setClearButtonEnabled(true);
    // The field owns the action; the caller keeps the pointer to set its icon.
    magnifier = search->addAction(QIcon(), QLineEdit::LeadingPosition);
    TextScale::setFont(search, 16);
    return search;
}

MarketChipRow marketChipRow(const QString& objectName, QWidget* parent)
{
    MarketChipRow r;
    r.strip = new MarketChipStrip(parent);
    r.strip->setObjectName(objectName);
    r.strip->setFrameShape(QFrame::NoFrame);
    r.strip->setWidgetResizable(true);
    r.strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    r.strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    r.strip->viewport()->setAutoFillBackground(false);
    // The row is not yet the strip's widget. Until setWidget() is given one,
    // MarketChipStrip::fit() returns without setting a height.
    r.row = new QWidget(r.strip);
    r.row->setAutoFillBackground(false);
    r.chips = new QHBoxLayout(r.row);
    r.chips->setContentsMargins(0, 0, 0, 0);
    r.chips->setSpacing(8);
    return r;
}

void setUpMarketCardList(QListView* list, const QString& objectName)
{
    list->setObjectName(objectName);
    list->setFrameShape(QFrame::NoFrame);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setResizeMode(QListView::Adjust);
    list->setMouseTracking(true);
    list->viewport()->setAutoFillBackground(false);
    list->setAccessibleName(QStringLiteral("Ürünler"));
}

void paintMarketCard(QPainter* p, const QRect& row, int gapY, QStyle::State state)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QPainterPath path;
    // The half pixel puts the 1 px outline on whole pixels. A row 80 high with gapY 4 gives a card
    // from 4.5 to 75.5.
    path.addRoundedRect(QRectF(row).adjusted(0.5, gapY + 0.5, -0.5, -gapY - 0.5), 12, 12);
    p->fillPath(path, s.surfaceContainerLow);
    if (state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        QColor hover = s.onSurface;
        // Focus wins when the card is hovered as well.
        hover.setAlphaF(state & QStyle::State_HasFocus ? 0.10 : 0.05);
        p->fillPath(path, hover);
    }
    p->setPen(QPen(s.outlineVariant, 1));
    p->drawPath(path);
}

int marketWrappedHeight(const QFont& font, int width, const QString& text)
{
    // 100000 is just a height too large to limit the wrapped text.
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
}

} // namespace rudo
