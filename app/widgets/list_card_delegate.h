#pragma once
// List cards and section headings drawn by an item delegate, for lists that can
// grow to thousands of rows (a menu's contents and sub-menus): one view and a
// model instead of a ListCard widget per row, with the same look: a round
// avatar with the icon, the title (a leading code set apart in bold), an
// optional subtitle, an optional trailing glyph, alternating surface tones.
#include <QStyledItemDelegate>

namespace rudo {

// The data a model gives a row of such a list; the title is Qt::DisplayRole.
namespace ListCardRole {
enum : int {
    Kind = Qt::UserRole + 100, // ListRowKind
    Icon,                      // glyph name (QString)
    Color,                     // icon colour (QColor)
    Subtitle,                  // QString, left out when empty
    Trailing,                  // glyph name at the row's end (QString), none when empty
    TrailingTappable,          // bool: the trailing glyph is a button of its own
    RowPosition,               // int; absent: drawn as an odd row
};
} // namespace ListCardRole

enum class ListRowKind { card = 0, header = 1 };

class ListCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Space around each card inside its row.
    static constexpr int kHMargin = 8;
    static constexpr int kVMargin = 2;
    static constexpr int kTrailingSize = 40;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The card's own rectangle within a row, and the area of its trailing glyph.
    static QRect cardRect(const QRect& rowRect);
    static QRect trailingRect(const QRect& rowRect);

    // The pieces of the card's look, for delegates that draw richer cards the
    // same way (the record lists' RecordRowDelegate).
    static constexpr int kLeftPadding = 16;  // card edge to avatar
    static constexpr int kRightPadding = 12; // last element to card edge
    static constexpr int kVPadding = 8;      // above and below the content
    static constexpr int kSpacing = 16;      // avatar to texts
    static constexpr int kTextSpacing = 2;   // between text lines
    // The card's tone: even rows on the surface, odd rows and rows without a
    // position on the lower container tone.
    static QColor cardFill(const QVariant& rowPosition);
    // The rounded card in fill, with the ink of hover and focus over it.
    static void paintCardBackground(QPainter* painter, const QRect& card, const QColor& fill, QStyle::State state);
    // The round avatar at the card's left: the glyph in colour on a disc of that
    // colour at 15 % (the theme's primary colour when invalid). Yields the disc.
    static QRect paintAvatar(QPainter* painter, const QRect& card, const QString& glyph, QColor color);
    static void paintGlyph(QPainter* painter, const QRect& rect, const QString& name, int pixelSize,
                           const QColor& color);
    static QFont titleFont();
    static QFont subtitleFont();

private:
    mutable double m_factor = 0;
    mutable int m_headerHeight = 0;
    mutable int m_cardHeight = 0;
    mutable int m_subtitleCardHeight = 0;
};

} // namespace rudo
