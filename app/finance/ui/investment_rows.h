#pragma once
// The rows of the investment screens (the asset tiles, the returns, the stale
// valuations) as one model painted by one delegate: a card with an optional
// leading glyph, the title (an optional small glyph after it), wrapped
// subtitle lines in their colours, at the right up to two value lines and an
// optional delete button. The lists grow with the investments, so they are
// never a widget per row.
#include "finance/ui/fitted_list_view.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>

#include <vector>

namespace rudo {

// The colours that carry the sign of a result on the investment screens.
inline const QColor kGainGreen{0x38, 0x8E, 0x3C};   // a gain, a comfortable cushion
inline const QColor kLossOrange{0xE6, 0x4A, 0x19};  // a loss, a thin cushion
inline const QColor kStaleOrange{0xEF, 0x6C, 0x00}; // an old market price

struct InvestmentRowLine {
    QString text;
    QColor color; // invalid: the theme's muted colour
    bool bold = false;
};

struct InvestmentRowData {
    QString key;          // "kayit-" + the investment's id
    QString leadingGlyph; // empty: none
    QColor leadingColor;
    QString title;
    QString titleGlyph; // a small muted glyph after the title; empty: none
    QString titleGlyphTooltip;
    std::vector<InvestmentRowLine> lines;  // below the title, wrapped
    std::vector<InvestmentRowLine> values; // at the right, one above the other
    bool deletable = false;                // a delete button at the very end
};

class InvestmentRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<InvestmentRowData> rows);
    const InvestmentRowData& row(int i) const { return m_rows[size_t(i)]; }
    const std::vector<InvestmentRowData>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the title; KeyRole: the key.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<InvestmentRowData> m_rows;
};

class InvestmentRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonSize = 40;

    using QStyledItemDelegate::QStyledItemDelegate;

    struct Parts {
        QRect card;
        QRect leading; // empty without a leading glyph
        QRect text;
        QRect titleGlyph;
        QRect values;
        QRect remove; // empty without a delete button
    };
    Parts parts(const QRect& rowRect, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void tapped(int row);
    void deleteRequested(int row);
};

// The investment rows in a list as tall as they are; laid out again when the
// model is reset.
class FittedRowsView : public FittedListView {
    Q_OBJECT
public:
    FittedRowsView(InvestmentRowModel* model, const QString& objectName, QWidget* parent);

    InvestmentRowModel* rowModel() const { return m_model; }
    InvestmentRowDelegate* rowDelegate() const { return m_delegate; }

private:
    InvestmentRowModel* m_model;
    InvestmentRowDelegate* m_delegate;
};

} // namespace rudo
