/*
 * Builds the time series and product rankings behind the pharmacy reports from the fact rows of
 * one PharmacyAnalysis. Rows are summed into Bucket entries keyed by month, year, hour, product or
 * party; what a row's value1 to value4 mean depends on its data kind, and which Bucket fields are
 * filled depends on the method. The monthly series, the units per product and the ABC classes are
 * computed on first use and kept, and the yearly and period figures are summed from them. Month
 * keys are "yyyy-MM" text, so plain string comparison follows time order. The analysis is held by
 * pointer and must outlive the object, and a change to its data would not reach series already
 * kept.
 */
#include "analytics/pharmacy_trends.h"

#include "core/tr_date.h"
#include "pharmacy_import/pharmacy_report_reader.h"
#include "pharmacy_import/sales_channel.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

const QChar kMinusSign(0x2212);

// Buckets by key in first-met order.
class Buckets {
public:
    // Returns the bucket for the key and creates a zeroed one when it is new. The reference is
    // good only until the next call that adds a key, since the vector may move its elements.
    Bucket& at(const QString& key)
    {
        auto it = m_index.constFind(key);
        if (it != m_index.constEnd())
            return m_list[*it];
        m_index.insert(key, int(m_list.size()));
        Bucket b;
        b.key = key;
        m_list.push_back(std::move(b));
        return m_list.back();
    }
    bool contains(const QString& key) const { return m_index.contains(key); }
    // This and sorted() move the list out while the index keeps its old positions, so a Buckets
    // object is finished after either call.
    std::vector<Bucket> inOrder() { return std::move(m_list); }
    std::vector<Bucket> sorted()
    {
        std::stable_sort(m_list.begin(), m_list.end(), [](const Bucket& a, const Bucket& b) { return a.key < b.key; });
        return std::move(m_list);
    }

private:
    std::vector<Bucket> m_list;
    QHash<QString, int> m_index;
};

// Takes the two digits after the dash: "2024-03" gives 3. Text without a number there gives 0,
// which callers such as seasonal() filter out.
int monthOf(const QString& key) { return key.mid(5, 2).toInt(); }

// Accepts only full ten-character days that exist in the calendar; a month key or an empty string
// gives nothing.
std::optional<QDate> isoDay(const QString& key)
{
    if (key.size() != 10)
        return std::nullopt;
    const QDate d = QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QString wholeLira(double amount) { return QString::number(std::llround(amount)); }

// Index 0 is January. These are plain byte strings, so they are read with QString::fromUtf8 to
// keep the Turkish letters.
const char* const kShortMonths[12] = {"Oca", "Şub", "Mar", "Nis", "May", "Haz",
                                      "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"};

} // namespace

// Keeps the period as month keys, so later tests work on whole months: a period that starts on 15
// March takes in all of March. A missing date leaves that side open.
PharmacyTrends::PharmacyTrends(const PharmacyAnalysis& analysis) : m_analysis(&analysis)
{
    const PharmacyData& data = analysis.data();
    if (data.periodFrom)
        m_from = monthKey(*data.periodFrom);
    if (data.periodTo)
        m_to = monthKey(*data.periodTo);
}

// Shifts a month key by n months, counting months from year 0. "2024-02" and -3 give 24288 + 1 - 3
// = 24286, which is year 2023 and month 11, so "2023-11".
QString PharmacyTrends::ymAdd(const QString& key, int n)
{
    const int year = key.left(4).toInt();
    const int month = monthOf(key);
    const int index = year * 12 + (month - 1) + n;
    // Integer division rounds towards zero, so negative indexes are shifted by 11 first to round
    // down and keep the month within 1 to 12.
    const int y = index >= 0 ? index / 12 : (index - 11) / 12;
    const int m = index - y * 12 + 1;
    return QString::number(y) + QLatin1Char('-') + pad2(m);
}

const std::vector<FactRow>& PharmacyTrends::facts(PharmacyDataKind kind) const { return m_analysis->data().fact(kind); }

bool PharmacyTrends::inPeriod(const QString& month) const
{
    return (!m_from || month >= *m_from) && (!m_to || month <= *m_to);
}

