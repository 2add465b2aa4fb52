/*
 * Paints the rows of an item view to look like ListCard without creating a widget for each row.
 * The model supplies the kind, texts, icon, colours and trailing glyph through roles; sizeHint()
 * turns them into a row height and paint() draws within it. Both rely on the same fonts and
 * paddings, so a change to one has to be matched in the other. The static helpers hold the shared
 * geometry and drawing steps, and trailingRect() also decides where a tooltip may appear.
 */
#include "widgets/list_card_delegate.h"

#include "core/code_title.h"
#include "widgets/app_theme.h"
#include "widgets/list_card.h"
#include "widgets/material_icons.h"
#include "widgets/section_header.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace rudo {
namespace {

// The sizes of ListCard.
constexpr double kRowTitleSize = 15;
constexpr double kRowCodeSize = 13;
constexpr double kRowSubtitleSize = 12;
constexpr int kLeftPadding = ListCardDelegate::kLeftPadding;
constexpr int kRightPadding = ListCardDelegate::kRightPadding;
constexpr int kVPadding = ListCardDelegate::kVPadding;
constexpr int kSpacing = ListCardDelegate::kSpacing;
constexpr int kTextSpacing = ListCardDelegate::kTextSpacing;
constexpr int kGlyphSize = 18;
constexpr int kTrailingGlyph = 24;
// Section headings: the padding of SectionHeader.
constexpr int kHeaderTop = 16;
constexpr int kHeaderBottom = 6;

// Normal weight beside a code, semi-bold alone, the same choice TitleLine makes.
QFont cardTitleFont(bool withCode)
{
    return TextScale::font(kRowTitleSize, withCode ? QFont::Normal : QFont::DemiBold);
}
QFont codeFont() { return TextScale::font(kRowCodeSize, QFont::ExtraBold); }
QFont cardSubtitleFont() { return TextScale::font(kRowSubtitleSize); }

// The icon is drawn as text in the icon font. The painter keeps this font and pen afterwards, so
// callers must set their own before drawing more text.
void drawGlyph(QPainter* p, const QRect& rect, const QString& name, int size, const QColor& color)
{
    p->setFont(MaterialIcons::font(size));
    p->setPen(color);
    p->drawText(rect, Qt::AlignCenter, MaterialIcons::resolve(name));
}

} // namespace

QColor ListCardDelegate::cardFill(const QVariant& rowPosition)
{
    const ColorScheme& s = AppTheme::current().scheme;
    // An invalid QVariant converts to 0, which would pass for an even row, so validity is tested
    // first.
    const bool even = rowPosition.isValid() && rowPosition.toInt() % 2 == 0;
    return even ? s.surface : s.surfaceContainerLow;
}

void ListCardDelegate::paintCardBackground(QPainter* p, const QRect& card, const QColor& fill, QStyle::State state)
{
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(card, 12, 12);
    const bool hovered = state & QStyle::State_MouseOver;
    const bool focused = state & QStyle::State_HasFocus;
    if (hovered || focused) {
        QColor ink = AppTheme::current().scheme.onSurface;
        // Hover or focus alone tints at 5 %, both together at 10 %. The delegate goes by the style
        // flags here and has no press state to ask.
        ink.setAlphaF(focused && hovered ? 0.10 : 0.05);
        p->setBrush(ink);
        p->drawRoundedRect(card, 12, 12);
    }
}

QRect ListCardDelegate::paintAvatar(QPainter* p, const QRect& card, const QString& glyph, QColor color)
{
    // A row without a colour of its own falls back to the primary colour.
    if (!color.isValid())
        color = AppTheme::current().scheme.primary;
    const int avatar = 2 * ListCard::kAvatarRadius;
    // QRect::center() rounds down for an even height, and the + 1 makes up for it: in a card of 52
    // rows starting at 0 the centre is 25, so the 36-pixel disc starts at 8 and leaves 8 rows
    // above and below.
    const QRect disc(card.left() + kLeftPadding, card.center().y() - avatar / 2 + 1, avatar, avatar);
    QColor discColor = color;
    discColor.setAlphaF(0.15);
    p->setPen(Qt::NoPen);
    p->setBrush(discColor);
    p->drawEllipse(disc);
    drawGlyph(p, disc, glyph, kGlyphSize, color);
    return disc;
}

