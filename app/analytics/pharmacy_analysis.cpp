/*
 * Merges stock, sales, purchase and product-list rows into one ProductStat per product, then
 * answers key figures, product lists and group totals from the result. The constructor does all
 * the merging in numbered steps whose order matters, because text fields and label prices keep the
 * first value offered. Purchases are first cleared of pass-through goods and then kept as
 * positions, one list for all dates and one for the period. The later methods only read: sums and
 * product lists walk m_stats, while monthly, depot and due-date groups walk the purchase positions
 * through Grouper and ByMonth.
 */
#include "analytics/pharmacy_analysis.h"

#include "core/tr_date.h"

#include <QTime>

#include <algorithm>
#include <unordered_map>

namespace rudo {
namespace {

const QString kNoType = QStringLiteral("Tipi belirsiz");
const QString kNoDepot = QStringLiteral("Depo belirsiz");

// Paid and free boxes together. Purchase value is this number times the amount, so the amount
// counts as the price of each box received: 10 paid and 2 free boxes at 50 make 600.
double boxes(const PurchaseRow& row) { return row.units + row.freeUnits; }

// A local date and time as one comparable number. Comparing QDateTime values
// converts both to UTC through the time-zone rules on every call, which
// dominates a pass over 100,000 purchase lines; the wall-clock order is the
// same for every date of these files.
qint64 wallClock(const QDateTime& t) { return t.date().toJulianDay() * 86400000LL + t.time().msecsSinceStartOfDay(); }

// Fields are offered by several sources in turn: the first non-empty text (and
// the first non-zero label price) stays.
void offerText(QString& field, const QString& value)
{
    if (field.isEmpty())
        field = value;
}

void offerPrice(ProductStat& p, double price)
{
    if (p.labelPrice == 0)
        p.labelPrice = price;
}

// Fills only the descriptive fields; stock is added by the caller. A stock row is offered before
// the product list, so its texts win and the list just closes the gaps.
void offerProduct(ProductStat& p, const ProductRow& row)
{
    offerText(p.barcode, row.barcode);
    offerText(p.name, row.name);
    offerText(p.firm, row.firm);
    offerText(p.type, row.type);
    offerPrice(p, row.labelPrice);
}

// Groups in first-met order, then sorted largest value first (stable).
class Grouper {
public:
    // The reference points into a vector and holds only until a new label is added; use it before
    // the next lookup.
    GroupTotal& at(const QString& label) { return m_groups[size_t(indexOf(label))]; }
    GroupTotal& operator[](int index) { return m_groups[size_t(index)]; }
    int indexOf(const QString& label)
    {
        // Lines of one invoice share their depot: the last group is tried first.
        if (m_last >= 0 && m_groups[size_t(m_last)].label == label)
            return m_last;
        auto it = m_index.constFind(label);
        if (it != m_index.constEnd())
            return m_last = *it;
        // The new group's position is the size before push_back, so this has to be read first.
        m_last = int(m_groups.size());
        m_index.insert(label, m_last);
        m_groups.push_back(GroupTotal{label, 0, 0, 0, 0});
        return m_last;
    }
    // Reorders the groups without updating m_index and then moves them out, so this or byLabel
    // must be the last call on a Grouper.
    std::vector<GroupTotal> byValue()
    {
        std::stable_sort(m_groups.begin(), m_groups.end(),
                         [](const GroupTotal& a, const GroupTotal& b) { return a.value > b.value; });
        return std::move(m_groups);
    }
    std::vector<GroupTotal> byLabel()
    {
        // Month groups come out in the plain text order of their keys, the same order upcomingDues
        // relies on when it compares months.
        std::stable_sort(m_groups.begin(), m_groups.end(),
                         [](const GroupTotal& a, const GroupTotal& b) { return a.label < b.label; });
        return std::move(m_groups);
    }

private:
    std::vector<GroupTotal> m_groups;
    // Label to position in m_groups; valid while the groups stay in first-met order.
    QHash<QString, int> m_index;
    int m_last = -1;
};

// Adds one purchase line: count is the number of lines, not boxes, and profit stays untouched.
void addPurchase(GroupTotal& g, const PurchaseRow& row)
{
    g.value += boxes(row) * row.amount;
    g.units += boxes(row);
    g.count += 1;
}

// A value per calendar month of many dates, made by `make(date)` once per
// month met: a date inside the last month's days needs no calendar
// conversion, and no month key text is built per line.
template <typename T>
class ByMonth {
public:
    template <typename Make>
    const T& of(const QDateTime& date, Make make)
    {
        const QDate day = date.date();
        const qint64 jd = day.toJulianDay(); // the same minimum for every invalid date
        if (m_last && jd >= m_first && jd <= m_end)
            return *m_last;
        int y = 0, m = 0, d = 0;
        day.getDate(&y, &m, &d); // 0, 0, 0 for an invalid date
        // Month numbers fit below 16, so year and month share one integer without collisions:
        // March 2024 gives 2024 * 16 + 3 = 32387. Invalid dates share key 0.
        auto it = m_months.find(y * 16 + m);
        // Only the first date met in a month reaches make, so its result must depend on nothing
        // finer than the month.
        if (it == m_months.end())
            it = m_months.emplace(y * 16 + m, make(date)).first;
        m_last = &it->second;
        // Day range of the month, for the quick test above: for 15 March it starts 14 days earlier
        // and ends 30 days after that start. An invalid date gets a range of just its own number.
        m_first = day.isValid() ? jd - (d - 1) : jd;
        m_end = day.isValid() ? m_first + day.daysInMonth() - 1 : jd;
        return *m_last;
    }

private:
    // References to the elements of an unordered_map survive later insertions, which is what lets
    // m_last point at one.
    std::unordered_map<int, T> m_months;
    const T* m_last = nullptr;
    qint64 m_first = 0;
    qint64 m_end = 0;
};

// Returns a reference to avoid copying text per line; it refers to the row itself or to the
// constant.
const QString& depotOf(const PurchaseRow& row) { return row.depot.isEmpty() ? kNoDepot : row.depot; }

} // namespace

// The prefix keeps products known only by name apart from barcodes: an empty barcode with the name
// "X" gives "ad:X".
QString PharmacyAnalysis::productKey(const QString& barcode, const QString& name)
{
    return barcode.isEmpty() ? QStringLiteral("ad:") + name : barcode;
}

int PharmacyAnalysis::indexOf(const QString& barcode, const QString& name) const
{
    // Looked up by the barcode itself when there is one: no key is built.
    return barcode.isEmpty() ? m_index.value(productKey(barcode, name), -1) : m_index.value(barcode, -1);
}

// Stores only the key in a new product; the caller offers barcode and name afterwards. Adding a
// product may move m_stats, so callers keep the index and take a fresh reference after each call.
int PharmacyAnalysis::findOrCreate(const QString& barcode, const QString& name)
{
    const int found = indexOf(barcode, name);
    if (found >= 0)
        return found;
    const int index = int(m_stats.size());
    ProductStat p;
    p.key = productKey(barcode, name);
    m_index.insert(p.key, index);
    m_stats.push_back(std::move(p));
    return index;
}

// Null for an unknown key. The pointer leads into m_stats, so it must not outlive this object.
const ProductStat* PharmacyAnalysis::stat(const QString& key) const
{
    auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? nullptr : &m_stats[*it];
}

// The data parameter is moved into m_data before the body runs, so the steps must read m_data.
// Later steps depend on earlier ones: products are created only up to step 7, and the steps after
// it size their vectors by m_stats.
PharmacyAnalysis::PharmacyAnalysis(PharmacyData data, PharmacySettings settings)
    : m_data(std::move(data)), m_settings(settings)
{
    const std::optional<QDateTime>& from = m_data.periodFrom;
    const std::optional<QDateTime>& to = m_data.periodTo;

    // 1. The period's length in months.
    if (from && to) {
        // Both end days count, hence the 1 added. A period of 61 days gives about 2.0 months;
        // anything under a week counts as a quarter month. Without both bounds m_months stays
        // empty.
        const double n = double(daysBetween(*from, *to) + 1);
        m_months = n < 7 ? 0.25 : n / 30.44;
    }
    m_stats.reserve(m_data.stock.size() + m_data.salesAll.size());
    m_index.reserve(qsizetype(m_data.stock.size() + m_data.salesAll.size()));

    // 2. Stock.
    for (const ProductRow& row : m_data.stock) {
        ProductStat& p = m_stats[size_t(findOrCreate(row.barcode, row.name))];
        offerProduct(p, row);
        // Several stock rows of one product add up; a row without a stock figure adds 0.
        p.stock += row.stock.value_or(0);
    }

    // 3. Sales: without the all-channel report the channel reports make the totals.
    const bool noAll = m_data.salesAll.empty();
    for (const SaleRow& row : m_data.salesRx) {
        ProductStat& p = m_stats[size_t(findOrCreate(row.barcode, row.name))];
        offerText(p.barcode, row.barcode);
        offerText(p.name, row.name);
        p.rxUnits += row.units;
        p.rxNet += row.net;
        p.rxProfit += row.profit;
        // When the all-channel report exists, the loop over it below fills these totals; adding
        // the channel rows as well would count their sales twice.
        if (noAll) {
            p.soldUnits += row.units;
            p.netSales += row.net;
            p.cost += row.cost;
            p.profit += row.profit;
        }
    }
    for (const SaleRow& row : m_data.salesRetail) {
        ProductStat& p = m_stats[size_t(findOrCreate(row.barcode, row.name))];
        offerText(p.barcode, row.barcode);
        offerText(p.name, row.name);
        p.retailUnits += row.units;
        p.retailNet += row.net;
        p.retailProfit += row.profit;
        if (noAll) {
            p.soldUnits += row.units;
            p.netSales += row.net;
            p.cost += row.cost;
            p.profit += row.profit;
        }
    }
    for (const SaleRow& row : m_data.salesAll) {
        ProductStat& p = m_stats[size_t(findOrCreate(row.barcode, row.name))];
        offerText(p.barcode, row.barcode);
        offerText(p.name, row.name);
        offerText(p.firm, row.firm);
        offerText(p.type, row.type);
        p.soldUnits += row.units;
        p.netSales += row.net;
        p.cost += row.cost;
        p.profit += row.profit;
    }

    // 4. Pass-through goods: boxes invoiced out to a pass-through party are no
    // purchase of the pharmacy; each such product keeps the fraction k of its
    // purchased boxes.
    const std::vector<PurchaseRow>& lines = m_data.purchases;
    QHash<QString, double> passedOut; // by barcode
    for (const FactRow& row : m_data.fact(PharmacyDataKind::outInvoices)) {
        // Here value3 equal to 1 marks a pass-through party and value1 holds the boxes; the code
        // is matched against product keys below.
        if (row.value3 == 1)
            passedOut[row.code] += row.value1;
    }
    QHash<QString, double> keep; // by product key, only products with pass-through boxes
    if (!passedOut.isEmpty()) {
        // Counted over all loaded lines, not just the period, since the boxes passed out are not
        // limited to the period either.
        QHash<QString, double> purchased;
        for (const PurchaseRow& row : lines) {
            const QString key = productKey(row.barcode, row.name);
            if (passedOut.contains(key))
                purchased[key] += boxes(row);
        }
        for (auto it = passedOut.constBegin(); it != passedOut.constEnd(); ++it) {
            const double out = it.value();
            const double in = purchased.value(it.key(), 0);
            double k = 1;
            // With 100 boxes purchased and 30 passed out k is 0.7, and with 100 or more passed out
            // it is 0. Nothing purchased leaves k at 1 and avoids dividing by zero.
            if (out == 0 || in <= 0)
                k = 1;
            else if (out >= in)
                k = 0;
            else
                k = 1 - out / in;
            keep.insert(it.key(), k);
        }
    }

    // 5., 6. and 7. The purchases without pass-through goods, those of the
    // period, and the period's purchases per product. Lines are kept as
    // positions into the loaded lines; only rescaled lines are copied.
    const bool bounded = from && to;
    const qint64 start = bounded ? wallClock(*from) : 0;
    // The end moves to 23:59:59 of the last day, whatever time periodTo carries; the start keeps
    // its own time of day.
    const qint64 end = bounded ? wallClock(QDateTime(to->date(), QTime(23, 59, 59))) : 0;
    auto inPeriod = [&](const PurchaseRow& row) {
        if (!bounded)
            return true;
        const qint64 t = wallClock(row.invoiceDate);
        return t >= start && t <= end;
    };
    // The product of each loaded line, where step 7 met it (-1: look it up).
    std::vector<int> lineProduct(lines.size(), -1);
    m_purchases.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const PurchaseRow& row = lines[i];
        const bool period = inPeriod(row);
        // Without pass-through goods no key is built for the line, which spares work on every
        // purchase.
        auto k = keep.isEmpty() ? keep.constEnd() : keep.constFind(productKey(row.barcode, row.name));
        int position = int(i);
        if (k != keep.constEnd()) {
            if (period) {
                // Booked before the skip below, so that lines passed on completely are counted
                // too. With k at 0.7, a line of 10 boxes removes 3.
                const double removed = (1 - *k) * boxes(row);
                m_passThroughUnits += removed;
                m_passThroughValue += removed * row.amount;
            }
            // Nothing of this line stays with the pharmacy, so it enters neither purchase list and
            // its lineProduct remains -1.
            if (*k <= 0)
                continue;
            // A copy, because step 9 still reads the loaded lines. Only the box counts shrink; the
            // amount is per box and stays.
            PurchaseRow kept = row;
            kept.units *= *k;
            kept.freeUnits *= *k;
            m_rescaled.push_back(std::move(kept));
            // Negative positions mean rescaled lines, counted from 1 so that 0 still means the
            // first loaded line: the first rescaled line is -1, the second -2.
            position = -int(m_rescaled.size());
        }
        // Added before the period test, since the monthly and due-date groups cover purchases of
        // all dates.
        m_purchases.push_back(position);
        if (!period)
            continue;
        m_periodPurchases.push_back(position);
        const PurchaseRow& counted = PurchaseRows::lineAt(&lines, &m_rescaled, position);
        // Only purchases inside the period can create a product; older lines merely add a last
        // price to products already known.
        const int index = findOrCreate(counted.barcode, counted.name);
        lineProduct[i] = index;
        ProductStat& p = m_stats[size_t(index)];
        offerText(p.barcode, counted.barcode);
        offerText(p.name, counted.name);
        offerPrice(p, counted.labelPrice);
        p.purchaseUnits += boxes(counted);
        p.purchaseMfUnits += counted.freeUnits;
        p.purchaseValue += boxes(counted) * counted.amount;
    }

