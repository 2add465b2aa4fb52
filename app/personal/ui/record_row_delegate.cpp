/*
 * Lays out, measures, paints and hit-tests the cards of a record list. layoutRow() turns a card
 * rectangle and a row description into the rectangles of the parts; sizeHint() runs it on a trial
 * card to learn the row's height, and parts() runs it on the real one. Painting, clicks and
 * tooltips go through parts(), so a click lands on what was drawn. Measuring and painting add up
 * the same spacings separately, so a change in one has to be made in the other. Measured heights
 * are handed to the model to keep, without the extra space under the last row.
 */
#include "personal/ui/record_row_delegate.h"

#include "personal/ui/deadline_chip.h"
#include "personal/ui/entity_list_scaffold.h"
#include "widgets/app_theme.h"
#include "widgets/list_card.h"
#include "widgets/list_card_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace rudo {
namespace {

constexpr int kHMargin = ListCardDelegate::kHMargin;
// The trailing glyph is drawn at 24 in a square of 28, which layoutRow() takes off the right edge
// before it places the buttons.
constexpr int kTrailingWidth = 28;
constexpr int kButtonGlyph = 22;
// Also the size of the toggle glyph and of the leading check box.
constexpr int kTrailingGlyph = 24;
constexpr int kAvatarGlyph = 18; // as ListCardDelegate draws it
constexpr int kChipGap = 8;
const QString kMenuTooltip = QStringLiteral("Menüyü göster");

// Null for an invalid index or when the view shows another kind of model, such as a proxy around
// the list. Callers test for that before they read a row.
const EntityListModel* listModel(const QModelIndex& index)
{
    return qobject_cast<const EntityListModel*>(index.model());
}

// Measuring and painting both take their count from here, so lines past the third neither add
// height nor get drawn.
int lineCount(const RecordRow& row) { return std::min<int>(int(row.lines.size()), RecordRowDelegate::kMaxLines); }

// The height of one subtitle line in a text column of the width: one line, or
// as many as a wrapping line needs.
int lineHeight(const RecordRowLine& line, int width)
{
    const int single = QFontMetrics(ListCardDelegate::subtitleFont()).height();
    // With no width there is nothing to wrap into, so the line counts as a single one.
    if (!line.wrap || width <= 0)
        return single;
    // The rectangle is far taller than a text needs, so only the width decides the wrapping. The
    // bold font is measured where it is used, since wider letters can wrap earlier.
    const QRect r = QFontMetrics(RecordRowDelegate::lineFont(line.bold))
                        .boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, line.text);
    return std::max(single, r.height());
}

// The height of the title and the subtitle lines.
int textBlockHeight(const RecordRow& row, int width)
{
    int height = QFontMetrics(ListCardDelegate::titleFont()).height();
    for (int i = 0; i < lineCount(row); ++i)
        height += ListCardDelegate::kTextSpacing + lineHeight(row.lines[i], width);
    return height;
}

constexpr int kStripeWidth = 6;

// The kind in heavy primary type, the title in the title font cut to what
// is left, then the badge in small heaviest type in the error colour.
void paintTitleWithLeadAndBadge(QPainter* p, const RecordRow& row, const QRect& area)
{
    const ColorScheme& s = AppTheme::current().scheme;
    const QFont titleFont = ListCardDelegate::titleFont();
    QFont leadFont = titleFont;
    leadFont.setWeight(QFont::ExtraBold);
    QFont badgeFont = ListCardDelegate::subtitleFont();
    badgeFont.setWeight(QFont::Black);
    const QFontMetrics titleMetrics(titleFont), leadMetrics(leadFont), badgeMetrics(badgeFont);
    // All three texts stand on the title font's baseline, so their different fonts line up.
    const int baseline = area.top() + titleMetrics.ascent();
    constexpr int kGap = 8;
    int x = area.left();
    if (!row.titleLead.isEmpty()) {
        p->setFont(leadFont);
        p->setPen(s.primary);
        p->drawText(x, baseline, row.titleLead);
        x += leadMetrics.horizontalAdvance(row.titleLead) + kGap;
    }
    // The lead and the badge are drawn whole and the title gives way. In an area 300 wide, a lead
    // of 60 and a badge of 40 leave the title 300 - 68 - 48 = 184.
    const int badgeWidth = row.titleBadge.isEmpty() ? 0 : badgeMetrics.horizontalAdvance(row.titleBadge) + kGap;
    const int titleWidth = std::max(0, area.right() + 1 - x - badgeWidth);
    const QString title = titleMetrics.elidedText(row.title, Qt::ElideRight, titleWidth);
    p->setFont(titleFont);
    p->setPen(s.onSurface);
    p->drawText(x, baseline, title);
    if (!row.titleBadge.isEmpty()) {
        p->setFont(badgeFont);
        p->setPen(s.error);
        // The badge follows the title as drawn, cut or not, instead of standing at the right edge.
        p->drawText(x + titleMetrics.horizontalAdvance(title) + kGap, baseline, row.titleBadge);
    }
}

} // namespace

