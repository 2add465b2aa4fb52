/*
 * Lays out, measures and paints the asset tiles and turns mouse releases into tap or delete
 * signals. One function, layoutRow, computes the rectangles of a tile, and painting, row height,
 * clicks and tooltips all go through it, so what is drawn and what reacts cannot drift apart. The
 * model holds finished row data and is replaced as a whole; its reset makes the list view refit
 * itself. The delegate reads the row structures straight from that model, so it draws nothing for
 * an index of another model type.
 */
#include "finance/ui/investment_rows.h"

#include "personal/ui/record_row_delegate.h"
#include "widgets/app_theme.h"
#include "widgets/list_card_delegate.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace rudo {
namespace {

constexpr int kHMargin = ListCardDelegate::kHMargin;
constexpr int kVMargin = 4;
constexpr int kLeadingGlyph = 24;
constexpr int kTitleGlyph = 18;
constexpr int kDeleteGlyph = 22;
constexpr int kGap = 12;
// A height no text reaches, so that measuring wrapped text is limited by the width alone.
constexpr int kWrap = 100000;

// Gives null for an invalid index or another kind of model, such as a proxy put in between.
// Callers have to check.
const InvestmentRowModel* rowModel(const QModelIndex& index)
{
    return qobject_cast<const InvestmentRowModel*>(index.model());
}

QFont lineFont(const InvestmentRowLine& line) { return RecordRowDelegate::lineFont(line.bold); }

QFont valueFont(const InvestmentRowLine& line)
{
    return line.bold ? TextScale::font(15, QFont::Bold) : ListCardDelegate::subtitleFont();
}

int wrappedHeight(const QFont& font, const QString& text, int width)
{
    // Without any width nothing can be wrapped, so the height of a single line is assumed.
    if (width <= 0)
        return QFontMetrics(font).height();
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, kWrap), Qt::TextWordWrap, text).height();
}

// The title's room: the text column less the glyph after it.
int titleWidth(const InvestmentRowData& row, int textWidth)
{
    return row.titleGlyph.isEmpty() ? textWidth : std::max(0, textWidth - kTitleGlyph - 4);
}

// The paint method advances by the same heights and gaps; a change here must be made there too, or
// the lines leave their block.
int textBlockHeight(const InvestmentRowData& row, int width)
{
    int height = wrappedHeight(ListCardDelegate::titleFont(), row.title, titleWidth(row, width));
    for (const InvestmentRowLine& line : row.lines)
        height += ListCardDelegate::kTextSpacing + wrappedHeight(lineFont(line), line.text, width);
    return height;
}

int valuesBlockHeight(const InvestmentRowData& row, int width)
{
    int height = 0;
    // The gap is added only from the second line on, while height is already above zero.
    for (const InvestmentRowLine& line : row.values)
        height += (height ? ListCardDelegate::kTextSpacing : 0) + wrappedHeight(valueFont(line), line.text, width);
    return height;
}

// The widest value line, at most a little under half the room.
int valuesWidth(const InvestmentRowData& row, int room)
{
    int width = 0;
    for (const InvestmentRowLine& line : row.values)
        width = std::max(width, QFontMetrics(valueFont(line)).horizontalAdvance(line.text) + 2);
    // Capped at 45 percent: with 400 pixels of room the values get at most 180, and longer ones
    // wrap. The 2 pixels added above keep a line that just fits from wrapping through rounding.
    return std::min(width, room * 9 / 20);
}

// A part the row does not have keeps its null rectangle, which is empty and contains no point.
// Painting and hit tests rely on that instead of asking the row again.
struct RowLayout {
    QRect leading, text, titleGlyph, values, remove;
};