    // 9. The last purchase price of known products, over every line ever stored.
    std::vector<qint64> lastAt(m_stats.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const PurchaseRow& row = lines[i];
        // A line without a positive amount must not replace a real price as the last cost.
        if (row.amount <= 0)
            continue;
        const int index = lineProduct[i] >= 0 ? lineProduct[i] : indexOf(row.barcode, row.name);
        // Unknown products are skipped, not created, which also keeps every index within lastAt.
        if (index < 0)
            continue;
        ProductStat& p = m_stats[size_t(index)];
        const qint64 t = wallClock(row.invoiceDate);
        // The first priced line is taken whatever its time; after that only a strictly later one
        // replaces it, so on equal times the line loaded first stays.
        if (!p.lastPurchaseDate || t > lastAt[size_t(index)]) {
            p.lastPurchaseDate = row.invoiceDate;
            p.lastCost = row.amount;
            lastAt[size_t(index)] = t;
        }
    }

    // 10. The product list completes known products (a later line wins).
    std::vector<int> listed(m_stats.size(), -1);
    for (size_t i = 0; i < m_data.products.size(); ++i) {
        const int index = indexOf(m_data.products[i].barcode, m_data.products[i].name);
        // Later rows overwrite the position, and only the winner is offered afterwards. Offering
        // each row directly would let the first one win, as filled fields are kept.
        if (index >= 0)
            listed[size_t(index)] = int(i);
    }
    for (size_t i = 0; i < m_stats.size(); ++i) {
        if (listed[i] >= 0)
            offerProduct(m_stats[i], m_data.products[size_t(listed[i])]);
    }

