#pragma once
// Paints the rows of EntityListScaffold from their RecordRow descriptions
// (EntityListModel::row) as cards in the look of ListCardDelegate: the avatar,
// the title, up to three coloured subtitle lines, then at the right a chip, a
// toggle glyph, the ⋮ menu button (or the two stacked) and a trailing glyph. A
// leading check box in the avatar's place reports its taps as toggles. Clicks are handled in
// editorEvent and reported as signals; tooltips of the buttons in helpEvent.
#include <QStyledItemDelegate>

#include <vector>

namespace rudo {

struct RecordRow;

class RecordRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kVMargin = 4;     // above and below each card: 8 between cards
    static constexpr int kButtonSize = 40; // the menu and toggle buttons
    static constexpr int kMaxLines = 3;
    static constexpr int kStackedButtonSize = 36; // the toggle and the menu, one above the other

    using QStyledItemDelegate::QStyledItemDelegate;

    // Space under the last row, so that a floating button never covers it.
    void setBottomSpace(int pixels) { m_bottomSpace = pixels; }
    int bottomSpace() const { return m_bottomSpace; }

    // Where a row's parts lie within its rectangle.
    struct Parts {
        QRect card;
        QRect avatar; // also the leading check box
        QRect text;
        QRect chip;                   // empty without a chip
        QRect toggle;                 // empty without a toggle
        QRect menu;                   // empty without a menu
        QRect trailing;               // empty without a trailing glyph
        std::vector<QRect> deadlines; // the deadline boxes under the header line
    };
    Parts parts(const QRect& rowRect, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Pieces of the painting that other card delegates share.
    // A subtitle line's font: the subtitle font, semi-bold when bold.
    static QFont lineFont(bool bold);
    // A wrapped subtitle line in its colour (the outline colour when invalid).
    static void paintWrappedLine(QPainter* painter, const QRect& rect, const QString& text, const QFont& font,
                                 const QColor& color);
    // The width of the rows: the view's viewport, else the option's rectangle.
    static int viewWidth(const QStyleOptionViewItem& option);
    // Shows tip at the event's place, or hides the tooltip when tip is empty.
    static bool showTip(QHelpEvent* event, QAbstractItemView* view, const QString& tip);

signals:
    void tapped(int row);
    void toggleRequested(int row);
    void menuRequested(int row, const QPoint& globalPos);

private:
    bool isLast(const QModelIndex& index) const;

    int m_bottomSpace = 0;
};

} // namespace rudo
