#pragma once
// The data read from the pharmacy-management program's exports: the sixteen
// kinds of files, the six row records with their positional stored form (a JSON
// list in field order), one read file and everything loaded for one sales period.
// All plain movable values, so they can be built on a worker thread.
#include "core/record.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace rudo {

// The index matters: kinds from salesMonthly on are the backup-derived files,
// all read as FactRow.
enum class PharmacyDataKind {
    products,
    stock,
    salesAll,
    salesRx,
    salesRetail,
    purchases,
    invoices,
    depotMonthly,
    salesMonthly,
    salesDaily,
    salesHourly,
    transfers,
    outInvoices,
    inventory,
    expiry,
    credit,
};

inline constexpr int kPharmacyDataKindCount = 16;

// Every kind in index order.
const std::array<PharmacyDataKind, kPharmacyDataKindCount>& allPharmacyDataKinds();
// The eight backup-derived kinds (salesMonthly … credit).
const std::array<PharmacyDataKind, 8>& factKinds();

inline int kindIndex(PharmacyDataKind kind) { return static_cast<int>(kind); }
// The name, also the stored key ("salesMonthly").
QString kindName(PharmacyDataKind kind);
// The label shown to the user ("Aylık satış (ürün bazında)").
QString kindLabel(PharmacyDataKind kind);
std::optional<PharmacyDataKind> kindFromName(const QString& name);
bool isFactKind(PharmacyDataKind kind);
// salesAll, salesRx or salesRetail: the Excel sales reports, stored per period.
bool isExcelSalesKind(PharmacyDataKind kind);

// Gives equal stored texts one shared QString while many rows are decoded:
// months, channels, depots, barcodes and names repeat on many lines, and
// sharing them saves a conversion and an allocation per repeat.
class StoredTextPool {
public:
    QString text(const std::string& utf8);

private:
    std::unordered_map<std::string, QString> m_texts;
};

// Reading stored rows: a list shorter than the record's field count throws
// FormatError; extra entries are ignored; an entry of the wrong type takes its
// field's default (text "", real 0, optional date or stock none). With a pool,
// equal texts of the rows read through it are shared.

// One line of a product or stock list.
struct ProductRow {
    QString barcode;
    QString name;
    QString firm;
    QString type;
    double labelPrice = 0;
    double vatRate = 0;
    QString ingredient;
    QString atc;
    QString category;
    std::optional<double> stock; // none: no stock column or an empty cell; 0 is a real figure

    static constexpr int kFieldCount = 10;
    static ProductRow fromRow(const Record& row, StoredTextPool* pool = nullptr);
    Record toRow() const;
    bool operator==(const ProductRow&) const = default;
};

// The sales total of one product over a report's span.
struct SaleRow {
    QString barcode;
    QString name;
    QString firm; // the all-sales report only
    QString type; // the all-sales report only
    double transactions = 0;
    double units = 0;
    double gross = 0;
    double net = 0;
    double cost = 0;
    double profit = 0;

    static constexpr int kFieldCount = 10;
    static SaleRow fromRow(const Record& row, StoredTextPool* pool = nullptr);
    Record toRow() const;
    bool operator==(const SaleRow&) const = default;
};

// One product line of a purchase invoice; it is worth (units + freeUnits) × amount.
struct PurchaseRow {
    QString depot;
    QDateTime invoiceDate; // always present (1 January 2000 when the stored value is no date)
    QString invoiceNo;
    QString name;
    QString barcode;
    double units = 0;
    double freeUnits = 0;
    double labelPrice = 0;
    double amount = 0; // price of one box, VAT included
    double vatRate = 0;
    std::optional<QDateTime> dueDate;

    static constexpr int kFieldCount = 11;
    static PurchaseRow fromRow(const Record& row, StoredTextPool* pool = nullptr);
    Record toRow() const;
    bool operator==(const PurchaseRow&) const = default;
};

// One invoice header of the invoice list.
struct InvoiceRow {
    QString partyType;
    QString invoiceNo;
    QDateTime invoiceDate; // always present
    QString partyName;
    double labelAmount = 0;
    double freeGoodsAmount = 0;
    double netAmount = 0;
    double vatAmount = 0;
    double total = 0;

    static constexpr int kFieldCount = 9;
    static InvoiceRow fromRow(const Record& row, StoredTextPool* pool = nullptr);
    Record toRow() const;
    bool operator==(const InvoiceRow&) const = default;
};

// The purchases of one depot in one month ("yyyy-MM").
struct DepotMonthRow {
    QString depot;
    QString month;
    double amount = 0;

    static constexpr int kFieldCount = 3;
    static DepotMonthRow fromRow(const Record& row, StoredTextPool* pool = nullptr);
    Record toRow() const;
    bool operator==(const DepotMonthRow&) const = default;
};

// One line of a backup-derived file. By kind (key / text / code / values 1–4):
// salesMonthly month / channel / barcode / boxes, net sales, cost, transactions;
// salesDaily day / channel / – / transactions, amount, cash, card;
// salesHourly year / channel / day "-" hour / transactions, amount;
// transfers month / direction / barcode / boxes, amount;
// outInvoices month / party / barcode / boxes, amount, pass-through mark;
// inventory count date / count name / barcode / boxes, unit cost;
// expiry expiry month / – / barcode / boxes;
// credit month / – / – / credit given, collected, credit slips, collection slips.
struct FactRow {
    QString key;
    QString text;
    QString code;
    double value1 = 0;
    double value2 = 0;
    double value3 = 0;
    double value4 = 0;

    static constexpr int kFieldCount = 7;
    static FactRow fromRow(const Record& row, StoredTextPool* pool = nullptr);
    Record toRow() const;
    bool operator==(const FactRow&) const = default;
};

// A pair of dates: the span of a file's rows, or a sales period.
struct DateSpan {
    QDateTime from;
    QDateTime to;
    bool operator==(const DateSpan&) const = default;
};

// One read file: only the kind's list is filled (products and stock →
// products; the three sales kinds → sales; the backup-derived kinds → facts).
struct ParsedPharmacyFile {
    PharmacyDataKind kind = PharmacyDataKind::products;
    std::vector<ProductRow> products;
    std::vector<SaleRow> sales;
    std::vector<PurchaseRow> purchases;
    std::vector<InvoiceRow> invoices;
    std::vector<DepotMonthRow> depotMonths;
    std::vector<FactRow> facts;

    int rowCount() const;
};

// Everything loaded for one sales period.
struct PharmacyData {
    std::vector<ProductRow> products;
    std::vector<ProductRow> stock;
    std::optional<QDateTime> stockDate;
    std::vector<SaleRow> salesAll;
    std::vector<SaleRow> salesRx;
    std::vector<SaleRow> salesRetail;
    std::optional<QDateTime> periodFrom;
    std::optional<QDateTime> periodTo;
    std::vector<PurchaseRow> purchases;
    std::vector<InvoiceRow> invoices;
    std::vector<DepotMonthRow> depotMonths;
    std::map<PharmacyDataKind, std::vector<FactRow>> facts; // one entry per fact kind, possibly empty

    bool hasSales() const;
    bool isEmpty() const;
    // The kind's facts; an empty list when the map has none.
    const std::vector<FactRow>& fact(PharmacyDataKind kind) const;
};

} // namespace rudo