void ListCardDelegate::paintGlyph(QPainter* p, const QRect& rect, const QString& name, int pixelSize,
                                  const QColor& color)
{
    drawGlyph(p, rect, name, pixelSize, color);
}

// The weight of a title without a code.
QFont ListCardDelegate::titleFont() { return cardTitleFont(false); }

QFont ListCardDelegate::subtitleFont() { return cardSubtitleFont(); }

QRect ListCardDelegate::cardRect(const QRect& rowRect)
{
    // sizeHint() adds the same vertical margin twice, so the card gets back exactly the height
    // planned for it.
    return rowRect.adjusted(kHMargin, kVMargin, -kHMargin, -kVMargin);
}

QRect ListCardDelegate::trailingRect(const QRect& rowRect)
{
    const QRect card = cardRect(rowRect);
    // QRect::right() is the last column inside, so the + 1 leaves exactly kRightPadding columns
    // free after the square. paint() and helpEvent() both use this rectangle, which keeps the
    // tooltip area on the drawn glyph.
    return {card.right() - kRightPadding - kTrailingSize + 1, card.center().y() - kTrailingSize / 2, kTrailingSize,
            kTrailingSize};
}

QSize ListCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Three heights per text scale: headings, cards, cards with a subtitle.
    if (m_factor != TextScale::factor()) {
        // The heights are measured again only when the text scale changes. After that a row costs
        // a few role lookups and no font measuring, which matters for long lists.
        m_factor = TextScale::factor();
        m_headerHeight = kHeaderTop + QFontMetrics(SectionHeader::headerFont()).height() + kHeaderBottom;
        // Takes the taller of the two fonts whether or not a row has a code, so both kinds of card
        // share one height.
        const int title = std::max(QFontMetrics(cardTitleFont(false)).height(), QFontMetrics(codeFont()).height());
        const int withSubtitle = title + kTextSpacing + QFontMetrics(cardSubtitleFont()).height();
        const int chrome = 2 * kVPadding + 2 * kVMargin;
        // The avatar sets a floor of 36: a text block of 20 still gives 36 plus padding and
        // margins, while one of 40 gives 40 plus the same.
        m_cardHeight = std::max(title, 2 * ListCard::kAvatarRadius) + chrome;
        m_subtitleCardHeight = std::max(withSubtitle, 2 * ListCard::kAvatarRadius) + chrome;
    }
    // The option may carry no width yet; 400 stands in, and the height does not depend on it.
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    if (index.data(ListCardRole::Kind).toInt() == int(ListRowKind::header))
        return {width, m_headerHeight};
    return {width, index.data(ListCardRole::Subtitle).toString().isEmpty() ? m_cardHeight : m_subtitleCardHeight};
}

