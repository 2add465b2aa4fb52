#pragma once
// The analysis of one sales period: per-product statistics built from the
// stock list, the three sales reports, the purchase lines and the product list,
// and the pharmacy's key figures and ranked lists read from them. A plain
// movable value (built on a worker thread by the screen); everything after the
// construction is a light pass over the statistics.
#include "pharmacy_import/pharmacy_data.h"
#include "pharmacy_import/pharmacy_settings.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <compare>
#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

namespace rudo {

// What is known of one product over the period.
struct ProductStat {
    QString key; // the barcode, or "ad:" + name without one
    QString barcode;
    QString name;
    QString firm;
    QString type; // "Tipi belirsiz" when no source named one
    double labelPrice = 0;
    double soldUnits = 0;
    double netSales = 0;
    double cost = 0;
    double profit = 0;
    double rxUnits = 0;
    double rxNet = 0;
    double rxProfit = 0;
    double retailUnits = 0;
    double retailNet = 0;
    double retailProfit = 0;
    double purchaseUnits = 0; // free goods included
    double purchaseMfUnits = 0;
    double purchaseValue = 0;
    double stock = 0; // may be negative
    std::optional<double> lastCost;
    std::optional<QDateTime> lastPurchaseDate;

    // The value of one box: the last purchase price, else the label price.
    double unitValue() const { return lastCost ? *lastCost : labelPrice; }
    // stock × unit value while the stock is positive, else 0.
    double stockValue() const { return stock > 0 ? stock * unitValue() : 0; }
};

// A sum over a group of purchase lines, products or depot months.
struct GroupTotal {
    QString label;
    double value = 0;
    double units = 0;
    double profit = 0; // salesByType only
    int count = 0;
};

using ProductList = std::vector<const ProductStat*>;

// A read-only sequence of purchase lines kept as positions into the loaded
// lines (and into the few lines rescaled for pass-through goods), so the
// analysis holds no copy of them. Reads like a const std::vector<PurchaseRow>:
// size, indexing, iteration, and a conversion when a real vector is needed.
class PurchaseRows {
public:
    using value_type = PurchaseRow;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const PurchaseRow&;
    using const_reference = const PurchaseRow&;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = PurchaseRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const PurchaseRow*;
        using reference = const PurchaseRow&;

