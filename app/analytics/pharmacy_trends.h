#pragma once
// Time series and product classes of one analysed period, from the
// backup-derived fact rows: monthly, yearly, weekday and hourly sales, cash and
// card, exchanges, credit, ABC classes, rising and falling, seasonal and rare
// products, expiry exposure, outgoing invoices and the stock reconciliation.
// Reads the analysis it is given (which must outlive it); used on one thread.
#include "analytics/pharmacy_analysis.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

// One sum of a series; which fields are filled depends on the series.
struct Bucket {
    QString key;
    double rx = 0;
    double retail = 0;
    double cost = 0;
    double units = 0;
    double count = 0;
    double cash = 0;
    double card = 0;
    double taken = 0;
    double given = 0;
    bool passThrough = false;
};

struct ExpiringProduct {
    QString key;   // barcode
    QString month; // earliest expiry month
    double units = 0;
    double value = 0;
};

struct RareSeller {
    int activeMonths = 0;
    QString key; // product key
    double units = 0;
};

struct SeasonalProduct {
    QString key; // barcode
    double share = 0;
    double units = 0;
    QString window; // "Ara–Şub"
};

struct MomentumEntry {
    double after = 0;
    double before = 0;
    double change = 0;
    QString key; // barcode
};

struct ReconcileLine {
    QString label;
    double amount = 0;
    QString note;
};

struct OpeningCount {
    QDateTime date;
    int items = 0;
    QString label;
    double value = 0;
};

// A product of the ABC classification, in net-sales order.
struct AbcEntry {
    const ProductStat* product = nullptr;
    QChar cls; // 'A', 'B' or 'C'
};

// Boxes sold per barcode and month, barcodes in first-met order.
struct ProductMonths {
    QStringList barcodes;
    QHash<QString, QHash<QString, double>> units;
};

class PharmacyTrends {
public:
    explicit PharmacyTrends(const PharmacyAnalysis& analysis);

    // The month key n months after key ("2024-01", −2 → "2023-11").
    static QString ymAdd(const QString& key, int n);

    const PharmacyAnalysis& analysis() const { return *m_analysis; }

    const std::vector<Bucket>& months() const;
    std::vector<Bucket> years(bool sameSpan = false) const;
    int lastFullMonth() const;
    std::optional<QString> trendEnd() const;
    std::optional<Bucket> previousYear(const QString& key) const;
    std::vector<Bucket> hours() const;
    std::vector<Bucket> weekdayAverages() const;
    const std::vector<Bucket>& cashMonths() const;
    std::vector<Bucket> cashYears() const;
    const std::vector<Bucket>& transferMonths() const;
    std::vector<Bucket> transferYears() const;
    std::vector<Bucket> transferProducts() const; // in-period months, by barcode, first-met order
    const std::vector<Bucket>& creditMonths() const;
    std::vector<Bucket> creditYears() const;
    const ProductMonths& productMonths() const;
    std::vector<ExpiringProduct> expiringBy(const QString& monthKey) const;
    std::vector<Bucket> expiryMonths() const;
    const std::vector<AbcEntry>& abc() const;
    std::vector<Bucket> abcSummary() const;
    std::vector<MomentumEntry> momentum() const;
    std::vector<SeasonalProduct> seasonal() const;
    std::vector<RareSeller> rareSellers() const;

    bool hasTransfers() const;
    bool hasCredit() const;
    bool hasDaily() const;
    bool hasMonthly() const;
    bool hasExpiry() const;

    // ---- outgoing invoices and the reconciliation (months of the period) ----
    std::vector<Bucket> outInvoiceParties() const;
    std::vector<Bucket> outInvoiceProducts(bool passThrough = false) const;
    double periodOutInvoices() const;
    double periodPassThrough() const;
    double periodOutInvoicesAtCost() const;
    double periodTransferGiven() const;
    double periodTransferTaken() const;
    std::optional<OpeningCount> openingInventory() const;
    std::vector<ReconcileLine> reconciliation() const;

private:
    const std::vector<FactRow>& facts(PharmacyDataKind kind) const;
    bool inPeriod(const QString& month) const;
    double qty(const QString& barcode, const QString& first, const QString& last) const;
    double unitCost(const QString& barcode) const;

    const PharmacyAnalysis* m_analysis;
    std::optional<QString> m_from;
    std::optional<QString> m_to;
    mutable std::optional<std::vector<Bucket>> m_months;
    mutable std::optional<std::vector<Bucket>> m_cashMonths;
    mutable std::optional<std::vector<Bucket>> m_transferMonths;
    mutable std::optional<std::vector<Bucket>> m_creditMonths;
    mutable std::optional<ProductMonths> m_productMonths;
    mutable std::optional<std::vector<AbcEntry>> m_abc;
};

} // namespace rudo