// Counts the rows without a parent, as in a flat list. An index without a model is not the last.
bool RecordRowDelegate::isLast(const QModelIndex& index) const
{
    return index.model() && index.row() == index.model()->rowCount() - 1;
}

namespace {

// Where the parts of a row go inside a card of the given rectangle. A chip
// that would leave the texts too little room goes under them instead.
struct RowLayout {
    // A part the row lacks keeps its null rectangle, which contains no point and is skipped in
    // painting.
    QRect avatar, text, chip, toggle, menu, trailing;
    // The text rectangle does not include a chip placed under it, so sizeHint() adds the gap and
    // the chip itself when this is set.
    bool chipBelow = false;
    std::vector<QRect> deadlines;
    int contentHeight = 0; // of a card with deadline boxes: the header line, a gap and the boxes
};

// The deadline boxes: the label in small semi-bold above the chip.
constexpr int kBoxPadding = 8;
// Used both between the boxes of a line and between the lines.
constexpr int kBoxGap = 8;
constexpr int kBoxLabelGap = 4;

QFont deadlineLabelFont()
{
    QFont f = ListCardDelegate::subtitleFont();
    f.setWeight(QFont::DemiBold);
    return f;
}

// The wider of label and chip sets the width, with padding on both sides: a label of 60 over a
// chip of 48 gives max(62, 48) + 16 = 78.
QSize deadlineBoxSize(const RecordRowDeadline& deadline)
{
    const QFontMetrics label(deadlineLabelFont());
    const QSize chip = chipSize(deadline.chip.text);
    // Two pixels of slack: drawing rounds differently from measuring.
    const int labelWidth = int(std::ceil(QFontMetricsF(deadlineLabelFont()).horizontalAdvance(deadline.label))) + 2;
    return {std::max(labelWidth, chip.width()) + 2 * kBoxPadding,
            label.height() + kBoxLabelGap + chip.height() + 2 * kBoxPadding};
}

// The boxes side by side from (left, top), wrapping onto a new line at the width.
std::vector<QRect> flowDeadlineBoxes(const RecordRow& row, int left, int top, int width)
{
    std::vector<QRect> rects;
    int x = left;
    int y = top;
    int lineHeight = 0;
    for (const RecordRowDeadline& deadline : row.deadlines) {
        QSize size = deadlineBoxSize(deadline);
        // No box is wider than the line it stands in; paintDeadlineBox() then cuts the label and
        // narrows the chip to fit.
        size.setWidth(std::min(size.width(), std::max(0, width)));
        // The first box of a line stays there whatever its width, so no line is left empty. At a
        // width of 300, boxes of 140 start at 0 and 148; the third would end at 296 + 140 = 436
        // and so opens a new line.
        if (x > left && x + size.width() > left + width) {
            x = left;
            y += lineHeight + kBoxGap;
            lineHeight = 0;
        }
        rects.emplace_back(x, y, size.width(), size.height());
        x += size.width() + kBoxGap;
        lineHeight = std::max(lineHeight, size.height());
    }
    return rects;
}

// Follows the steps of deadlineBoxSize() from the top: padding, label, gap, chip. The two have to
// change together.
void paintDeadlineBox(QPainter* p, const QRect& box, const RecordRowDeadline& deadline)
{
    const ColorScheme& s = AppTheme::current().scheme;
    p->setPen(QPen(s.outlineVariant, 1));
    p->setBrush(s.surface);
    // Half a pixel inwards puts the one-pixel pen on pixel centres, which keeps the antialiased
    // border sharp and inside the box.
    p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QFont font = deadlineLabelFont();
    const QFontMetrics metrics(font);
    // In a box of its full size this is at least the label's measured width, so the label is cut
    // only where the box was narrowed.
    const int inner = box.width() - 2 * kBoxPadding;
    p->setFont(font);
    p->setPen(s.onSurfaceVariant);
    p->drawText(box.left() + kBoxPadding, box.top() + kBoxPadding + metrics.ascent(),
                metrics.elidedText(deadline.label, Qt::ElideRight, inner));
    const QSize chip = chipSize(deadline.chip.text);
    paintChip(p,
              QRect(box.left() + kBoxPadding, box.top() + kBoxPadding + metrics.height() + kBoxLabelGap,
                    std::min(chip.width(), inner), chip.height()),
              deadline.chip.text, deadline.chip.color);
}

// Declared ahead because the two layout functions call each other.
RowLayout layoutRow(const QRect& card, const RecordRow& row, bool menu, bool toggle);

// A card with deadline boxes: the header line (avatar, texts, buttons) at the
// top of the card, the boxes wrapped under it across the card's width.
RowLayout layoutBoxedRow(const QRect& card, const RecordRow& row, bool menu, bool toggle)
{
    // Without its deadlines the copy takes the ordinary path through layoutRow(); with them the
    // call would come back here without end.
    RecordRow head = row;
    head.deadlines.clear();
    // This first pass is only for the text height, which depends on the card's width and not on
    // its height.
    const int textHeight = layoutRow(card, head, menu, toggle).text.height();
    const int headHeight = std::max(
        {2 * ListCard::kAvatarRadius, textHeight, menu || toggle ? int(RecordRowDelegate::kButtonSize) : 0});
    // The second pass gets a card cut down to the header, so that avatar, texts and buttons centre
    // on the header line instead of on the whole card. The boxes begin right under this card,
    // after its lower padding.
    const QRect headCard(card.left(), card.top(), card.width(), headHeight + 2 * ListCardDelegate::kVPadding);
    RowLayout l = layoutRow(headCard, head, menu, toggle);
    const int left = card.left() + ListCardDelegate::kLeftPadding;
    const int width = card.width() - ListCardDelegate::kLeftPadding - ListCardDelegate::kRightPadding;
    l.deadlines = flowDeadlineBoxes(row, left, headCard.bottom() + 1, width);
    int boxes = 0;
    for (const QRect& r : l.deadlines)
        boxes = std::max(boxes, r.bottom() + 1 - (headCard.bottom() + 1));
    // Leaves out the padding above the header and below the boxes, which sizeHint() adds. A header
    // of 40, a padding of 12 and boxes reaching 70 down would give 40 + 12 + 70 = 122.
    l.contentHeight = headHeight + ListCardDelegate::kVPadding + boxes;
    return l;
}

constexpr int kChipBelowGap = 4;

// Works inwards from the right edge: the variable right is the end of the space still free, and
// each part placed there moves it left. The order trailing glyph, menu, toggle, chip decides which
// stands outermost, and the texts get what remains.
RowLayout layoutRow(const QRect& card, const RecordRow& row, bool menu, bool toggle)
{
    if (!row.deadlines.empty())
        return layoutBoxedRow(card, row, menu, toggle);
    RowLayout l;
    const int cy = card.center().y();
    const int avatar = 2 * ListCard::kAvatarRadius;
    // In a card of even height center() lies half a pixel above the middle, hence the + 1. For a
    // card from 0 to 199 it gives 99, and an avatar of 40 then covers 80 to 119.
    l.avatar = QRect(card.left() + ListCardDelegate::kLeftPadding, cy - avatar / 2 + 1, avatar, avatar);
    const int buttons = RecordRowDelegate::kButtonSize;
    // A button's glyph has blank room around it inside the button, so an outermost button is set
    // only 4 pixels in; otherwise the full padding applies.
    int right = card.right() + 1
                - ((menu || toggle) && row.trailingGlyph.isEmpty() ? 4 : ListCardDelegate::kRightPadding);
    if (!row.trailingGlyph.isEmpty()) {
        l.trailing = QRect(right - kTrailingWidth, cy - kTrailingWidth / 2, kTrailingWidth, kTrailingWidth);
        right = l.trailing.left();
    }
    // Stacking needs both buttons; one alone is placed in the ordinary way. The pair takes a
    // single column of 36, the toggle above the card's centre and the menu below it.
    if (row.stackedButtons && menu && toggle) {
        const int s = RecordRowDelegate::kStackedButtonSize;
        const int x = right - s;
        l.toggle = QRect(x, cy - s, s, s);
        l.menu = QRect(x, cy, s, s);
        right = x;
    } else {
        if (menu) {
            l.menu = QRect(right - buttons, cy - buttons / 2, buttons, buttons);
            right = l.menu.left();
        }
        if (toggle) {
            l.toggle = QRect(right - buttons, cy - buttons / 2, buttons, buttons);
            right = l.toggle.left();
        }
    }
    const int left = l.avatar.right() + 1 + ListCardDelegate::kSpacing;
    QSize chip;
    if (row.chip) {
        chip = chipSize(row.chip->text);
        // The width the texts would keep beside the chip. With 260 between left and right the
        // limit is max(140, 130) = 140: a chip of 100 leaves 144 and stays beside them, one of 110
        // leaves 134 and goes under them.
        const int textWidth = right - kChipGap - chip.width() - kChipGap - left;
        l.chipBelow = textWidth < std::max(140, (right - left) / 2);
    }
    if (row.chip && !l.chipBelow)
        right = right - kChipGap - chip.width();
    const int width = std::max(0, right - kChipGap - left);
    const int text = textBlockHeight(row, width);
    // The texts and a chip under them are centred as one block.
    const int block = text + (l.chipBelow ? kChipBelowGap + chip.height() : 0);
    const int top = cy - block / 2 + 1;
    if (row.chip && !l.chipBelow)
        l.chip = QRect(right, cy - chip.height() / 2, chip.width(), chip.height());
    l.text = QRect(left, top, width, text);
    if (l.chipBelow)
        l.chip = QRect(left, l.text.bottom() + 1 + kChipBelowGap, std::min(chip.width(), width), chip.height());
    return l;
}

} // namespace