    // 11. Cost per box from the sales when never bought; a type for every product.
    for (ProductStat& p : m_stats) {
        // A fallback for products without a priced purchase: a sales cost of 200 over 50 boxes
        // gives 4 per box.
        if (!p.lastCost && p.soldUnits > 0 && p.cost > 0)
            p.lastCost = p.cost / p.soldUnits;
        // Has to come after all sources were offered, because a placeholder set earlier would
        // block the real type.
        if (p.type.isEmpty())
            p.type = kNoType;
    }
}

// ---- key figures ----

double PharmacyAnalysis::sum(double ProductStat::*field) const
{
    double total = 0;
    for (const ProductStat& p : m_stats)
        total += p.*field;
    return total;
}

double PharmacyAnalysis::soldUnits() const { return sum(&ProductStat::soldUnits); }
double PharmacyAnalysis::netSales() const { return sum(&ProductStat::netSales); }
double PharmacyAnalysis::salesCost() const { return sum(&ProductStat::cost); }
double PharmacyAnalysis::grossProfit() const { return sum(&ProductStat::profit); }
double PharmacyAnalysis::rxNet() const { return sum(&ProductStat::rxNet); }
double PharmacyAnalysis::rxProfit() const { return sum(&ProductStat::rxProfit); }
double PharmacyAnalysis::retailNet() const { return sum(&ProductStat::retailNet); }
double PharmacyAnalysis::retailProfit() const { return sum(&ProductStat::retailProfit); }