        const_iterator() = default;
        const_iterator(const std::vector<PurchaseRow>* loaded, const std::vector<PurchaseRow>* rescaled, const int* at)
            : m_loaded(loaded), m_rescaled(rescaled), m_at(at)
        {}
        reference operator*() const { return lineAt(m_loaded, m_rescaled, *m_at); }
        pointer operator->() const { return &lineAt(m_loaded, m_rescaled, *m_at); }
        reference operator[](difference_type n) const { return lineAt(m_loaded, m_rescaled, m_at[n]); }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        const_iterator& operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator was = *this;
            --m_at;
            return was;
        }
        const_iterator& operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_at - b.m_at; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_at <=> b.m_at; }

    private:
        const std::vector<PurchaseRow>* m_loaded = nullptr;
        const std::vector<PurchaseRow>* m_rescaled = nullptr;
        const int* m_at = nullptr;
    };
    using iterator = const_iterator;

    PurchaseRows(const std::vector<PurchaseRow>* loaded, const std::vector<PurchaseRow>* rescaled,
                 const std::vector<int>* positions)
        : m_loaded(loaded), m_rescaled(rescaled), m_positions(positions)
    {}

    size_t size() const { return m_positions->size(); }
    bool empty() const { return m_positions->empty(); }
    const PurchaseRow& operator[](size_t i) const { return row((*m_positions)[i]); }
    const PurchaseRow& at(size_t i) const { return row(m_positions->at(i)); }
    const PurchaseRow& front() const { return row(m_positions->front()); }
    const PurchaseRow& back() const { return row(m_positions->back()); }
    const_iterator begin() const { return {m_loaded, m_rescaled, m_positions->data()}; }
    const_iterator end() const { return {m_loaded, m_rescaled, m_positions->data() + m_positions->size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    // A copy of the lines, for callers that keep or hand on a vector.
    std::vector<PurchaseRow> toVector() const { return {begin(), end()}; }
    operator std::vector<PurchaseRow>() const { return toVector(); }

    const PurchaseRow& row(int position) const { return lineAt(m_loaded, m_rescaled, position); }
    // A position of 0 or more is a loaded line; -1, -2, … the rescaled ones.
    static const PurchaseRow& lineAt(const std::vector<PurchaseRow>* loaded, const std::vector<PurchaseRow>* rescaled,
                                     int position)
    {
        return position >= 0 ? (*loaded)[size_t(position)] : (*rescaled)[size_t(-position - 1)];
    }

private:
    const std::vector<PurchaseRow>* m_loaded;
    const std::vector<PurchaseRow>* m_rescaled;
    const std::vector<int>* m_positions;
};

class PharmacyAnalysis {
public:
    PharmacyAnalysis() = default;
    PharmacyAnalysis(PharmacyData data, PharmacySettings settings);

    // The product key of a barcode and name.
    static QString productKey(const QString& barcode, const QString& name);

    const PharmacyData& data() const { return m_data; }
    const PharmacySettings& settings() const { return m_settings; }
    // Every product in the order it was first met.
    const std::vector<ProductStat>& stats() const { return m_stats; }
    const ProductStat* stat(const QString& key) const;
    // The period's length in months (30.44 days; a period under a week counts
    // 0.25); absent without both period dates.
    std::optional<double> months() const { return m_months; }
    // Every purchase line, pass-through goods taken out.
    PurchaseRows purchases() const { return {&m_data.purchases, &m_rescaled, &m_purchases}; }
    // The lines of `purchases` dated in the period.
    PurchaseRows periodPurchases() const { return {&m_data.purchases, &m_rescaled, &m_periodPurchases}; }
    // The in-period purchases taken out as pass-through goods.
    double passThroughValue() const { return m_passThroughValue; }
    double passThroughUnits() const { return m_passThroughUnits; }

    // ---- key figures ----
    double soldUnits() const;
    double netSales() const;
    double salesCost() const;
    double grossProfit() const;
    double rxNet() const;
    double rxProfit() const;
    double retailNet() const;
    double retailProfit() const;
    double margin() const; // gross profit / net sales, 0 without sales
    bool hasSales() const { return m_data.hasSales(); }
    bool hasChannels() const { return !m_data.salesRx.empty() || !m_data.salesRetail.empty(); }
    bool hasStock() const { return !m_data.stock.empty(); }
    bool hasPurchases() const { return !m_data.purchases.empty(); }
    double purchaseTotal() const;
    double purchaseUnits() const;
    double purchaseMfUnits() const;
    double stockBuildUp() const { return purchaseTotal() - salesCost(); }
    double stockValue() const;
    double stockLabelValue() const;
    int stockWithoutCost() const;
    double averageMonthlyPurchase() const;

    // ---- products (first-met order unless said) ----
    ProductList all() const;
    ProductList inStock() const;
    ProductList sold() const;
    ProductList soldRx() const;
    ProductList soldRetail() const;
    ProductList bought() const;
    ProductList traded() const;
    ProductList deadStock() const;     // by stock value, largest first; empty without sales rows
    ProductList overStock() const;     // by excess value, largest first
    ProductList negativeStock() const; // by stock, most negative first
    ProductList lossMakers() const;    // by profit, largest loss first
    ProductList zeroCostSales() const; // by net sales, largest first

    // ---- per product ----
    double excessUnits(const ProductStat& p) const;
    double excessValue(const ProductStat& p) const { return excessUnits(p) * p.unitValue(); }
    static double balanceUnits(const ProductStat& p) { return p.purchaseUnits - p.soldUnits; }
    static double balanceValue(const ProductStat& p) { return balanceUnits(p) * p.unitValue(); }

    // ---- groups ----
    std::vector<GroupTotal> monthlyPurchases() const;                   // by invoice month, ascending
    std::vector<GroupTotal> depots() const;                             // period purchases by depot, largest first
    std::vector<GroupTotal> upcomingDues(const QDateTime& today) const; // due months from today's on
    std::vector<GroupTotal> duesOfMonth(const QString& monthKey) const; // by depot, largest first
    std::vector<GroupTotal> monthlyHistory() const;                     // depot-month rows by month, ascending
    std::vector<GroupTotal> salesByType() const;                        // largest first
    std::vector<GroupTotal> stockByType() const;                        // largest first

private:
    int indexOf(const QString& barcode, const QString& name) const;
    int findOrCreate(const QString& barcode, const QString& name);
    double sum(double ProductStat::*field) const;
    ProductList where(const std::function<bool(const ProductStat&)>& keep) const;

    PharmacyData m_data;
    PharmacySettings m_settings;
    std::vector<ProductStat> m_stats;
    QHash<QString, int> m_index;
    std::optional<double> m_months;
    // Lines of products with pass-through goods, their boxes scaled by the kept fraction.
    std::vector<PurchaseRow> m_rescaled;
    // Positions (see PurchaseRows::row) of `purchases` and `periodPurchases`.
    std::vector<int> m_purchases;
    std::vector<int> m_periodPurchases;
    double m_passThroughValue = 0;
    double m_passThroughUnits = 0;
};

} // namespace rudo
