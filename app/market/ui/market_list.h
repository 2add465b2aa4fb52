#pragma once
// The set-up that the market screens' product lists share: the search field,
// the sideways-scrolling chip row, the list view of painted cards, the
// cards' frame and the model over the listed products.
#include <QAbstractListModel>
#include <QStyle>

#include <vector>

class QAction;
class QFont;
class QHBoxLayout;
class QLineEdit;
class QListView;
class QPainter;
class QRect;
class QWidget;

namespace rudo {

class MarketChipStrip;

// A search field with the clear button, in the 16 pt text, and an empty
// leading action that the screen gives the magnifier in the theme's colour.
QLineEdit* marketSearchField(const QString& hint, const QString& objectName, QWidget* parent, QAction*& magnifier);

// A frameless chip strip whose row lays its chips out 8 px apart; the chips
// are made with row as their parent and added to chips.
struct MarketChipRow {
    MarketChipStrip* strip = nullptr;
    QWidget* row = nullptr;
    QHBoxLayout* chips = nullptr;
};
MarketChipRow marketChipRow(const QString& objectName, QWidget* parent);

// A list of painted cards: no frame, no selection or editing, no sideways
// scrolling, scrolled by the pixel, relaid out with its width, tracking the
// mouse for the hover veil, its background the page's; named "Ürünler".
void setUpMarketCardList(QListView* list, const QString& objectName);

// A card's frame over a row, gapY above and below it: the low surface, a
// veil of the text colour while hovered (stronger with the focus), and the
// thin outline.
void paintMarketCard(QPainter* p, const QRect& row, int gapY, QStyle::State state = {});

// The height of text wrapped to width in font.
int marketWrappedHeight(const QFont& font, int width, const QString& text);

// A list model over a vector of items; the screen's subclass answers data().
template <typename T>
class MarketItemModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const std::vector<T>& products() const { return m_items; }
    const T* at(int row) const { return row >= 0 && row < rowCount() ? &m_items[std::size_t(row)] : nullptr; }
    void setProducts(std::vector<T> items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }

protected:
    std::vector<T> m_items;
};

} // namespace rudo
