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

private:
    mutable double m_factor = 0;
    mutable int m_headerHeight = 0;
    mutable int m_cardHeight = 0;
    mutable int m_subtitleCardHeight = 0;
};

} // namespace rudo