// A barcode the analysis does not know costs 0, so its stock is listed without a value instead of
// being dropped.
double PharmacyTrends::unitCost(const QString& barcode) const
{
    const ProductStat* p = m_analysis->stat(barcode);
    return p ? p->unitValue() : 0;
}

// ---- sales series ----

const std::vector<Bucket>& PharmacyTrends::months() const
{
    if (!m_months) {
        Buckets buckets;
        // Turnover, cost and units come from the monthly rows, split by channel into rx and
        // retail.
        for (const FactRow& row : facts(PharmacyDataKind::salesMonthly)) {
            Bucket& b = buckets.at(row.key);
            (isPrescriptionChannel(row.text) ? b.rx : b.retail) += row.value2;
            b.cost += row.value3;
            b.units += row.value1;
        }
        // The transaction counts are found only in the daily rows. They are added just to months
        // that already have monthly rows; at() alone would create months with a count but no
        // sales.
        for (const FactRow& row : facts(PharmacyDataKind::salesDaily)) {
            const QString month = row.key.left(7);
            if (buckets.contains(month))
                buckets.at(month).count += row.value1;
        }
        m_months = buckets.sorted();
    }
    return *m_months;
}

// Sums the months into years. With sameSpan, months after lastFullMonth() are left out of every
// year, so an unfinished year is set against the same months of earlier ones: with data up to 12
// May, each year covers January to April.
std::vector<Bucket> PharmacyTrends::years(bool sameSpan) const
{
    const int last = sameSpan ? lastFullMonth() : 12;
    Buckets buckets;
    for (const Bucket& m : months()) {
        if (sameSpan && monthOf(m.key) > last)
            continue;
        Bucket& y = buckets.at(m.key.left(4));
        y.rx += m.rx;
        y.retail += m.retail;
        y.cost += m.cost;
        y.units += m.units;
        y.count += m.count;
    }
    return buckets.sorted();
}

// The last month whose sales are complete, as a month number without its year. Daily rows up to
// 2024-05-31 give 5, up to 2024-05-12 give 4. In an unfinished January it is 12, and years(true)
// then keeps all months.
int PharmacyTrends::lastFullMonth() const
{
    QString latest;
    // Day keys are ISO text, so the greatest string is the latest day.
    for (const FactRow& row : facts(PharmacyDataKind::salesDaily))
        latest = std::max(latest, row.key);
    const std::optional<QDate> day = isoDay(latest);
    // Without a readable day the last month of the monthly rows is taken as complete, or 12 when
    // there are none.
    if (!day) {
        const std::vector<Bucket>& m = months();
        return m.empty() ? 12 : monthOf(m.back().key);
    }
    if (day->day() == day->daysInMonth())
        return day->month();
    return day->month() == 1 ? 12 : day->month() - 1;
}

// The month at which the rolling windows of momentum(), seasonal() and rareSellers() end. It is
// the period's last month, moved back by one when that is also the last month with sales and is
// not yet complete, so a half month does not look like a fall in sales. Without an end date or
// monthly sales there is no trend.
std::optional<QString> PharmacyTrends::trendEnd() const
{
    const std::vector<Bucket>& m = months();
    if (!m_to || m.empty())
        return std::nullopt;
    if (*m_to == m.back().key && monthOf(*m_to) != lastFullMonth())
        return ymAdd(*m_to, -1);
    return m_to;
}

std::optional<Bucket> PharmacyTrends::previousYear(const QString& key) const
{
    // Only the year changes; the rest of the key is kept, so "2024-03" looks for "2023-03".
    const QString wanted = QString::number(key.left(4).toInt() - 1) + key.mid(4);
    for (const Bucket& b : months()) {
        if (b.key == wanted)
            return b;
    }
    return std::nullopt;
}

