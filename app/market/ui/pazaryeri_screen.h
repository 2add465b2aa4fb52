#pragma once
// "Eczacı Pazaryeri": non-drug products searched by text and category, page
// by page, through the shared market registry; a product opens its offers.
// Typing searches 350 ms after the last keystroke, Enter and the category
// chips at once. Each load takes the next request number and only the newest
// request's answer is shown. Nothing is stored.
#include "market/market_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QTimer;

namespace rudo {

class MarketRegistry;

class PazaryeriScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 350;

    // Roles of the product list's model beside the name (DisplayRole).
    enum Role {
        SubtitleRole = Qt::UserRole + 1, // "brand · pack · category"
        PriceRole,                       // "<money>'den başlayan", or empty
        SampleRole,                      // bool
        KeyRole,                         // "market-product-<barcode>"
    };

    explicit PazaryeriScreen(QWidget* parent = nullptr);
    ~PazaryeriScreen() override;

    static QString title();

    // Selects the category (none: "Tümü") and loads afresh, as its chip does.
    void chooseCategory(std::optional<MarketCategory> category);
    // Loads the next page, as "Daha fazla göster" does.
    void loadMore();
    // Pushes the offers of the listed product at row.
    QCoro::Task<> openProduct(int row);

    // What is on show, for tests.
    const std::vector<MarketProduct>& products() const;
    std::optional<MarketCategory> category() const;
    bool isLoading() const;
    bool hasMore() const;
    // Loads started so far.
    int requestCount() const;
    bool searchPending() const;
    QLineEdit* searchField() const;
    QListView* listView() const;
    QAbstractItemModel* model() const;
    QAbstractButton* chip(std::optional<MarketCategory> category) const;
    QAbstractButton* moreButton() const;
    QLabel* emptyLabel() const;
    QProgressBar* progress() const;

protected:
    bool event(QEvent* event) override;

private:
    struct State;
    QCoro::Task<> load(bool fresh);
    void searchNow();
    void render();
    void restyle();

    std::unique_ptr<State> d;
};

} // namespace rudo