// A fraction, not a percentage: a profit of 25 on net sales of 100 gives 0.25. Zero net sales give
// 0 instead of a division by zero.
double PharmacyAnalysis::margin() const
{
    const double net = netSales();
    return net == 0 ? 0 : grossProfit() / net;
}

double PharmacyAnalysis::purchaseTotal() const
{
    double total = 0;
    for (const PurchaseRow& row : periodPurchases())
        total += boxes(row) * row.amount;
    return total;
}

double PharmacyAnalysis::purchaseUnits() const
{
    double total = 0;
    for (const PurchaseRow& row : periodPurchases())
        total += boxes(row);
    return total;
}

double PharmacyAnalysis::purchaseMfUnits() const
{
    double total = 0;
    for (const PurchaseRow& row : periodPurchases())
        total += row.freeUnits;
    return total;
}

// Products with negative stock are left out, so they do not lower the value of the goods on the
// shelf.
double PharmacyAnalysis::stockValue() const
{
    double total = 0;
    for (const ProductStat& p : m_stats) {
        if (p.stock > 0)
            total += p.stock * p.unitValue();
    }
    return total;
}

double PharmacyAnalysis::stockLabelValue() const
{
    double total = 0;
    for (const ProductStat& p : m_stats) {
        if (p.stock > 0)
            total += p.stock * p.labelPrice;
    }
    return total;
}