// Turnover and transactions by hour of day. With a period end, only rows of that end's year count;
// without one, all years are added together.
std::vector<Bucket> PharmacyTrends::hours() const
{
    const std::optional<QDateTime>& end = m_analysis->data().periodTo;
    const QString year = end ? QString::number(end->date().year()) : QString();
    Buckets buckets;
    for (const FactRow& row : facts(PharmacyDataKind::salesHourly)) {
        if (end && row.key != year)
            continue;
        bool ok = false;
        // The hour is the part of the code after its last dash. With no dash lastIndexOf gives -1,
        // so reading starts at 0 and takes the whole code. Codes that do not end in a number are
        // skipped.
        const int hour = row.code.mid(row.code.lastIndexOf(QLatin1Char('-')) + 1).toInt(&ok);
        if (!ok)
            continue;
        Bucket& b = buckets.at(pad2(hour) + QStringLiteral(":00"));
        (isPrescriptionChannel(row.text) ? b.rx : b.retail) += row.value2;
        b.count += row.value1;
    }
    return buckets.sorted();
}

// Returns seven entries, Monday first, even for weekdays without sales, which stay at 0. Each
// figure is an average per day that has rows, so days without rows do not pull it down.
std::vector<Bucket> PharmacyTrends::weekdayAverages() const
{
    static const char* const names[7] = {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"};
    std::vector<Bucket> days(7);
    for (int i = 0; i < 7; ++i)
        days[size_t(i)].key = QString::fromUtf8(names[i]);
    // Distinct dates per weekday. A date can have several rows, one channel each for instance, so
    // counting rows would divide too far: two Mondays with two rows each must be divided by 2, not
    // by 4.
    QSet<QString> seen[7];
    for (const FactRow& row : facts(PharmacyDataKind::salesDaily)) {
        if (!inPeriod(row.key.left(7)))
            continue;
        const std::optional<QDate> day = isoDay(row.key);
        if (!day)
            continue;
        const int i = day->dayOfWeek() - 1;
        Bucket& b = days[size_t(i)];
        (isPrescriptionChannel(row.text) ? b.rx : b.retail) += row.value2;
        b.count += row.value1;
        seen[i].insert(row.key);
    }
    for (int i = 0; i < 7; ++i) {
        const double n = double(seen[i].size());
        // A weekday without dates keeps its zeros and avoids dividing by 0.
        if (n == 0)
            continue;
        Bucket& b = days[size_t(i)];
        b.rx /= n;
        b.retail /= n;
        b.count /= n;
    }
    return days;
}

// ---- cash, exchanges, credit ----

const std::vector<Bucket>& PharmacyTrends::cashMonths() const
{
    if (!m_cashMonths) {
        Buckets buckets;
        for (const FactRow& row : facts(PharmacyDataKind::salesDaily)) {
            if (isPrescriptionChannel(row.text))
                continue;
            Bucket& b = buckets.at(row.key.left(7));
            b.retail += row.value2;
            b.cash += row.value3;
            b.card += row.value4;
            b.count += row.value1;
        }
        m_cashMonths = buckets.sorted();
    }
    return *m_cashMonths;
}

std::vector<Bucket> PharmacyTrends::cashYears() const
{
    Buckets buckets;
    for (const Bucket& m : cashMonths()) {
        Bucket& y = buckets.at(m.key.left(4));
        y.retail += m.retail;
        y.cash += m.cash;
        y.card += m.card;
        y.count += m.count;
    }
    return buckets.sorted();
}

// Exchanges with text "A" count as taken, any other text as given. Here units is the balance,
// taken less given, so it can be negative.
const std::vector<Bucket>& PharmacyTrends::transferMonths() const
{
    if (!m_transferMonths) {
        Buckets buckets;
        for (const FactRow& row : facts(PharmacyDataKind::transfers)) {
            Bucket& b = buckets.at(row.key);
            if (row.text == QLatin1String("A")) {
                b.taken += row.value2;
                b.units += row.value1;
            } else {
                b.given += row.value2;
                b.units -= row.value1;
            }
        }
        m_transferMonths = buckets.sorted();
    }
    return *m_transferMonths;
}

// Sums the amounts only; units and count stay 0 in these buckets.
std::vector<Bucket> PharmacyTrends::transferYears() const
{
    Buckets buckets;
    for (const Bucket& m : transferMonths()) {
        Bucket& y = buckets.at(m.key.left(4));
        y.taken += m.taken;
        y.given += m.given;
    }
    return buckets.sorted();
}

// Works per product within the period. Unlike transferMonths(), the quantities are kept apart:
// units holds what was taken and count what was given. The order is that of first appearance.
std::vector<Bucket> PharmacyTrends::transferProducts() const
{
    Buckets buckets;
    for (const FactRow& row : facts(PharmacyDataKind::transfers)) {
        if (!inPeriod(row.key))
            continue;
        Bucket& b = buckets.at(row.code);
        if (row.text == QLatin1String("A")) {
            b.taken += row.value2;
            b.units += row.value1;
        } else {
            b.given += row.value2;
            b.count += row.value1;
        }
    }
    return buckets.inOrder();
}

// Sums the credit rows by month, value1 as given and value2 as taken. All months are kept, inside
// the period or not.
const std::vector<Bucket>& PharmacyTrends::creditMonths() const
{
    if (!m_creditMonths) {
        Buckets buckets;
        for (const FactRow& row : facts(PharmacyDataKind::credit)) {
            Bucket& b = buckets.at(row.key);
            b.given += row.value1;
            b.taken += row.value2;
            b.units += row.value3;
            b.count += row.value4;
        }
        m_creditMonths = buckets.sorted();
    }
    return *m_creditMonths;
}

std::vector<Bucket> PharmacyTrends::creditYears() const
{
    Buckets buckets;
    for (const Bucket& m : creditMonths()) {
        Bucket& y = buckets.at(m.key.left(4));
        y.given += m.given;
        y.taken += m.taken;
        y.units += m.units;
        y.count += m.count;
    }
    return buckets.sorted();
}

// ---- products ----

const ProductMonths& PharmacyTrends::productMonths() const
{
    if (!m_productMonths) {
        ProductMonths pm;
        for (const FactRow& row : facts(PharmacyDataKind::salesMonthly)) {
            auto it = pm.units.find(row.code);
            if (it == pm.units.end()) {
                pm.barcodes << row.code;
                it = pm.units.insert(row.code, {});
            }
            (*it)[row.key] += row.value1;
        }
        m_productMonths = std::move(pm);
    }
    return *m_productMonths;
}

// Units sold from first to last, both months included; an unknown product gives 0.
double PharmacyTrends::qty(const QString& barcode, const QString& first, const QString& last) const
{
    const ProductMonths& pm = productMonths();
    auto it = pm.units.constFind(barcode);
    if (it == pm.units.constEnd())
        return 0;
    double total = 0;
    for (auto m = it->constBegin(); m != it->constEnd(); ++m) {
        if (m.key() >= first && m.key() <= last)
            total += m.value();
    }
    return total;
}

// Gathers stock that expires in the limit month or earlier, one entry per product: units are
// summed and the earliest month is kept. The values are worked out after the loop, when the units
// are complete, and the list is then sorted by value, highest first. Rows already past their month
// are included, as there is no lower bound.
std::vector<ExpiringProduct> PharmacyTrends::expiringBy(const QString& limit) const
{
    std::vector<ExpiringProduct> list;
    QHash<QString, int> index;
    for (const FactRow& row : facts(PharmacyDataKind::expiry)) {
        if (row.key > limit)
            continue;
        auto it = index.constFind(row.code);
        if (it == index.constEnd()) {
            it = index.insert(row.code, int(list.size()));
            list.push_back(ExpiringProduct{row.code, row.key, 0, 0});
        }
        ExpiringProduct& e = list[size_t(*it)];
        e.month = std::min(e.month, row.key);
        e.units += row.value1;
    }
    for (ExpiringProduct& e : list)
        e.value = e.units * unitCost(e.key);
    std::stable_sort(list.begin(), list.end(),
                     [](const ExpiringProduct& a, const ExpiringProduct& b) { return a.value > b.value; });
    return list;
}

// Here count is the number of expiry rows in the month, not of units or distinct products.
std::vector<Bucket> PharmacyTrends::expiryMonths() const
{
    Buckets buckets;
    for (const FactRow& row : facts(PharmacyDataKind::expiry)) {
        Bucket& b = buckets.at(row.key);
        b.units += row.value1;
        b.cost += row.value1 * unitCost(row.code);
        b.count += 1;
    }
    return buckets.sorted();
}

// Ranks products by net sales and classes each by the share of turnover sold before it, not
// including its own. With limits of 80 and 95, sales of 70, 20 and 10 have shares of 0, 70 and 90,
// so they become A, A and B. Products without positive net sales are left out. The entries point
// to products owned by the analysis.
const std::vector<AbcEntry>& PharmacyTrends::abc() const
{
    if (!m_abc) {
        ProductList sold;
        double total = 0;
        for (const ProductStat* p : m_analysis->sold()) {
            if (p->netSales > 0) {
                sold.push_back(p);
                total += p->netSales;
            }
        }
        std::stable_sort(sold.begin(), sold.end(),
                         [](const ProductStat* a, const ProductStat* b) { return a->netSales > b->netSales; });
        const PharmacySettings& s = m_analysis->settings();
        std::vector<AbcEntry> list;
        list.reserve(sold.size());
        double before = 0;
        for (const ProductStat* p : sold) {
            const double share = total == 0 ? 0 : before / total * 100;
            const QChar cls = share < s.abcA ? QLatin1Char('A') : share < s.abcB ? QLatin1Char('B') : QLatin1Char('C');
            list.push_back(AbcEntry{p, cls});
            before += p->netSales;
        }
        m_abc = std::move(list);
    }
    return *m_abc;
}

// Reuses Bucket fields for other figures: count is the number of products, rx their net sales,
// cost the value of their stock and units the units sold. All three classes are returned, even
// when empty.
std::vector<Bucket> PharmacyTrends::abcSummary() const
{
    std::vector<Bucket> summary(3);
    summary[0].key = QStringLiteral("A");
    summary[1].key = QStringLiteral("B");
    summary[2].key = QStringLiteral("C");
    for (const AbcEntry& e : abc()) {
        // The class letter gives the index: A is 0, B is 1, C is 2, in line with the keys set
        // above.
        Bucket& b = summary[size_t(e.cls.unicode() - 'A')];
        b.count += 1;
        b.rx += e.product->netSales;
        b.cost += e.product->stockValue();
        b.units += e.product->soldUnits;
    }
    return summary;
}

// Compares each product's last three months with the three before. With a trend end of 2024-06,
// April to June stand against January to March. Sales of 15 after 10 give a change of 0.5.
std::vector<MomentumEntry> PharmacyTrends::momentum() const
{
    const std::optional<QString> e = trendEnd();
    if (!e)
        return {};
    const QString afterFrom = ymAdd(*e, -2);
    const QString beforeFrom = ymAdd(*e, -5);
    const QString beforeTo = ymAdd(*e, -3);
    std::vector<MomentumEntry> list;
    for (const QString& barcode : productMonths().barcodes) {
        const double after = qty(barcode, afterFrom, *e);
        const double before = qty(barcode, beforeFrom, beforeTo);
        // At least 12 units over the six months, so that a few boxes do not make a trend; products
        // with no earlier sales have no base to divide by.
        if (after + before >= 12 && before > 0)
            list.push_back(MomentumEntry{after, before, (after - before) / before, barcode});
    }
    return list;
}

// Finds products that sell mostly within the same three calendar months in two years running. For
// a trend end of 2024-06 the older year is 2022-07 to 2023-06 and the recent one 2023-07 to
// 2024-06, so each calendar month falls exactly once into either year.
std::vector<SeasonalProduct> PharmacyTrends::seasonal() const
{
    const std::optional<QString> e = trendEnd();
    const std::vector<Bucket>& allMonths = months();
    if (!e || allMonths.empty())
        return {};
    const QString start = ymAdd(*e, -23);
    // If the sales begin after the first of the 24 months, the older year would be incomplete and
    // nothing is reported.
    if (allMonths.front().key > start)
        return {};
    const QString olderEnd = ymAdd(*e, -12);
    const QString recentStart = ymAdd(*e, -11);
    const ProductMonths& pm = productMonths();
    std::vector<SeasonalProduct> list;
    for (const QString& barcode : pm.barcodes) {
        double older[12] = {};
        double recent[12] = {};
        const QHash<QString, double>& units = pm.units[barcode];
        for (auto it = units.constBegin(); it != units.constEnd(); ++it) {
            const QString& m = it.key();
            const int slot = monthOf(m) - 1;
            if (slot < 0 || slot > 11)
                continue;
            if (m >= start && m <= olderEnd)
                older[slot] += it.value();
            else if (m >= recentStart && m <= *e)
                recent[slot] += it.value();
        }
        double olderTotal = 0;
        double recentTotal = 0;
        for (int i = 0; i < 12; ++i) {
            olderTotal += older[i];
            recentTotal += recent[i];
        }
        const double total = olderTotal + recentTotal;
        // Both years need some sales of their own and 24 units together. This also keeps the
        // divisions below away from 0.
        if (olderTotal < 6 || recentTotal < 6 || total < 24)
            continue;
        int best = 0;
        double bestSum = -1;
        // Tries each start month with both years added. The modulo lets a window cross the year's
        // end, so k = 11 covers December, January and February. On a tie the earlier start wins.
        for (int k = 0; k < 12; ++k) {
            double sum = 0;
            for (int j = 0; j < 3; ++j)
                sum += older[(k + j) % 12] + recent[(k + j) % 12];
            if (sum > bestSum) {
                bestSum = sum;
                best = k;
            }
        }
        double olderWindow = 0;
        double recentWindow = 0;
        for (int j = 0; j < 3; ++j) {
            olderWindow += older[(best + j) % 12];
            recentWindow += recent[(best + j) % 12];
        }
        // The window must hold 55% of all units and 45% of each year's, where even sales would
        // give 25%. The check per year rejects a single strong season: 8 of 20 units in the older
        // window is 0.4 and fails, however strong the recent year was.
        if (bestSum / total < 0.55 || olderWindow / olderTotal < 0.45 || recentWindow / recentTotal < 0.45)
            continue;
        list.push_back(SeasonalProduct{barcode, bestSum / total, total,
                                       QString::fromUtf8(kShortMonths[best]) + QChar(0x2013)
                                           + QString::fromUtf8(kShortMonths[(best + 2) % 12])});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const SeasonalProduct& a, const SeasonalProduct& b) { return a.units > b.units; });
    return list;
}

