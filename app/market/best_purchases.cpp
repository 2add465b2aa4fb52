/*
 * Turns flat invoice lines into per-product purchase summaries and searches and describes them.
 * bestPurchases() filters the rows, groups pointers to them by product and then by depot, and lets
 * the two summarise() overloads pick the newest and cheapest row at each level. The summaries hold
 * copies of the rows and a folded search text, which searchPurchasePlaces() later matches against.
 * purchasePeriodStart() supplies the optional lower date bound, so it is called before
 * bestPurchases().
 */
#include "market/best_purchases.h"

#include "core/money_format.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "pharmacy_import/pharmacy_format.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <numeric>

namespace rudo {

namespace {

// The newest rule: a row replaces the choice only when strictly later.
bool newer(const PurchaseRow& row, const PurchaseRow& chosen) { return row.invoiceDate > chosen.invoiceDate; }

// The cheapest rule: strictly lower, or equal and strictly later.
bool cheaper(const PurchaseRow& row, const PurchaseRow& chosen)
{
    return row.amount < chosen.amount || (row.amount == chosen.amount && row.invoiceDate > chosen.invoiceDate);
}

// The rows of one depot of one product, in the order met.
struct DepotGroup {
    QString depot;
    std::vector<const PurchaseRow*> rows;
};

// depots keeps the order in which depots were first met; depotIndex maps a depot name to its place
// there. Places stay valid because depots are only appended.
struct ProductGroup {
    std::vector<DepotGroup> depots;
    QHash<QString, std::size_t> depotIndex;
};

// Needs at least one row. bestPurchases() guarantees it, as it creates a depot group only when it
// has a row to put in. Both choices start at the first row, so a full tie keeps the row met first.
DepotPurchase summarise(const DepotGroup& group)
{
    const PurchaseRow* newest = group.rows.front();
    const PurchaseRow* cheapest = group.rows.front();
    for (std::size_t i = 1; i < group.rows.size(); ++i) {
        const PurchaseRow* row = group.rows[i];
        if (newer(*row, *newest))
            newest = row;
        if (cheaper(*row, *cheapest))
            cheapest = row;
    }
    return {group.depot, *newest, *cheapest, int(group.rows.size())};
}

ProductPurchases summarise(const ProductGroup& group)
{
    ProductPurchases product;
    product.depots.reserve(group.depots.size());
    for (const DepotGroup& depot : group.depots)
        product.depots.push_back(summarise(depot));
    // Stable, so depots with the same cheapest amount stay in the order met.
    std::stable_sort(product.depots.begin(), product.depots.end(), [](const DepotPurchase& a, const DepotPurchase& b) {
        return a.cheapest.amount < b.cheapest.amount;
    });
    // These pointers go into the depots vector, so they may be taken only after the sort, which
    // moves the elements. On equal newest dates the first depot in the sorted order wins, which is
    // the one with the lower cheapest amount.
    const PurchaseRow* newest = &product.depots.front().newest;
    const PurchaseRow* cheapest = &product.depots.front().cheapest;
    for (std::size_t i = 1; i < product.depots.size(); ++i) {
        if (newer(product.depots[i].newest, *newest))
            newest = &product.depots[i].newest;
        if (cheaper(product.depots[i].cheapest, *cheapest))
            cheapest = &product.depots[i].cheapest;
    }
    product.newest = *newest;
    product.cheapest = *cheapest;
    product.barcode = newest->barcode;
    // Name and barcode come from the newest row, so a product renamed over time shows its latest
    // name.
    product.name = newest->name.isEmpty() ? newest->barcode : newest->name;
    product.searchText = foldSearch(product.name + QLatin1Char(' ') + product.barcode);
    return product;
}

} // namespace

double ProductPurchases::ratio() const
{
    if (cheapest.amount <= 0)
        return 0;
    // A newest amount of 63 against a cheapest of 60 gives 3 / 60 = 0.05.
    return (newest.amount - cheapest.amount) / cheapest.amount;
}

std::optional<QDateTime> purchasePeriodStart(const std::vector<PurchaseRow>& rows, std::optional<int> months)
{
    if (!months || rows.empty())
        return std::nullopt;
    QDate latest = rows.front().invoiceDate.date();
    for (const PurchaseRow& row : rows)
        latest = std::max(latest, row.invoiceDate.date());
    // Months counted from year 0 keep the arithmetic whole across years.
    const int total = latest.year() * 12 + (latest.month() - 1) - *months;
    // Division rounds toward zero, so a negative total needs the second form to round down: -1
    // gives year -1 and month 12. Ordinary example: 31 March 2025 less 1 month is 2025 * 12 + 2 -
    // 1 = 24301, so year 2025 and month 2; 1 February plus 30 days is 3 March.
    const int year = total >= 0 ? total / 12 : (total - 11) / 12;
    const int month = total - year * 12 + 1;
    // The day runs on past the end of a short month (31 February is 3 March).
    return QDate(year, month, 1).addDays(latest.day() - 1).startOfDay();
}

std::vector<ProductPurchases> bestPurchases(const std::vector<PurchaseRow>& rows, const std::optional<QDateTime>& start)
{
    std::vector<ProductGroup> groups;
    QHash<QString, std::size_t> productIndex;
    for (const PurchaseRow& row : rows) {
        // A row dated exactly at start is kept. Dropping amounts of 0 or less here also keeps the
        // divisor in ratio() positive for the products returned.
        if (row.amount <= 0 || row.units + row.freeUnits <= 0 || (start && row.invoiceDate < *start))
            continue;
        // The prefix keeps name keys apart from barcode keys. Rows without a barcode are grouped
        // by exact name, and are not joined to a product of the same name that has a barcode.
        const QString productKey = row.barcode.isEmpty() ? QStringLiteral("ad:") + row.name : row.barcode;
        auto found = productIndex.constFind(productKey);
        if (found == productIndex.constEnd()) {
            // The size before emplace_back() is the place the new group is about to take, so the
            // insert has to come first.
            found = productIndex.insert(productKey, groups.size());
            groups.emplace_back();
        }
        // This reference is taken after the possible growth of groups, which could otherwise leave
        // it dangling.
        ProductGroup& product = groups[*found];
        const QString& depotKey = row.depot.isEmpty() ? kUnknownDepot : row.depot;
        auto depot = product.depotIndex.constFind(depotKey);
        if (depot == product.depotIndex.constEnd()) {
            depot = product.depotIndex.insert(depotKey, product.depots.size());
            product.depots.push_back({depotKey, {}});
        }
        // Only the address is stored; rows outlives the groups, and summarise() copies the chosen
        // rows into the result.
        product.depots[*depot].rows.push_back(&row);
    }

    // Holds the folded name beside its product so that sorting does not fold names again at every
    // comparison.
    struct Keyed {
        QString key;
        ProductPurchases product;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(groups.size());
    for (const ProductGroup& group : groups) {
        ProductPurchases product = summarise(group);
        QString key = foldSearch(product.name);
        keyed.push_back({std::move(key), std::move(product)});
    }
    // QString's order is by UTF-16 code units.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<ProductPurchases> products;
    products.reserve(keyed.size());
    for (Keyed& k : keyed)
        products.push_back(std::move(k.product));
    return products;
}

std::vector<ProductPurchases> searchPurchases(const std::vector<ProductPurchases>& products, const QString& query)
{
    std::vector<int> order(products.size());
    // With the places 0, 1, 2 and so on as the order, the matches come out in the order of
    // products, and a query without words returns them all.
    std::iota(order.begin(), order.end(), 0);
    std::vector<ProductPurchases> found;
    for (int place : searchPurchasePlaces(products, order, query))
        found.push_back(products[size_t(place)]);
    return found;
}

std::vector<int> searchPurchasePlaces(const std::vector<ProductPurchases>& products, const std::vector<int>& order,
                                      const QString& query)
{
    const QStringList words = foldSearch(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return order;
    std::vector<int> found;
    for (int place : order) {
        const QString& text = products[size_t(place)].searchText;
        // Words match as substrings, in any order and across name and barcode, so part of a
        // barcode is enough.
        if (std::all_of(words.begin(), words.end(), [&](const QString& word) { return text.contains(word); }))
            found.push_back(place);
    }
    return found;
}

std::optional<qint64> termDaysOf(const PurchaseRow& row)
{
    if (!row.dueDate)
        return std::nullopt;
    // Both sides are reduced to dates, so the time of day cannot shift the count.
    return row.invoiceDate.date().daysTo(row.dueDate->date());
}

QString describePurchase(const PurchaseRow& row)
{
    QStringList parts;
    parts << formatDateShort(row.invoiceDate) << formatMoneyDisplay(row.amount);
    if (row.freeUnits > 0)
        parts << formatUnits(row.units) + QLatin1Char('+') + formatUnits(row.freeUnits) + QStringLiteral(" (MF)");
    else
        parts << formatUnits(row.units) + QStringLiteral(" kutu, MF yok");
    const std::optional<qint64> term = termDaysOf(row);
    if (term && *term > 0)
        parts << QStringLiteral("vade ") + QString::number(*term) + QStringLiteral(" gün");
    // The share is the amount paid over the label price, 63 of 100 being 0.63; without a positive
    // label price the part is left out.
    if (row.labelPrice > 0 && row.amount > 0)
        parts << QStringLiteral("etiketin ") + pct(row.amount / row.labelPrice) + QStringLiteral("’si");
    return parts.join(QStringLiteral(" · "));
}

} // namespace rudo
