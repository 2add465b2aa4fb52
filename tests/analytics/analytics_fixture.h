/*
 * Fills the import rows that the tests feed to the analysis, so that a test states little more
 * than the values it checks. A test starts from periodData, assigns rows made by the other
 * builders to its lists or fact kinds, and builds an analysis from the result. The builders share
 * no state.
 */
#pragma once
// Small builders of pharmacy data for the analytics tests.
#include "pharmacy_import/pharmacy_data.h"

#include <QDate>
#include <QDateTime>

namespace rudo::test {

// Local midnight, so the end day of a period is given by its first moment.
inline QDateTime day(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }

inline ProductRow stockRow(const QString& barcode, const QString& name, std::optional<double> stock,
                           double labelPrice = 0, const QString& type = {})
{
    ProductRow row;
    row.barcode = barcode;
    row.name = name;
    row.type = type;
    row.labelPrice = labelPrice;
    row.stock = stock;
    return row;
}

// Profit is derived as net − cost: net 10 and cost 30 give −20.
inline SaleRow saleRow(const QString& barcode, double units, double net, double cost, const QString& name = {})
{
    SaleRow row;
    row.barcode = barcode;
    row.name = name.isEmpty() ? QStringLiteral("Ürün ") + barcode : name;
    row.units = units;
    row.net = net;
    row.cost = cost;
    row.profit = net - cost;
    return row;
}

// The amount is a price per box. The tests value a line at (units + freeUnits) × amount, so 2 + 1
// boxes at 10 make 30.
inline PurchaseRow purchaseRow(const QString& barcode, const QDateTime& date, double units, double freeUnits,
                               double amount, const QString& depot = QStringLiteral("Depo A"),
                               std::optional<QDateTime> due = std::nullopt)
{
    PurchaseRow row;
    row.depot = depot;
    row.invoiceDate = date;
    row.invoiceNo = QStringLiteral("F1");
    row.name = QStringLiteral("Ürün ") + barcode;
    row.barcode = barcode;
    row.units = units;
    row.freeUnits = freeUnits;
    row.amount = amount;
    row.dueDate = due;
    return row;
}

inline FactRow fact(const QString& key, const QString& text, const QString& code, double v1, double v2 = 0,
                    double v3 = 0, double v4 = 0)
{
    return FactRow{key, text, code, v1, v2, v3, v4};
}

// Data with a period and every fact kind present (empty).
inline PharmacyData periodData(std::optional<QDateTime> from, std::optional<QDateTime> to)
{
    PharmacyData data;
    data.periodFrom = from;
    data.periodTo = to;
    for (PharmacyDataKind kind : factKinds())
        data.facts[kind] = {};
    return data;
}

} // namespace rudo::test