// Products in stock that sold in only one to three of the last twelve months. They are sorted by
// the value of their stock, highest first, which is held beside each entry for the sort and then
// dropped. Products that never appear in the monthly sales, or have no sales in those months, are
// not listed.
std::vector<RareSeller> PharmacyTrends::rareSellers() const
{
    const std::optional<QString> e = trendEnd();
    if (!e)
        return {};
    const QString first = ymAdd(*e, -11);
    const ProductMonths& pm = productMonths();
    std::vector<std::pair<RareSeller, double>> kept;
    for (const ProductStat* p : m_analysis->inStock()) {
        auto it = pm.units.constFind(p->key);
        if (it == pm.units.constEnd())
            continue;
        RareSeller r;
        r.key = p->key;
        for (auto m = it->constBegin(); m != it->constEnd(); ++m) {
            // A month whose units add up to 0 or less does not count as active.
            if (m.key() >= first && m.key() <= *e && m.value() > 0) {
                r.activeMonths += 1;
                r.units += m.value();
            }
        }
        if (r.activeMonths >= 1 && r.activeMonths <= 3)
            kept.emplace_back(r, p->stockValue());
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<RareSeller> list;
    list.reserve(kept.size());
    for (auto& [r, value] : kept)
        list.push_back(std::move(r));
    return list;
}

// Outgoing invoices alone are enough.
bool PharmacyTrends::hasTransfers() const
{
    return !facts(PharmacyDataKind::transfers).empty() || !facts(PharmacyDataKind::outInvoices).empty();
}
bool PharmacyTrends::hasCredit() const { return !facts(PharmacyDataKind::credit).empty(); }
bool PharmacyTrends::hasDaily() const { return !facts(PharmacyDataKind::salesDaily).empty(); }
bool PharmacyTrends::hasMonthly() const { return !facts(PharmacyDataKind::salesMonthly).empty(); }
bool PharmacyTrends::hasExpiry() const { return !facts(PharmacyDataKind::expiry).empty(); }

// ---- outgoing invoices and the reconciliation ----

std::vector<Bucket> PharmacyTrends::outInvoiceParties() const
{
    Buckets buckets;
    for (const FactRow& row : facts(PharmacyDataKind::outInvoices)) {
        if (!inPeriod(row.key))
            continue;
        // value3 of 1 marks goods passed through; these are kept apart from ordinary outgoing
        // invoices in all sums below.
        const bool pass = row.value3 == 1;
        // One bucket per party and mark; the mark travels in the grouping key only.
        Bucket& b = buckets.at(row.text + (pass ? QStringLiteral("\x01") : QStringLiteral("\x02")));
        b.given += row.value2;
        b.units += row.value1;
        b.count += 1;
        b.passThrough = pass;
    }
    std::vector<Bucket> list = buckets.inOrder();
    // Removes the one-character mark again. A party with both kinds of invoice then appears twice
    // under the same name, told apart by passThrough.
    for (Bucket& b : list)
        b.key.chop(1);
    std::stable_sort(list.begin(), list.end(), [](const Bucket& a, const Bucket& b) { return a.given > b.given; });
    return list;
}

std::vector<Bucket> PharmacyTrends::outInvoiceProducts(bool passThrough) const
{
    Buckets buckets;
    for (const FactRow& row : facts(PharmacyDataKind::outInvoices)) {
        if (!inPeriod(row.key) || (row.value3 == 1) != passThrough)
            continue;
        Bucket& b = buckets.at(row.code);
        b.given += row.value2;
        b.units += row.value1;
        b.passThrough = passThrough;
    }
    return buckets.inOrder();
}

double PharmacyTrends::periodOutInvoices() const
{
    double total = 0;
    for (const Bucket& b : outInvoiceParties()) {
        if (!b.passThrough)
            total += b.given;
    }
    return total;
}

double PharmacyTrends::periodPassThrough() const
{
    double total = 0;
    for (const Bucket& b : outInvoiceParties()) {
        if (b.passThrough)
            total += b.given;
    }
    return total;
}

// Values ordinary outgoing goods at what they cost, to match the other lines of the
// reconciliation. 10 units with a last cost of 8 count as 80, even if invoiced at 100. Without a
// known cost the invoiced amount stands in.
double PharmacyTrends::periodOutInvoicesAtCost() const
{
    double total = 0;
    for (const Bucket& b : outInvoiceProducts(false)) {
        const ProductStat* p = m_analysis->stat(b.key);
        total += p && p->lastCost ? b.units * *p->lastCost : b.given;
    }
    return total;
}

double PharmacyTrends::periodTransferGiven() const
{
    double total = 0;
    for (const Bucket& b : transferMonths()) {
        if (inPeriod(b.key))
            total += b.given;
    }
    return total;
}

double PharmacyTrends::periodTransferTaken() const
{
    double total = 0;
    for (const Bucket& b : transferMonths()) {
        if (inPeriod(b.key))
            total += b.taken;
    }
    return total;
}

// Looks for a stock count to serve as the stock at the period's start. Counts from 45 days before
// to 10 days after the start are considered; the latest one wins, and on the same date the one
// whose text sorts last, so the choice does not depend on row order.
std::optional<OpeningCount> PharmacyTrends::openingInventory() const
{
    const std::optional<QDateTime>& start = m_analysis->data().periodFrom;
    if (!start)
        return std::nullopt;
    const QDateTime earliest = start->addDays(-45);
    const QDateTime latest = start->addDays(10);
    struct Group {
        QString text;
        QString label;
        QDateTime date;
        double value = 0;
        int items = 0;
    };
    std::vector<Group> groups;
    QHash<QString, int> index;
    for (const FactRow& row : facts(PharmacyDataKind::inventory)) {
        const std::optional<QDateTime> date = dateOf(PharmacyCell(row.key));
        if (!date || *date < earliest || *date > latest)
            continue;
        // Rows with the same day and label form one count, so two counts on one day under
        // different labels are not added together.
        const QString text = row.key + QLatin1Char('|') + row.text;
        auto it = index.constFind(text);
        if (it == index.constEnd()) {
            it = index.insert(text, int(groups.size()));
            groups.push_back(Group{text, row.text, *date, 0, 0});
        }
        Group& g = groups[size_t(*it)];
        // Each row adds value1 times value2, and items counts rows.
        g.value += row.value1 * row.value2;
        g.items += 1;
    }
    // Pointers into groups are taken only now that the vector no longer grows.
    const Group* chosen = nullptr;
    for (const Group& g : groups) {
        if (!chosen || g.date > chosen->date || (g.date == chosen->date && g.text > chosen->text))
            chosen = &g;
    }
    if (!chosen)
        return std::nullopt;
    return OpeningCount{chosen->date, chosen->items, chosen->label, chosen->value};
}

// Works out the stock that should be there at the period's end and, when stock data exists, how
// far the stock on hand differs. Opening 500, purchases 900, taken 50, given 30, invoiced out 20
// and cost of sales 800 give 600; 580 on hand is a difference of -20.
std::vector<ReconcileLine> PharmacyTrends::reconciliation() const
{
    const PharmacyAnalysis& a = *m_analysis;
    const std::optional<OpeningCount> opening = openingInventory();
    const double purchases = a.purchaseTotal();
    const double salesCost = a.salesCost();
    // Without an opening count or sales there is nothing to reconcile. Purchases below half the
    // cost of sales also give no result, since the expected stock would then say little.
    if (!opening || !a.hasSales() || purchases < salesCost / 2)
        return {};
    const double taken = periodTransferTaken();
    const double given = periodTransferGiven();
    const double outAtCost = periodOutInvoicesAtCost();
    const double passThrough = periodPassThrough();
    const double expected = opening->value + purchases + taken - given - outAtCost - salesCost;

    QString outNote = QStringLiteral("maliyet değeriyle; fatura tutarı ") + wholeLira(periodOutInvoices())
                      + QStringLiteral(" TL");
    // Goods passed through are not part of the expected stock; the note only states their amount.
    if (passThrough > 0)
        outNote += QStringLiteral(". Geçiş (takas) çıkışları ") + wholeLira(passThrough)
                   + QStringLiteral(" TL hesaba katılmadı");

    // Outgoing lines carry negative amounts, so the six lines before the expected stock add up to
    // it. A new term has to go into both this list and the formula above.
    std::vector<ReconcileLine> lines{
        {QStringLiteral("Dönem başı stok"), opening->value,
         opening->label + QStringLiteral(" sayımı, ") + QString::number(opening->items) + QStringLiteral(" kalem")},
        {QStringLiteral("+ Alımlar"), purchases,
         a.passThroughValue() > 0 ? QStringLiteral("geçiş (takas) malları için ") + wholeLira(a.passThroughValue())
                                        + QStringLiteral(" TL alım düşüldü")
                                  : QStringLiteral("silinmemiş giriş faturaları")},
        {QStringLiteral("+ Alınan takas"), taken, {}},
        {kMinusSign + QStringLiteral(" Verilen takas"), -given, {}},
        {kMinusSign + QStringLiteral(" Çıkış faturaları"), -outAtCost, outNote},
        {kMinusSign + QStringLiteral(" Satılan malın maliyeti"), -salesCost, {}},
        {QStringLiteral("= Beklenen dönem sonu stok"), expected, {}},
    };
    if (a.hasStock()) {
        const double onHand = a.stockValue();
        lines.push_back({QStringLiteral("Eldeki stok"), onHand, QStringLiteral("son alış fiyatıyla")});
        lines.push_back(
            {QStringLiteral("Fark (eldeki ") + kMinusSign + QStringLiteral(" beklenen)"), onHand - expected, {}});
    }
    return lines;
}

} // namespace rudo
