#pragma once
// Where each product was bought cheapest, from the purchase-invoice lines the
// pharmacist imported: the rows grouped by product and depot, the period
// counted back from the newest purchase, the search over the result and the
// texts of one purchase line. Plain functions over plain values.
#include "pharmacy_import/pharmacy_data.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

// One depot's purchases of one product.
struct DepotPurchase {
    QString depot;        // the depot name, or "Depo belirsiz"
    PurchaseRow newest;   // the latest invoice date (the first of equal dates)
    PurchaseRow cheapest; // the lowest amount (of equal amounts the later date)
    int count = 0;
};

// One product over all its depots.
struct ProductPurchases {
    QString barcode;                   // of the newest row, may be empty
    QString name;                      // of the newest row, or its barcode when the name is empty
    std::vector<DepotPurchase> depots; // cheapest depot first
    PurchaseRow newest;
    PurchaseRow cheapest;
    QString searchText; // folded name, a space, the barcode

    // (newest − cheapest) ÷ cheapest; 0 when the cheapest amount is not above 0.
    double ratio() const;
};

inline const QString kUnknownDepot = QStringLiteral("Depo belirsiz");

// The start of the period of `months` months that ends at the newest invoice
// date of all rows: local midnight of that date's month moved back, the same
// day number, an overflowing day running on into the next month. None for no
// months or no rows.
std::optional<QDateTime> purchasePeriodStart(const std::vector<PurchaseRow>& rows, std::optional<int> months);

// The products of the rows dated on or after start (all rows without one),
// ordered by their folded names. Rows costing nothing or bringing no boxes are
// left out.
std::vector<ProductPurchases> bestPurchases(const std::vector<PurchaseRow>& rows,
                                            const std::optional<QDateTime>& start);

// The products whose search text holds every word of the folded query.
std::vector<ProductPurchases> searchPurchases(const std::vector<ProductPurchases>& products, const QString& query);
// The same, as places in `products`, taken in the given order of places.
std::vector<int> searchPurchasePlaces(const std::vector<ProductPurchases>& products, const std::vector<int>& order,
                                      const QString& query);

// Calendar days from the invoice date to the due date (negative when earlier);
// none without a due date.
std::optional<qint64> termDaysOf(const PurchaseRow& row);

// "10.03.2025 · 63,00 TL · 6 kutu, MF yok · vade 30 gün · etiketin %63,0’si".
QString describePurchase(const PurchaseRow& row);

} // namespace rudo