bool ListCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    // A row's tooltip belongs to its trailing button alone.
    if (event->type() == QEvent::ToolTip
        && !(index.data(ListCardRole::TrailingTappable).toBool() && trailingRect(option.rect).contains(event->pos()))) {
        // Also removes a tip still showing from the button. Returning true reports the event as
        // handled, so the base class shows nothing for the rest of the row.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ListCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& s = AppTheme::current().scheme;
    const QString title = index.data(Qt::DisplayRole).toString();
    // The helpers below change pen, brush and font, so the state is saved here and restored on
    // both ways out.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);

    if (index.data(ListCardRole::Kind).toInt() == int(ListRowKind::header)) {
        // Top and bottom paddings are those sizeHint() added, which leaves exactly one line of the
        // heading font.
        const QRect r = option.rect.adjusted(kLeftPadding, kHeaderTop, -kLeftPadding, -kHeaderBottom);
        const QFont font = SectionHeader::headerFont();
        p->setFont(font);
        p->setPen(s.primary);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetrics(font).elidedText(SectionHeader::displayText(title), Qt::ElideRight, r.width()));
        p->restore();
        return;
    }

    // Background: even rows on the surface, odd rows and rows without a position
    // on the lower container tone; the ink of hover and focus above it.
    const QRect card = cardRect(option.rect);
    // Comes first, since the avatar and the texts are drawn on top of it.
    paintCardBackground(p, card, cardFill(index.data(ListCardRole::RowPosition)), option.state);

    // Avatar: the icon in the row's colour on a disc of that colour at 15 %.
    const QRect disc = paintAvatar(p, card, index.data(ListCardRole::Icon).toString(),
                                   index.data(ListCardRole::Color).value<QColor>());

    // Trailing glyph.
    int right = card.right() - kRightPadding;
    const QString trailing = index.data(ListCardRole::Trailing).toString();
    if (!trailing.isEmpty()) {
        const QRect area = trailingRect(option.rect);
        const bool button = index.data(ListCardRole::TrailingTappable).toBool();
        drawGlyph(p, area, trailing, kTrailingGlyph, button ? s.primary : s.outline);
        // The texts end half a spacing before the glyph's square; without a glyph they run up to
        // the card's right padding.
        right = area.left() - kSpacing / 2;
    }

    // Texts: the title (code first, in bold, in the primary colour), then the subtitle.
    const int left = disc.right() + 1 + kSpacing;
    // Never negative, even when the row is narrower than the avatar and the glyph together.
    const int width = std::max(0, right - left);
    const std::optional<CodeAndText> split = splitCodeTitle(title);
    const QFont textFont = cardTitleFont(split.has_value());
    const QFontMetrics textMetrics(textFont);
    const QFontMetrics codeMetrics(codeFont());
    const QString subtitle = index.data(ListCardRole::Subtitle).toString();
    // Includes the code font even for a title without one, to match the height sizeHint() worked
    // out.
    const int titleHeight = std::max(textMetrics.height(), codeMetrics.height());
    const QFontMetrics subMetrics(cardSubtitleFont());
    const int block = titleHeight + (subtitle.isEmpty() ? 0 : kTextSpacing + subMetrics.height());
    // Centres title and subtitle as one block, with the same + 1 as the avatar: with the centre at
    // 25, a block of 38 starts at 7 and leaves 7 rows on either side of it in a card of 52.
    const int top = card.center().y() - block / 2 + 1;
    // Here the code counts only when it is drawn; its ascent would otherwise shift a title that
    // stands alone.
    const int ascent = std::max(textMetrics.ascent(), split ? codeMetrics.ascent() : 0);
    const int baseline = top + ascent;
    int x = left;
    const QString text = split ? split->text : title;
    if (split) {
        // The code may take the whole width; the rest of the title follows after one space, and is
        // skipped below if nothing is left.
        const QString code = codeMetrics.elidedText(split->code, Qt::ElideRight, width);
        p->setFont(codeFont());
        p->setPen(s.primary);
        p->drawText(x, baseline, code);
        x += codeMetrics.horizontalAdvance(code) + textMetrics.horizontalAdvance(QLatin1Char(' '));
    }
    if (x < left + width) {
        p->setFont(textFont);
        p->setPen(s.onSurface);
        p->drawText(x, baseline, textMetrics.elidedText(text, Qt::ElideRight, left + width - x));
    }
    if (!subtitle.isEmpty()) {
        p->setFont(cardSubtitleFont());
        p->setPen(s.outline);
        // Starts again at `left`, under the code, and sits on a baseline from its own font's
        // ascent.
        p->drawText(left, top + titleHeight + kTextSpacing + subMetrics.ascent(),
                    subMetrics.elidedText(subtitle, Qt::ElideRight, width));
    }
    p->restore();
}

} // namespace rudo