// Counts stocked products for which neither a priced purchase nor the sales fallback of step 11
// gave a cost.
int PharmacyAnalysis::stockWithoutCost() const
{
    int count = 0;
    for (const ProductStat& p : m_stats) {
        if (p.stock > 0 && !p.lastCost)
            ++count;
    }
    return count;
}

// Averages over the months that have purchases, in all loaded lines and not just the period.
// Purchases of 300 in January and 100 in March give 200, as the empty February is not counted.
double PharmacyAnalysis::averageMonthlyPurchase() const
{
    const std::vector<GroupTotal> months = monthlyPurchases();
    if (months.empty())
        return 0;
    double total = 0;
    for (const GroupTotal& g : months)
        total += g.value;
    return total / double(months.size());
}

// ---- products ----

ProductList PharmacyAnalysis::where(const std::function<bool(const ProductStat&)>& keep) const
{
    // Holds pointers into m_stats, in the order the products were first met; they are valid only
    // as long as this object.
    ProductList list;
    for (const ProductStat& p : m_stats) {
        if (keep(p))
            list.push_back(&p);
    }
    return list;
}

ProductList PharmacyAnalysis::all() const
{
    return where([](const ProductStat&) { return true; });
}

ProductList PharmacyAnalysis::inStock() const
{
    return where([](const ProductStat& p) { return p.stock > 0; });
}