// Works from the edges inward: leading glyph on the left, then delete button and values from the
// right, and the text gets what remains. The order matters, since each step narrows the room for
// the next. Everything is centred on the card's middle line.
RowLayout layoutRow(const QRect& card, const InvestmentRowData& row)
{
    RowLayout l;
    const int cy = card.center().y();
    int left = card.left() + ListCardDelegate::kLeftPadding;
    if (!row.leadingGlyph.isEmpty()) {
        l.leading = QRect(left, cy - kLeadingGlyph / 2, kLeadingGlyph, kLeadingGlyph);
        // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge
        // behind it.
        left = l.leading.right() + 1 + kGap;
    }
    int right = card.right() + 1 - (row.deletable ? 4 : ListCardDelegate::kRightPadding);
    if (row.deletable) {
        const int b = InvestmentRowDelegate::kButtonSize;
        l.remove = QRect(right - b, cy - b / 2, b, b);
        right = l.remove.left() - 4;
    }
    const int valuesW = row.values.empty() ? 0 : valuesWidth(row, std::max(0, right - left));
    if (valuesW > 0) {
        const int h = valuesBlockHeight(row, valuesW);
        l.values = QRect(right - valuesW, cy - h / 2, valuesW, h);
        right = l.values.left() - kGap;
    }
    const int width = std::max(0, right - left);
    const int h = textBlockHeight(row, width);
    l.text = QRect(left, cy - h / 2, width, h);
    if (!row.titleGlyph.isEmpty()) {
        const QFontMetrics fm(ListCardDelegate::titleFont());
        // The glyph follows a short title directly and stops at the right edge for a long one. In
        // a text column of 300 the title has 278: a title 120 wide puts the glyph at 124, one of
        // 500 puts it at 282, ending at 300. It is centred on the first line.
        const int titleW = std::min(fm.horizontalAdvance(row.title), titleWidth(row, width));
        l.titleGlyph = QRect(left + titleW + 4, l.text.top() + (fm.height() - kTitleGlyph) / 2, kTitleGlyph,
                             kTitleGlyph);
    }
    return l;
}

} // namespace

void InvestmentRowModel::setRows(std::vector<InvestmentRowData> rows)
{
    // The reset brackets tell the views that old indexes are void; the end signal also triggers
    // the refit in FittedRowsView.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int InvestmentRowModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant InvestmentRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const InvestmentRowData& r = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return r.title;
    if (role == KeyRole)
        return r.key;
    return {};
}

InvestmentRowDelegate::Parts InvestmentRowDelegate::parts(const QRect& rowRect, const QModelIndex& index) const
{
    Parts p;
    const InvestmentRowModel* model = rowModel(index);
    if (!model)
        return p;
    p.card = rowRect.adjusted(kHMargin, kVMargin, -kHMargin, -kVMargin);
    const RowLayout l = layoutRow(p.card, model->row(index.row()));
    p.leading = l.leading;
    p.text = l.text;
    p.titleGlyph = l.titleGlyph;
    p.values = l.values;
    p.remove = l.remove;
    return p;
}

QSize InvestmentRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int viewWidth = RecordRowDelegate::viewWidth(option);
    const int width = viewWidth > 0 ? viewWidth : 400;
    const InvestmentRowModel* model = rowModel(index);
    int content = kLeadingGlyph;
    if (model) {
        const InvestmentRowData& row = model->row(index.row());
        // The height of 400 is arbitrary: it only shifts the rectangles, while the block heights
        // depend on the width. The width must equal that of the card in parts(), otherwise text
        // would wrap differently when painted than when measured.
        const RowLayout l = layoutRow(QRect(kHMargin, 0, width - 2 * kHMargin, 400), row);
        // The tallest part decides the height, with the glyph size as the least. The delete button
        // counts only where the row has one.
        content = std::max({content, l.text.height(), l.values.height(), row.deletable ? kButtonSize : 0});
    }
    // The outer margin is added twice because parts() takes it off above and below the card.
    return {width, content + 2 * ListCardDelegate::kVPadding + 2 * kVMargin};
}

void InvestmentRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const InvestmentRowModel* model = rowModel(index);
    if (!model)
        return;
    const InvestmentRowData& row = model->row(index.row());
    const ColorScheme& s = AppTheme::current().scheme;
    const Parts part = parts(option.rect, index);
    // The painter is shared with the view and the other rows, so its pen, font and hints are put
    // back at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    ListCardDelegate::paintCardBackground(p, part.card, ListCardDelegate::cardFill(index.row()), option.state);
    if (!part.leading.isEmpty())
        ListCardDelegate::paintGlyph(p, part.leading, row.leadingGlyph, kLeadingGlyph,
                                     row.leadingColor.isValid() ? row.leadingColor : s.primary);

    const QFont titleFont = ListCardDelegate::titleFont();
    // Measured as in layoutRow, with the room for the title glyph taken off, so the wrapped title
    // cannot run into the glyph.
    const int titleW = titleWidth(row, part.text.width());
    int y = part.text.top();
    int h = wrappedHeight(titleFont, row.title, titleW);
    p->setFont(titleFont);
    p->setPen(s.onSurface);
    p->drawText(QRect(part.text.left(), y, titleW, h), Qt::TextWordWrap, row.title);
    y += h;
    if (!part.titleGlyph.isEmpty())
        ListCardDelegate::paintGlyph(p, part.titleGlyph, row.titleGlyph, 16, s.outline);
    for (const InvestmentRowLine& line : row.lines) {
        y += ListCardDelegate::kTextSpacing;
        const QFont font = lineFont(line);
        h = wrappedHeight(font, line.text, part.text.width());
        RecordRowDelegate::paintWrappedLine(p, QRect(part.text.left(), y, part.text.width(), h), line.text, font,
                                            line.color);
        y += h;
    }

    y = part.values.top();
    for (const InvestmentRowLine& line : row.values) {
        const QFont font = valueFont(line);
        h = wrappedHeight(font, line.text, part.values.width());
        p->setFont(font);
        // An invalid colour stands for the theme's normal text colour, resolved at paint time.
        p->setPen(line.color.isValid() ? line.color : s.onSurface);
        p->drawText(QRect(part.values.left(), y, part.values.width(), h), Qt::AlignRight | Qt::TextWordWrap, line.text);
        y += h + ListCardDelegate::kTextSpacing;
    }
    if (!part.remove.isEmpty())
        ListCardDelegate::paintGlyph(p, part.remove, QStringLiteral("delete_outline"), kDeleteGlyph,
                                     s.onSurfaceVariant);
    p->restore();
}

bool InvestmentRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    // Acts on release, not on press. Other events keep the default handling of the base class.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint pos = mouse->position().toPoint();
    const Parts part = parts(option.rect, index);
    // The row is larger than its card, so a release in the margin between two cards does nothing.
    if (!part.card.contains(pos))
        return false;
    // The delete area lies inside the card and is therefore tested first; a release there must not
    // open the form as well.
    if (part.remove.contains(pos))
        emit deleteRequested(index.row());
    else
        emit tapped(index.row());
    return true;
}

bool InvestmentRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Parts part = parts(option.rect, index);
    const InvestmentRowModel* model = rowModel(index);
    // Stays empty when the pointer is over neither the delete button nor the title glyph, and
    // showTip is called in that case too.
    QString tip;
    if (part.remove.contains(event->pos()))
        tip = QStringLiteral("Sil");
    else if (model && part.titleGlyph.contains(event->pos()))
        tip = model->row(index.row()).titleGlyphTooltip;
    return RecordRowDelegate::showTip(event, view, tip);
}

// setItemDelegate does not take ownership, so the delegate gets the view as its parent and is
// destroyed with it.
FittedRowsView::FittedRowsView(InvestmentRowModel* model, const QString& objectName, QWidget* parent)
    : FittedListView(parent), m_model(model), m_delegate(new InvestmentRowDelegate(this))
{
    setObjectName(objectName);
    setModel(model);
    setItemDelegate(m_delegate);
    // Connected after setModel, so the view's own handling of the reset runs first and refit finds
    // the new rows in place.
    connect(model, &QAbstractItemModel::modelReset, this, &FittedRowsView::refit);
}

} // namespace rudo