QFont RecordRowDelegate::lineFont(bool bold)
{
    QFont f = ListCardDelegate::subtitleFont();
    if (bold)
        f.setWeight(QFont::DemiBold);
    return f;
}

// The text is wrapped anew here, so the rectangle has to be measured for this same font and width.
void RecordRowDelegate::paintWrappedLine(QPainter* p, const QRect& rect, const QString& text, const QFont& font,
                                         const QColor& color)
{
    p->setFont(font);
    p->setPen(color.isValid() ? color : AppTheme::current().scheme.outline);
    p->drawText(rect, Qt::TextWordWrap, text);
}

int RecordRowDelegate::viewWidth(const QStyleOptionViewItem& option)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

// Returns true in both cases: the event counts as handled even when there is nothing to show.
bool RecordRowDelegate::showTip(QHelpEvent* event, QAbstractItemView* view, const QString& tip)
{
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

RecordRowDelegate::Parts RecordRowDelegate::parts(const QRect& rowRect, const QModelIndex& index) const
{
    Parts parts;
    const EntityListModel* model = listModel(index);
    if (!model)
        return parts;
    const RecordRow& row = model->row(index.row());
    QRect area = rowRect;
    // Taken off before the margins, so the last card keeps its own height and the space stays
    // blank below it.
    if (isLast(index))
        area.setBottom(area.bottom() - m_bottomSpace);
    parts.card = area.adjusted(kHMargin, kVMargin, -kHMargin, -kVMargin);
    // A toggle needs both a glyph in the row and a model that can toggle. sizeHint() asks the same
    // questions, because another answer would change the text width and with it the height.
    const RowLayout l = layoutRow(parts.card, row, model->hasMenu(index.row()),
                                  !row.toggleGlyph.isEmpty() && model->canToggle());
    parts.avatar = l.avatar;
    parts.text = l.text;
    parts.chip = l.chip;
    parts.toggle = l.toggle;
    parts.menu = l.menu;
    parts.trailing = l.trailing;
    parts.deadlines = l.deadlines;
    return parts;
}

QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const EntityListModel* model = listModel(index);
    // While the view has no width yet, 400 stands in so that the texts can be measured.
    const int width = viewWidth(option) > 0 ? viewWidth(option) : 400;
    const int below = isLast(index) ? m_bottomSpace : 0;
    if (model) {
        // The kept height is without the space under the last row, so it stays right when another
        // row becomes the last or the space changes. A negative value means that none is kept for
        // this width.
        const int kept = model->keptHeight(index.row(), width);
        if (kept >= 0)
            return {width, kept + below};
    }
    int content = 2 * ListCard::kAvatarRadius;
    if (model) {
        const RecordRow& row = model->row(index.row());
        // Laid out in a card of the row's width to learn where the chip goes
        // and how many lines the wrapping texts take.
        const QRect card(kHMargin, 0, width - 2 * kHMargin, 200);
        // Only heights and the chip's place are read from this layout. They follow from the card's
        // width, so its height of 200 has no effect.
        const RowLayout l = layoutRow(card, row, model->hasMenu(index.row()),
                                      !row.toggleGlyph.isEmpty() && model->canToggle());
        int block = l.text.height();
        if (row.chip && l.chipBelow)
            block += kChipBelowGap + chipSize(row.chip->text).height();
        content = std::max(content, block);
        // Two stacked buttons take 2 * 36 = 72, which can be more than the avatar or the texts
        // need.
        if (row.stackedButtons && model->hasMenu(index.row()) && !row.toggleGlyph.isEmpty() && model->canToggle())
            content = std::max(content, 2 * kStackedButtonSize);
        // Replaces the value found so far instead of adding to it, since the content height of
        // such a card already covers its header line.
        if (!row.deadlines.empty())
            content = l.contentHeight;
    }
    const int height = content + 2 * ListCardDelegate::kVPadding + 2 * kVMargin;
    if (model)
        model->keepHeight(index.row(), width, height);
    return {width, height + below};
}

void RecordRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const EntityListModel* model = listModel(index);
    if (!model)
        return;
    const RecordRow& row = model->row(index.row());
    const ColorScheme& s = AppTheme::current().scheme;
    const Parts part = parts(option.rect, index);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    p->setOpacity(std::clamp(row.opacity, 0.0, 1.0));

    const QColor fill = row.background.isValid() ? row.background : ListCardDelegate::cardFill(index.row());
    ListCardDelegate::paintCardBackground(p, part.card, fill, option.state);
    // With deadline boxes the avatar sits in the header line, not at the card's middle.
    const QRect avatarCard = row.deadlines.empty()
                                 ? part.card
                                 : QRect(part.card.left(), part.avatar.top(), part.card.width(), part.avatar.height());
    // The stripe is a plain rectangle, so it is clipped to the card's rounded corners. The inner
    // save and restore drop the clip again before the other parts are drawn.
    if (row.stripe.isValid()) {
        QPainterPath clip;
        clip.addRoundedRect(part.card, 12, 12);
        p->save();
        p->setClipPath(clip);
        p->fillRect(QRect(part.card.left(), part.card.top(), kStripeWidth, part.card.height()), row.stripe);
        p->restore();
    }
    // The condition asks whether the row has a check box at all; the dereferenced value tells
    // whether it is ticked. A check box takes precedence over a filled avatar.
    if (row.leadingCheck) {
        ListCardDelegate::paintGlyph(
            p, part.avatar, *row.leadingCheck ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
            kTrailingGlyph, *row.leadingCheck ? s.primary : s.onSurfaceVariant);
    } else if (row.avatarFill.isValid()) {
        p->setPen(Qt::NoPen);
        p->setBrush(row.avatarFill);
        p->drawEllipse(part.avatar);
        ListCardDelegate::paintGlyph(p, part.avatar, row.glyph, kAvatarGlyph, Qt::white);
    } else {
        ListCardDelegate::paintAvatar(p, avatarCard, row.glyph, row.color);
    }

    // The title, then the subtitle lines, each on one line.
    QFont titleFont = ListCardDelegate::titleFont();
    titleFont.setStrikeOut(row.struckTitle);
    const QFontMetrics titleMetrics(titleFont);
    // Holds the top of the current line, while drawText() at a point expects a baseline; hence the
    // ascent added at each such call.
    int y = part.text.top();
    p->setFont(titleFont);
    p->setPen(s.onSurface);
    if (row.titleLead.isEmpty() && row.titleBadge.isEmpty()) {
        p->drawText(part.text.left(), y + titleMetrics.ascent(),
                    titleMetrics.elidedText(row.title, Qt::ElideRight, part.text.width()));
    } else {
        paintTitleWithLeadAndBadge(p, row, QRect(part.text.left(), y, part.text.width(), titleMetrics.height()));
    }
    y += titleMetrics.height();
    for (int i = 0; i < lineCount(row); ++i) {
        const RecordRowLine& line = row.lines[i];
        const QFont font = lineFont(line.bold);
        const QFontMetrics metrics(font);
        y += ListCardDelegate::kTextSpacing;
        // The same function and width as in the layout, so a wrapped line gets just the room
        // measured for it.
        const int height = lineHeight(line, part.text.width());
        if (line.wrap) {
            paintWrappedLine(p, QRect(part.text.left(), y, part.text.width(), height), line.text, font, line.color);
        } else {
            p->setFont(font);
            p->setPen(line.color.isValid() ? line.color : s.outline);
            p->drawText(part.text.left(), y + metrics.ascent(),
                        metrics.elidedText(line.text, Qt::ElideRight, part.text.width()));
        }
        y += height;
    }

    if (row.chip && !part.chip.isEmpty())
        paintChip(p, part.chip, row.chip->text, row.chip->color);
    if (!part.toggle.isEmpty())
        ListCardDelegate::paintGlyph(p, part.toggle, row.toggleGlyph, kTrailingGlyph,
                                     row.toggleColor.isValid() ? row.toggleColor : s.primary);
    if (!part.menu.isEmpty())
        ListCardDelegate::paintGlyph(p, part.menu, QStringLiteral("more_vert"), kButtonGlyph, s.onSurfaceVariant);
    if (!part.trailing.isEmpty())
        ListCardDelegate::paintGlyph(p, part.trailing, row.trailingGlyph, kTrailingGlyph, s.outline);
    for (size_t i = 0; i < part.deadlines.size() && i < row.deadlines.size(); ++i)
        paintDeadlineBox(p, part.deadlines[i], row.deadlines[i]);
    p->restore();
}