// Tests for non-zero, so a product with negative totals is listed here, whereas traded asks for
// more than zero boxes.
ProductList PharmacyAnalysis::sold() const
{
    return where([](const ProductStat& p) { return p.soldUnits != 0 || p.netSales != 0; });
}

ProductList PharmacyAnalysis::soldRx() const
{
    return where([](const ProductStat& p) { return p.rxUnits != 0 || p.rxNet != 0; });
}

ProductList PharmacyAnalysis::soldRetail() const
{
    return where([](const ProductStat& p) { return p.retailUnits != 0 || p.retailNet != 0; });
}

ProductList PharmacyAnalysis::bought() const
{
    return where([](const ProductStat& p) { return p.purchaseUnits > 0; });
}

ProductList PharmacyAnalysis::traded() const
{
    return where([](const ProductStat& p) { return p.purchaseUnits > 0 || p.soldUnits > 0; });
}

namespace {
// Each measure is taken once, not on every comparison.
template <typename Measure>
ProductList sortedBy(const ProductList& list, Measure measure, bool ascending)
{
    std::vector<std::pair<double, const ProductStat*>> keyed;
    keyed.reserve(list.size());
    for (const ProductStat* p : list)
        keyed.emplace_back(measure(*p), p);
    // Stable, so products with equal measures keep their order from m_stats.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : a.first > b.first;
    });
    ProductList sorted;
    sorted.reserve(keyed.size());
    for (const auto& [measure, p] : keyed)
        sorted.push_back(p);
    return sorted;
}
} // namespace

ProductList PharmacyAnalysis::deadStock() const
{
    // Without sales data every stocked product would look unsold, so the list stays empty.
    if (!hasSales())
        return {};
    return sortedBy(
        where([](const ProductStat& p) { return p.stock > 0 && p.soldUnits <= 0; }),
        [](const ProductStat& p) { return p.stock * p.unitValue(); }, false);
}

ProductList PharmacyAnalysis::overStock() const
{
    return sortedBy(
        where([this](const ProductStat& p) { return p.stock > 0 && excessUnits(p) > 0; }),
        [this](const ProductStat& p) { return excessValue(p); }, false);
}

// Ascending, which puts the most negative stock first.
ProductList PharmacyAnalysis::negativeStock() const
{
    return sortedBy(
        where([](const ProductStat& p) { return p.stock < 0; }), [](const ProductStat& p) { return p.stock; }, true);
}

ProductList PharmacyAnalysis::lossMakers() const
{
    // The small threshold keeps out profits that are negative only through floating-point rounding
    // of the sums.
    return sortedBy(
        where([](const ProductStat& p) { return p.profit < -0.005; }), [](const ProductStat& p) { return p.profit; },
        true);
}

ProductList PharmacyAnalysis::zeroCostSales() const
{
    return sortedBy(
        where([](const ProductStat& p) { return p.netSales > 0 && p.cost <= 0; }),
        [](const ProductStat& p) { return p.netSales; }, false);
}

