#pragma once
// "Alışlarımda En Ucuz": from the purchase-invoice lines the pharmacist
// imported, where each product was bought cheapest and how much dearer the
// latest purchase was, per depot. The period counts back from the newest
// purchase; the search and the "largest difference first" chip only redraw.
// A product card opens to its depots. Without purchase lines a notice leads
// to the import; the lines are read again when the import screen closes.
// Nothing is stored.
#include "market/best_purchases.h"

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

namespace rudo {

class AlislarimdaEnUcuzScreen : public QWidget {
    Q_OBJECT
public:
    // Roles of the product list's model beside the name (DisplayRole).
    enum Role {
        KeyRole = Qt::UserRole + 1, // "purchase-best-<barcode>-<name>"
        BestLineRole,               // "En iyi: 54,00 TL · D2 · 15.02.2025"
        LastLineRole,               // "Son alış: 63,00 TL · 10.03.2025 · … · 2 depo"
        DearerRole,                 // bool: the last line is in the error colour
        ExpandedRole,               // bool
    };

    explicit AlislarimdaEnUcuzScreen(QWidget* parent = nullptr);
    ~AlislarimdaEnUcuzScreen() override;

    static QString title() { return QStringLiteral("Alışlarımda En Ucuz"); }
    // The card's texts.
    static QString cardKey(const ProductPurchases& product);
    static QString bestLine(const ProductPurchases& product);
    static QString lastLine(const ProductPurchases& product);
    static bool isDearer(const ProductPurchases& product);

    // Reads the purchase lines afresh and rebuilds.
    void reload();
    // The period in months (none: "Tümü"), as its chip does.
    void choosePeriod(std::optional<int> months);
    // The "Farkı büyük olan başta" chip.
    void setLargestDifferenceFirst(bool on);
    // Opens or closes the card of the visible product at row.
    void toggleExpanded(int row);
    // Pushes the import screen and reads the lines again once it closes.
    QCoro::Task<> openImport();

    // What is on show, for tests.
    const std::vector<PurchaseRow>& rows() const;
    std::optional<int> period() const;
    bool largestDifferenceFirst() const;
    bool showsNotice() const;
    QLineEdit* searchField() const;
    QListView* listView() const;
    QAbstractItemModel* model() const;
    QAbstractButton* periodChip(std::optional<int> months) const;
    QAbstractButton* sortChip() const;
    QAbstractButton* uploadAction() const;
    QAbstractButton* noticeButton() const;
    QLabel* countLabel() const;
    QLabel* emptyLabel() const;
    // The opened card of the visible product at row, or nullptr.
    QWidget* expandedCard(int row) const;

protected:
    bool event(QEvent* event) override;

private:
    struct State;
    void rebuild();
    void redraw();
    void restyle();
    // The opened form of a product's card; a click on its head closes it.
    QWidget* openedCard(const ProductPurchases& product);

    std::unique_ptr<State> d;
};

} // namespace rudo