bool RecordRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The view calls this for a release over the row that was pressed: a click.
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    const Parts part = parts(option.rect, index);
    // The margins and the space under the last card belong to the row's rectangle but not to the
    // card, so a release there does nothing.
    if (!part.card.contains(pos))
        return false;
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const auto toGlobal = [view](const QPoint& p) { return view ? view->viewport()->mapToGlobal(p) : p; };
    // A right click asks for the menu at the pointer, wherever it is on the card; the menu button
    // below asks for it at its own lower left corner.
    if (mouse->button() == Qt::RightButton) {
        emit menuRequested(index.row(), toGlobal(pos));
        return true;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    const EntityListModel* list = listModel(index);
    // The toggle's rectangle is already empty when the model cannot toggle, but the avatar has one
    // in every row, so the check box has to ask here.
    const bool leadingCheck = list && list->row(index.row()).leadingCheck && list->canToggle();
    // The buttons lie within the card, so they are tested before the plain tap.
    if (part.menu.contains(pos))
        emit menuRequested(index.row(), toGlobal(part.menu.bottomLeft()));
    else if (part.toggle.contains(pos) || (leadingCheck && part.avatar.contains(pos)))
        emit toggleRequested(index.row());
    else
        emit tapped(index.row());
    return true;
}

bool RecordRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Parts part = parts(option.rect, index);
    const EntityListModel* model = listModel(index);
    QString tip;
    if (part.menu.contains(event->pos()))
        tip = kMenuTooltip;
    else if (model && part.toggle.contains(event->pos()))
        tip = model->row(index.row()).toggleTooltip;
    else if (model && model->row(index.row()).leadingCheck && part.avatar.contains(event->pos()))
        tip = model->row(index.row()).toggleTooltip;
    // Off the buttons the tip is still empty, which hides a tooltip left over from another part of
    // the card.
    return showTip(event, view, tip);
}

} // namespace rudo