// Boxes beyond the stock that overStockMonths of sales would use up. With 100 in stock, 60 sold in
// 3 months and a limit of 2 months, 40 are allowed and 60 are excess. Products without sales give
// 0 here and belong to deadStock; an unknown period length gives 0 too.
double PharmacyAnalysis::excessUnits(const ProductStat& p) const
{
    if (!m_months || p.soldUnits <= 0 || p.stock <= 0)
        return 0;
    return std::max(0.0, p.stock - m_settings.overStockMonths * p.soldUnits / *m_months);
}

// ---- groups ----

std::vector<GroupTotal> PharmacyAnalysis::monthlyPurchases() const
{
    Grouper groups;
    ByMonth<int> months;
    // The cached value is the group's position rather than a reference, because positions stay
    // valid when further months are added.
    const auto group = [&groups](const QDateTime& date) { return groups.indexOf(monthKey(date)); };
    for (const PurchaseRow& row : purchases())
        addPurchase(groups[months.of(row.invoiceDate, group)], row);
    return groups.byLabel();
}

std::vector<GroupTotal> PharmacyAnalysis::depots() const
{
    Grouper groups;
    for (const PurchaseRow& row : periodPurchases())
        addPurchase(groups.at(depotOf(row)), row);
    return groups.byValue();
}

std::vector<GroupTotal> PharmacyAnalysis::upcomingDues(const QDateTime& today) const
{
    const QString current = monthKey(today);
    Grouper groups;
    ByMonth<int> months; // -1: a month before today's
    const auto group = [&](const QDateTime& date) {
        const QString due = monthKey(date);
        // The whole current month counts, including days already past. Earlier months are
        // remembered as -1, so their other lines are dropped without building a key again.
        return due >= current ? groups.indexOf(due) : -1;
    };
    for (const PurchaseRow& row : purchases()) {
        if (!row.dueDate)
            continue;
        if (const int index = months.of(*row.dueDate, group); index >= 0)
            addPurchase(groups[index], row);
    }
    return groups.byLabel();
}

// Splits one month by depot, using the same lines as upcomingDues, so for a month listed there the
// depots add up to its total.
std::vector<GroupTotal> PharmacyAnalysis::duesOfMonth(const QString& key) const
{
    Grouper groups;
    ByMonth<bool> months;
    const auto wanted = [&key](const QDateTime& date) { return monthKey(date) == key; };
    for (const PurchaseRow& row : purchases()) {
        if (row.dueDate && months.of(*row.dueDate, wanted))
            addPurchase(groups.at(depotOf(row)), row);
    }
    return groups.byValue();
}

// Built from the depot month rows instead of purchase lines: units stay 0 and count is the number
// of rows.
std::vector<GroupTotal> PharmacyAnalysis::monthlyHistory() const
{
    Grouper groups;
    for (const DepotMonthRow& row : m_data.depotMonths) {
        GroupTotal& g = groups.at(row.month);
        g.value += row.amount;
        g.count += 1;
    }
    return groups.byLabel();
}

std::vector<GroupTotal> PharmacyAnalysis::salesByType() const
{
    Grouper groups;
    for (const ProductStat* p : sold()) {
        // Step 11 gave every product a type, so no group has an empty label; count is the number
        // of products.
        GroupTotal& g = groups.at(p->type);
        g.value += p->netSales;
        g.units += p->soldUnits;
        g.profit += p->profit;
        g.count += 1;
    }
    return groups.byValue();
}

// Uses the same filter and valuation as stockValue, so the group values add up to that figure
// apart from rounding.
std::vector<GroupTotal> PharmacyAnalysis::stockByType() const
{
    Grouper groups;
    for (const ProductStat* p : inStock()) {
        GroupTotal& g = groups.at(p->type);
        g.value += p->stock * p->unitValue();
        g.units += p->stock;
        g.count += 1;
    }
    return groups.byValue();
}

} // namespace rudo
